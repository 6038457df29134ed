#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace
{
// What a shape records between each pair of different faces of each edge, told by the kernel elements'
// places in their B-rep (edge, first face, second face, whether it records one, the continuity): the
// source's and a conversion's can be set side by side, and a copy's with its original's.
using Records = std::vector<std::tuple<std::size_t, std::size_t, std::size_t, bool, int>>;

Records RecordedBetweenFaces(const IwBrep& brep, const IwShapeMap& shapes)
{
    IwTArray<IwEdge*> edges;
    brep.GetEdges(edges);
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    std::map<const IwEdge*, std::set<std::size_t>> facesOf;
    for (std::size_t f = 0; f < faces.GetSize(); ++f)
    {
        IwTArray<IwLoop*> loops;
        faces[f]->GetLoops(loops);
        for (IwLoop* loop : loops)
        {
            IwTArray<IwEdgeuse*> uses;
            loop->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
            for (IwEdgeuse* use : uses)
                facesOf[use->GetEdge()].insert(f);
        }
    }
    Records records;
    for (std::size_t e = 0; e < edges.GetSize(); ++e)
    {
        const TopoDS_Edge edge = TopoDS::Edge(shapes.FindShape(edges[e]));
        const std::vector<std::size_t> around(facesOf[edges[e]].begin(), facesOf[edges[e]].end());
        for (std::size_t i = 0; i < around.size(); ++i)
            for (std::size_t j = i + 1; j < around.size(); ++j)
            {
                const TopoDS_Face first = TopoDS::Face(shapes.FindShape(faces[around[i]]));
                const TopoDS_Face second = TopoDS::Face(shapes.FindShape(faces[around[j]]));
                records.emplace_back(e, around[i], around[j], BRep_Tool::HasContinuity(edge, first, second),
                                     BRep_Tool::Continuity(edge, first, second));
                records.emplace_back(e, around[j], around[i], BRep_Tool::HasContinuity(edge, second, first),
                                     BRep_Tool::Continuity(edge, second, first));
            }
    }
    return records;
}

int Recording(const Records& records)
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const auto& r) { return std::get<3>(r); }));
}

// A box whose edges record each a continuity of its own between their faces, explicit C0 among them, and
// some nothing.
TopoDS_Shape BoxWithRecordedEdges()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(box, TopAbs_EDGE, TopAbs_FACE, faces);
    const GeomAbs_Shape given[] = {GeomAbs_G1, GeomAbs_C2, GeomAbs_CN, GeomAbs_C0, GeomAbs_C1, GeomAbs_G2};
    BRep_Builder builder;
    for (int i = 1; i <= 6; ++i)
        builder.Continuity(TopoDS::Edge(faces.FindKey(2 * i)), TopoDS::Face(faces(2 * i).First()),
                           TopoDS::Face(faces(2 * i).Last()), given[i - 1]);
    return box;
}

// The records a conversion keeps of a shape whose smooth records all lie on sharp edges: its records of
// no smoothness (C0) alone.
Records SmoothOnesDropped(Records records)
{
    for (auto& record : records)
        if (std::get<4>(record) != GeomAbs_C0)
        {
            std::get<3>(record) = false;
            std::get<4>(record) = GeomAbs_C0;
        }
    return records;
}

// A box with one edge rounded by OCCT's fillet, the round's two edges along the planes it meets (which the
// fillet records smooth) recorded each a smooth continuity of its own.
TopoDS_Shape RoundedBoxWithRecordedEdges()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    BRepFilletAPI_MakeFillet round(box);
    round.Add(2, TopoDS::Edge(TopExp_Explorer(box, TopAbs_EDGE).Current()));
    const TopoDS_Shape rounded = round.Shape();
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(rounded, TopAbs_EDGE, TopAbs_FACE, faces);
    const GeomAbs_Shape given[] = {GeomAbs_G2, GeomAbs_CN};
    int next = 0;
    for (int i = 1; i <= faces.Extent() && next < 2; ++i)
    {
        const TopoDS_Face first = TopoDS::Face(faces(i).First()), second = TopoDS::Face(faces(i).Last());
        const TopoDS_Edge edge = TopoDS::Edge(faces.FindKey(i));
        if (BRep_Tool::HasContinuity(edge, first, second))
            BRep_Builder().Continuity(edge, first, second, given[next++]);
    }
    return rounded;
}

