#pragma once

// "trim", in two phases driven by its script.  generateFragments cuts curves, B-reps and chosen faces with
// the cutting objects (points, curves, faces, B-reps) into fragments and shows them as the only pickable
// objects, the trimmed objects hidden; edges named among the objects are only split when the result is
// made.  After finishedPickingFragments each update keeps or deletes the picked fragments ("Mode"), or,
// with nothing picked, splits every trimmed object into its fragments.  Kept curve stretches become trimmed
// pieces of the original curve; kept B-rep fragments that touch stay one B-rep, the original cut again only
// where a kept fragment meets a discarded one.  An object is never removed without its replacement.

#include "commands/GeometryFactory.h"

#include <memory>
#include <utility>

class IwBrep;
class IwCurve;
class IwFace;

class TrimFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(TrimFactory)
public:
    enum TrimMode_Type : int32_t
    {
        TrimMode_Keep = 0,
        TrimMode_Delete = 1,
    };

    struct IsoCutter
    {
        BasePoint3D<double> point;
        // 0 along u, 1 along v, 2 both.
        int32_t direction = 0;
    };

    struct FragInfo
    {
        // For a B-rep: the working copy after all its cuts, every piece still joined.
        std::unique_ptr<IwBrep> splitBrep;
        // In order along a curve; in the order of the split pieces for a B-rep.
        ObjectVector fragments;
    };

    TrimFactory();
    ~TrimFactory() override;

    static const wchar_t* GetFactoryName() { return L"trim"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void Update() override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // True when at least one object was cut.
    bool GenerateFragments();
    void FinishedPickingFragments() { pickingFinished = true; }

    QorVariant generateFragments(MethodArgs& args);
    QorVariant finishedPickingFragments(MethodArgs& args);

private:
    // The cutting objects of one generation.
    struct Cutters
    {
        std::vector<GeomObjectBase*> points;
        std::vector<Curve*> curves;
        std::vector<Face*> faces;
        std::vector<BRep*> breps;
        std::vector<IsoCutter> isoCutters;
        bool extendLines = true;
        bool apparent = true;
        BaseParamPlane<double> plane;
    };
    using CurveParams = std::vector<std::pair<Curve*, std::vector<double>>>;

    FragInfo* FindEntry(const GeomObjectBase* object);
    FragInfo& Entry(GeomObjectBase* object);
    void CalculateIntersections(const Curve* curve, const Cutters& cutters, const std::vector<double>* extra,
                                std::vector<double>& params) const;
    void CreateCurveFragments(Curve* curve, const Cutters& cutters, const std::vector<double>* extra);
    void CreateBRepFragments(BRep* brep, const std::vector<Face*>& faces, const Cutters& cutters);
    void ShowFragmentsForPicking();

    void ProcessEdges(ObjectVector& removed, ObjectVector& created);
    void ProcessCurves(TrimMode_Type mode, const std::vector<GeomObjectBase*>& picked, ObjectVector& removed,
                       ObjectVector& created);
    void ProcessBReps(TrimMode_Type mode, const std::vector<GeomObjectBase*>& picked, ObjectVector& removed,
                      ObjectVector& created);
    void KeepSplitResult(bool keepAllJoined, ObjectVector& removed, ObjectVector& created);

    // Insertion order, which is the order the objects were cut in.
    std::vector<std::pair<CRefPtr<GeomObjectBase>, FragInfo>> fragmentMap;
    std::vector<std::pair<CRefPtr<Curve>, std::vector<double>>> edgeSplitParams;
    bool pickingFinished = false;
};

// Cuts the kernel B-rep along the curves and where the cutting faces cross it, in place, and appends one new
// kernel B-rep per connected chunk of its faces between the cuts (the caller owns them).  With sharedEdges the
// copies of one edge in different chunks list each other.  Edges made by the cuts carry no ancestor record.
// False when nothing was cut.
bool SplitBrep(IwBrep* brep, const std::vector<const IwCurve*>& curves, const std::vector<const IwFace*>& cuttingFaces,
               std::vector<IwBrep*>& pieces, bool sharedEdges);
