#include "factories/solids/OffsetFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/solids/BrepOffsets.h"
#include "factories/solids/CurveOffsets.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "runtime/Plane.h"
#include "script/CoordinateFrameOM.h"
#include "script/Variant.h"

#include <QString>

#include <algorithm>
#include <list>
#include <map>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"},  {FactoryInput_Double, L"Distance"},
    {FactoryInput_CoordinateFrame, L"Offset pt"}, {FactoryInput_String, L"Corner type"},
    {FactoryInput_Bool, L"Trim"},           {FactoryInput_Bool, L"Flip"},
    {FactoryInput_Bool, L"Both sides"},     {FactoryInput_Bool, L"Cap ends"},
    {FactoryInput_Double, L"curveOffsetDistance"}};
enum Input : size_t
{
    Objects,
    Distance,
    OffsetPt,
    CornerType,
    Trim,
    Flip,
    BothSides,
    CapEnds,
    CurveOffsetDistance
};

const bool c_Registered = RegisterDrawingFactory<OffsetFactory>();

using Point3 = BasePoint3D<double>;

// The list's curves (edges and standalone curves) in chains; false without curves.
bool GetOffsetCurves(const ObjectList* list, std::list<CurveCluster>& chains)
{
    std::vector<Curve*> curves;
    if (!list || !list->GetCurves(curves))
        return false;
    CalculateCurveClusters(curves, chains);
    for (CurveCluster& chain : chains)
        chain.CalculateIsPlanar();
    return true;
}

// The plane of the first planar chain, when every curve of every chain lies in it.
bool AllOnSamePlane(const std::list<CurveCluster>& chains, Point3& point, Point3& normal)
{
    const auto first = std::find_if(chains.begin(), chains.end(), [](const CurveCluster& c) { return c.planar; });
    if (first == chains.end())
        return false;
    point = first->planePoint;
    normal = first->planeNormal;
    const BasePlane<double> plane(point, normal);
    for (const CurveCluster& chain : chains)
    {
        std::vector<Curve*> originals;
        chain.GetOriginalCurves(originals);
        for (const Curve* curve : originals)
            if (!curve->IsOnPlane(plane))
                return false;
    }
    return true;
}
}

void OffsetFactory::OffsetCurves(const std::list<CurveCluster>& chains, bool typed, double typedDistance,
                                 ObjectVector& removed, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    if (!GetFiniteFrameInput(*this, OffsetPt, frame))
        return;
    Point3 point, normal;
    if (AllOnSamePlane(chains, point, normal))
    {
        // The frame of the curves' plane at the picked point moved into it.
        const BaseParamPlane<double> plane(point, normal);
        const Point3 n = plane.zaxis.Normalized();
        frame = BaseParamPlane<double>(frame.origin - n * n.Dot(frame.origin - point), plane.xaxis, plane.yaxis,
                                       plane.zaxis);
    }
    CurveOffsetOptions options;
    std::wstring corner;
    if (GetStringInput(CornerType, corner))
        options.round = QString::fromStdWString(corner).toLower() == QStringLiteral("round");
    GetBoolInput(Trim, options.trim);
    GetBoolInput(BothSides, options.bothSides);
    GetBoolInput(CapEnds, options.capEnds);
    double least = 0;
    bool any = false;
    for (const CurveCluster& chain : chains)
    {
        double used = typedDistance;
        const bool measured = OffsetCurve(*this, chain, frame, typed, used, options, created, removed);
        if (!measured && !typed)
            continue;
        least = any ? std::min(least, used) : used;
        any = true;
    }
    SetDoubleInput(CurveOffsetDistance, any ? least : 0);
}

QOR_SCRIPTABLE_MEMBERS(OffsetFactory, GeometryFactoryBase)
{
    table.Getter(L"curveOffsetDistance", &OffsetFactory::get_curveOffsetDistance);
    table.Getter(L"anyOpenCurves", &OffsetFactory::get_anyOpenCurves);
    table.Method(L"getCurvePlane", &OffsetFactory::getCurvePlane);
}

QorVariant OffsetFactory::get_curveOffsetDistance()
{
    double distance = 0;
    GetDoubleInput(CurveOffsetDistance, distance);
    return QorVariant(distance);
}

QorVariant OffsetFactory::get_anyOpenCurves()
{
    CRefPtr<ObjectList> list;
    std::list<CurveCluster> chains;
    if (!GetObjectListInput(Objects, list) || !GetOffsetCurves(list.Get(), chains))
        return QorVariant(false);
    return QorVariant(std::any_of(chains.begin(), chains.end(), [](const CurveCluster& c) { return !c.closed; }));
}

QorVariant OffsetFactory::getCurvePlane(MethodArgs&)
{
    CRefPtr<ObjectList> list;
    std::list<CurveCluster> chains;
    Point3 point, normal;
    if (!GetObjectListInput(Objects, list) || !GetOffsetCurves(list.Get(), chains) ||
        !AllOnSamePlane(chains, point, normal))
        return QorVariant();
    return static_cast<QorScriptable*>(CreateCoordinateFrame(BaseParamPlane<double>(point, normal)));
}

void OffsetFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void OffsetFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(Objects, list))
        return;
    double distance = 0;
    const bool typed = GetFiniteDoubleInput(*this, Distance, distance);
    if (typed && distance < 1e-12)
        return;
    // Curves are offset in their plane; surfaces and solids only when the list holds none.
    std::list<CurveCluster> chains;
    if (GetOffsetCurves(list.Get(), chains))
    {
        OffsetCurves(chains, typed, distance, removed, created);
        return;
    }
    if (!typed)
        return;
    bool flip = false;
    GetBoolInput(Flip, flip);
    if (flip)
        distance = -distance;
    std::vector<BRep*> breps;
    list->GetBReps(breps);
    for (BRep* brep : breps)
        OffsetBrep(NewIwBrep(brep->GetIwBrep()), distance, this, brep, created);
    // Picked faces: each connected group of one B-rep's faces offset as one surface.
    std::vector<Face*> faces;
    list->GetFaces(faces, false);
    std::map<BRep*, std::vector<Face*>> byParent;
    GatherBrepFaces(faces, byParent);
    for (const auto& [parent, picked] : byParent)
    {
        std::vector<IwFace*> kernelFaces;
        for (Face* face : picked)
            kernelFaces.push_back(face->GetIwFace());
        std::unique_ptr<IwBrep> copy(CopyFaces(parent->GetIwBrep(), kernelFaces));
        if (!copy)
            continue;
        std::vector<std::vector<IwFace*>> groups;
        GatherContiguousChunks(copy.get(), groups);
        for (const std::vector<IwFace*>& group : groups)
            OffsetBrep(CopyFaces(copy.get(), group), distance, this, nullptr, created);
    }
}