// A box whose top is split across its middle: the two halves share the plane, so what OCCT records between
// them is recorded between the plane and itself, while a conversion gives the second half a plane of its
// own.
TopoDS_Shape BoxWithHalvesOnOnePlaneRecordedSmooth()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(4, 4, 4).Shape();
    TopoDS_Face top;
    for (TopExp_Explorer face(box, TopAbs_FACE); face.More(); face.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(face.Current())).Plane().Location().Z() == 4)
            top = TopoDS::Face(face.Current());
    BRepFeat_SplitShape split(box);
    split.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(2, 0, 4), gp_Pnt(2, 4, 4)).Edge(), top);
    split.Build();
    const TopoDS_Shape halves = split.Shape();
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(halves, TopAbs_EDGE, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
    {
        const TopoDS_Face first = TopoDS::Face(faces(i).First()), second = TopoDS::Face(faces(i).Last());
        if (BRep_Tool::Surface(first) == BRep_Tool::Surface(second))
            BRep_Builder().Continuity(TopoDS::Edge(faces.FindKey(i)), first, second, GeomAbs_CN);
    }
    return halves;
}

// The same faces apart, as a shell of no solid.
TopoDS_Shape FreeFacesOf(const TopoDS_Shape& solid)
{
    TopExp_Explorer shell(solid, TopAbs_SHELL);
    return shell.Current();
}
} // namespace

// Every conversion of the records records between each pair of faces of an edge of a solid what the shape
// they were made from recorded there, value for value, and nothing where it recorded nothing or recorded a
// sharp edge smooth; faces of no solid, which go over unoriented, record nothing.
TEST(EdgeContinuity, TheRecordsConvertBackWithWhatTheirSourceRecordedBetweenEachPairOfFacesOfASolid)
{
    struct Source
    {
        const char* name;
        TopoDS_Shape shape;
        int recording;
        bool inSolid;
        bool sharp;
    };
    const TopoDS_Shape halves = BoxWithHalvesOnOnePlaneRecordedSmooth();
    for (const Source& source :
         {Source{"sharp box", BoxWithRecordedEdges(), 12, true, true}, Source{"rounded box", RoundedBoxWithRecordedEdges(), 4, true, false},
          Source{"halves", halves, 2, true, false}, Source{"free halves", FreeFacesOf(halves), 2, false, false}})
    {
        SCOPED_TRACE(source.name);
        IwShapeMap map;
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), source.shape, 0.001, &map));
        const Records given = RecordedBetweenFaces(*brep, map);
        EXPECT_EQ(Recording(given), source.recording);
        const Records converted = RecordedBetweenFaces(*brep, CachedOcctShape(*brep)->map);
        if (source.inSolid)
        {
            EXPECT_EQ(converted, source.sharp ? SmoothOnesDropped(given) : given);
        }
        else
        {
            EXPECT_EQ(Recording(converted), 0);
        }
    }
}

// A copy's conversions record what its original's records were made with while the copy stays as it was
// made; an edit drops it all, and the records that move to another B-rep take it along.
TEST(EdgeContinuity, ACopyRecordsItsOriginalsWhileItStaysAsItWasAndTheRecordsTakeItAlong)
{
    IwShapeMap map;
    std::unique_ptr<IwBrep> original(FromOcctShape(Context(), RoundedBoxWithRecordedEdges(), 0.001, &map));
    const Records given = RecordedBetweenFaces(*original, map);
    ASSERT_EQ(Recording(given), 4);

    std::unique_ptr<IwBrep> copy(original->Copy(Context()));
    EXPECT_EQ(RecordedBetweenFaces(*copy, CachedOcctShape(*copy)->map), given);

    std::unique_ptr<IwBrep> edited(original->Copy(Context()));
    IwTArray<IwEdge*> edges;
    edited->GetEdges(edges);
    edges[5]->SetTolerance(0.002);
    EXPECT_EQ(Recording(RecordedBetweenFaces(*edited, CachedOcctShape(*edited)->map)), 0);
    std::unique_ptr<IwBrep> ofEdited(edited->Copy(Context()));
    EXPECT_EQ(Recording(RecordedBetweenFaces(*ofEdited, CachedOcctShape(*ofEdited)->map)), 0);

    std::unique_ptr<IwBrep> moved(original->Copy(Context()));
    std::unique_ptr<IwBrep> target(FromOcctShape(Context(), BRepPrimAPI_MakeBox(1, 2, 3).Shape(), 0.001));
    target->ReplaceContents(*moved);
    EXPECT_EQ(RecordedBetweenFaces(*target, CachedOcctShape(*target)->map), given);
    EXPECT_TRUE(EdgeContinuitiesKnown(*moved).empty());
}
