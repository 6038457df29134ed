#include "platform/kernel/occt/OcctBooleanRun.h"

#include "platform/kernel/IwTopology.h"

#include <BOPAlgo_PaveFiller.hxx>
#include <BOPDS_DS.hxx>
#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Message_ProgressScope.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

TopTools_ListOfShape OcctFaceShapes(const IwTArray<IwFace*>& faces, const IwShapeMap& map)
{
    TopTools_ListOfShape shapes;
    for (IwFace* face : faces)
    {
        const TopoDS_Shape shape = map.FindShape(face);
        if (!shape.IsNull())
            shapes.Append(shape);
    }
    return shapes;
}

namespace
{
// The steps of an algorithm's build that only its subclasses reach: the build runs the intersection and the
// splitting of faces at once, with no place between them.
struct BuildSteps : BRepAlgoAPI_BuilderAlgo
{
    static void Intersect(BRepAlgoAPI_BuilderAlgo& algorithm, const TopTools_ListOfShape& shapes,
                          const Message_ProgressRange& progress)
    {
        (algorithm.*&BuildSteps::IntersectShapes)(shapes, progress);
    }
    static BOPAlgo_PPaveFiller Intersection(BRepAlgoAPI_BuilderAlgo& algorithm)
    {
        return algorithm.*&BuildSteps::myDSFiller;
    }
    // Whether the build intersects the shapes itself (and owns the intersection).
    static bool& IntersectsItself(BRepAlgoAPI_BuilderAlgo& algorithm)
    {
        return algorithm.*&BuildSteps::myIsIntersectionNeeded;
    }
};

bool IsOnPlane(const TopoDS_Face& face)
{
    TopLoc_Location location;
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    if (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        surface = trimmed->BasisSurface();
    return surface->IsKind(STANDARD_TYPE(Geom_Plane));
}

// The edges the faces on planes are split along, as the build gathers them (the pieces of the face's own
// edges, the edges in it and the section edges), each given its trim on the face where it has none stored;
// only those the intersection made, the operands' own being shared.
void StoreNewEdgesTrimsOnPlanes(const BOPDS_DS& ds)
{
    for (int i = 0; i < ds.NbSourceShapes(); ++i)
    {
        const BOPDS_ShapeInfo& info = ds.ShapeInfo(i);
        if (info.ShapeType() != TopAbs_FACE || !ds.HasFaceInfo(i))
            continue;
        TopoDS_Face face = TopoDS::Face(info.Shape());
        face.Orientation(TopAbs_FORWARD);
        if (!IsOnPlane(face))
            continue;
        const auto store = [&](int edge)
        {
            if (edge >= 0 && ds.IsNewShape(edge))
                BRepLib::BuildPCurveForEdgeOnPlane(TopoDS::Edge(ds.Shape(edge)), face);
        };
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
        {
            const int edge = ds.Index(edges.Current());
            if (edge >= 0 && ds.HasPaveBlocks(edge))
                for (const Handle(BOPDS_PaveBlock) & block : ds.PaveBlocks(edge))
                    store(ds.RealPaveBlock(block)->Edge());
        }
        const BOPDS_FaceInfo& faceInfo = ds.FaceInfo(i);
        for (const BOPDS_IndexedMapOfPaveBlock* blocks : {&faceInfo.PaveBlocksIn(), &faceInfo.PaveBlocksSc()})
            for (int j = 1; j <= blocks->Extent(); ++j)
                store((*blocks)(j)->Edge());
    }
}
} // namespace

void OcctBuildNonDestructively(BRepAlgoAPI_BuilderAlgo& algorithm, const TopTools_ListOfShape& shapes,
                               const Message_ProgressRange& progress)
{
    Message_ProgressScope scope(progress, nullptr, 100);
    BuildSteps::Intersect(algorithm, shapes, scope.Next(70));
    const BOPAlgo_PPaveFiller intersection = BuildSteps::Intersection(algorithm);
    // A failed intersection leaves the algorithm not done, its errors reported.
    if (algorithm.HasErrors() || !intersection)
        return;
    StoreNewEdgesTrimsOnPlanes(intersection->DS());
    // The build then takes the intersection as given; it is handed back to the algorithm to own afterwards.
    bool& intersectsItself = BuildSteps::IntersectsItself(algorithm);
    intersectsItself = false;
    algorithm.Build(scope.Next(30));
    intersectsItself = true;
    // The build's start cleared the report the intersection's warnings were merged into.
    algorithm.GetReport()->Merge(intersection->GetReport());
}
