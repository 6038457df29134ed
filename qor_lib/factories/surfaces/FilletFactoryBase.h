#pragma once

// What "fillet" and "chamfer" share: the choice of work from the selected objects, the enlarged copy for
// very small sizes, and the rounding or bevelling of B-rep edges through the kernel's fillet driver.  The
// commands supply their sizes, their cross-section and each edge's fillet definition.

#include "commands/GeometryFactory.h"
#include "factories/surfaces/CurveFilletGeometry.h"
#include "platform/kernel/IwBase.h"

#include <memory>
#include <optional>
#include <vector>

class IwAObject;
class IwBrep;
class IwEdge;
class IwFace;
class IwEdgeuse;
class IwFilletLaw;
class IwFilletSolver;
class IwFilletSurfaceGenerator;

class FilletFactoryBase : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(FilletFactoryBase)
public:
    ~FilletFactoryBase() override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    void Update() override;
    void Commit() override;
    void Reset() override;
    void Cancel() override;

    // True when "Objects" holds an inner edge curve of a B-rep, a face of a multi-face B-rep or a
    // multi-face B-rep.
    QorVariant get_doingEdges();
    // True when "Objects" holds one or two objects, all curves.
    QorVariant get_doingCurves();
    // The corners of the one standalone curve in "Objects"; 0 for anything else.
    QorVariant get_numVertices();
    // Shows a point at each corner of the curve, pickable alone; their number.
    QorVariant generateVertices(MethodArgs& args);
    // Turns the picked corner points into "Corners" (none picked: every corner) and ends the picking.
    QorVariant finishedPickingVertices(MethodArgs& args);
    // Shows the points of point set n − 1 (none for 0).
    QorVariant showPointSet(MethodArgs& args);

    // The work is done on a copy enlarged by this factor (1 unless the size is small).
    double GetScaleFactor() const { return m_ScaleFactor; }

protected:
    // The size that decides the enlargement.
    virtual double GetToleranceRadius() const = 0;
    // Reads the sizes; false when they make nothing.
    virtual bool GetParameters() = 0;
    // Called for each B-rep's working copy before it is enlarged and its edges' definitions are asked for.
    virtual void PreprocessEdges(const IwBrep* source, const std::vector<IwEdge*>& edges, IwBrep* copy,
                                 const std::vector<IwEdge*>& copyEdges)
    {
    }
    // The cross-section of every fillet; the caller owns it.
    virtual IwFilletSurfaceGenerator* CreateFilletSurfaceGenerator() = 0;
    // The fillet definition for the edge use (null to leave the edge); a radius law it makes goes to laws.
    virtual IwFilletSolver* CreateFilletRailGenerator(IwEdgeuse* use,
                                                      std::vector<std::unique_ptr<IwFilletLaw>>& laws) = 0;

    // The working copy's face as it was when PreprocessEdges saw it (enlarging may rebuild the copy).
    static const IwAObject* GetOriginalFace(const IwFace* face);

    // The sizes and kind of a fillet between two separate surfaces (see IwInterface::SurfaceFilleting);
    // false to make nothing.
    virtual bool GetSurfaceSurfaceParams(std::vector<double>& first, std::vector<double>& second, unsigned long& a,
                                         unsigned long& b, double& c, unsigned long& d) = 0;
    // The candidates for joining two curves, meeting or not at `params` (else their middles).
    virtual void GetCurveFilletSolutions(CurvePair curves, bool meets, const double params[2],
                                         std::vector<CurveFilletInfo>& solutions) = 0;
    virtual bool GetCurveKeepHalf(CurvePair curves, bool meets, const double params[2],
                                  const CurveFilletInfo& solution, KeepHalf_Type keep[2],
                                  BaseParamPlane<double>& plane) = 0;
    // The joining curve, or null.
    virtual Curve* CreateFilletCurve(const BaseParamPlane<double>& plane, const CurveFilletInfo& solution,
                                     CurvePair curves, const KeepHalf_Type keep[2]) = 0;
    // The points of point set k to show; none by default.
    virtual void GetPointSetPoints(size_t k, std::vector<BasePoint3D<double>>& points) const { points.clear(); }

private:
    struct CurveJoin;
    bool JoinCurves(CurvePair curves, const IwExtent1d natural[2], bool meets, const double meet[2],
                    const BasePoint3D<double>* clicks[2], const double clickParams[2], bool cornerMode,
                    CurveJoin& join);
    void FilletCurves(Curve* a, Curve* b, ObjectVector& removed, ObjectVector& created);
    // Two one-face B-reps replaced by the kept parts of their surfaces joined by the rounding.
    void FilletFaces(Face* first, Face* second, ObjectVector& removed, ObjectVector& created);
    void FilletCurve(Curve* curve, ObjectVector& removed, ObjectVector& created);
    // The number of corners of the one standalone curve in "Objects"; unless counting only, a point at
    // each, shown alone pickable.
    size_t GenerateVertices(bool countOnly);
    // Every selection lock the corner picking set is let go.
    void ReleaseSelectionLocks();

    void FilletEdges(const std::vector<Curve*>& edges, bool straightCorners, ObjectVector& removed,
                     ObjectVector& created);
    bool FilletBrepEdges(const std::vector<IwEdge*>& copyEdges, IwBrep* copy, bool straightCorners);

    double m_ScaleFactor = 1;
    // One per segment of the curve whose corners are picked: its corner point, or null.
    std::vector<CRefPtr<GeomObjectBase>> m_CornerPoints;
    bool m_LocksSelection = false;
    std::vector<BasePoint3D<double>> m_ShownPointSetPoints;
};

// The edge curves of "Objects" whose edges are filleted: inner edge curves, the edges of faces of multi-face
// B-reps and of multi-face B-reps, each once, in the order the list gives them.  Naked edge curves go to
// `naked`.
void CollectFilletEdges(const ObjectList& list, std::vector<Curve*>& inner, std::vector<Curve*>& naked);
