// Faces checked one by one take each shared edge's own steps (its polygons, its vertices on it) once, in the
// first face holding it: the later faces skip them, a face never skips its own seam or an edge held only at
// another place, and the faces' verdicts together stay the checker's, also where only those steps find fault.

#include "RefusedShapes.h"
#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctSharedEdges.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<TopoDS_Face> FacesOf(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, TopAbs_FACE, map);
    std::vector<TopoDS_Face> faces;
    for (int i = 1; i <= map.Extent(); ++i)
        faces.push_back(TopoDS::Face(map(i)));
    return faces;
}

// Whether every face passes, each skipping the edges an earlier face holds.
bool AllPass(const std::vector<TopoDS_Face>& faces)
{
    const std::vector<OcctEdgeSet> earlier = EdgesOfEarlierFaces(faces);
    bool pass = true;
    for (std::size_t k = 0; k < faces.size(); ++k)
        pass = IsValidFaceAlone(faces[k], 1, &earlier[k]) && pass;
    return pass;
}

// How many of the face's edges its set holds.
int Skipped(const TopoDS_Face& face, const OcctEdgeSet& set)
{
    int count = 0;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        count += set.Contains(e.Current()) ? 1 : 0;
    return count;
}
} // namespace

TEST(SharedEdges, AreSkippedOnlyInTheFacesAfterTheFirstHoldingThem)
{
    // A box: each of its 12 edges in two faces, skipped in the later one only.
    const std::vector<TopoDS_Face> box = FacesOf(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    const std::vector<OcctEdgeSet> earlier = EdgesOfEarlierFaces(box);
    int skipped = 0;
    for (std::size_t k = 0; k < box.size(); ++k)
        skipped += Skipped(box[k], earlier[k]);
    EXPECT_EQ(skipped, 12);
    EXPECT_EQ(Skipped(box[0], earlier[0]), 0);

    // A cylinder's side last: its circles are the caps' first, its seam, met twice in it, its own.
    std::vector<TopoDS_Face> cylinder = FacesOf(BRepPrimAPI_MakeCylinder(5, 10).Shape());
    std::stable_partition(cylinder.begin(), cylinder.end(),
                          [](const TopoDS_Face& f) { return !BRep_Tool::Surface(f)->IsUClosed(); });
    const std::vector<OcctEdgeSet> side = EdgesOfEarlierFaces(cylinder);
    EXPECT_EQ(Skipped(cylinder.back(), side.back()), 2) << "the two circles, not the seam's two uses";

    // The same face at another place shares no edge with it.
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0, 0, 100));
    const std::vector<TopoDS_Face> placed{box[0], TopoDS::Face(box[0].Moved(TopLoc_Location(shift)))};
    EXPECT_EQ(Skipped(placed[1], EdgesOfEarlierFaces(placed)[1]), 0);
}

TEST(SharedEdges, LeaveTheFacesVerdictsTheCheckers)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    BRepMesh_IncrementalMesh(box, 1.0);
    ASSERT_TRUE(BRepCheck_Analyzer(box).IsValid());
    EXPECT_TRUE(AllPass(FacesOf(box)));

    // A polygon of an edge of the first face sent to a node off the edge: only the edge's own steps see it,
    // and they are the first face's to take.
    ASSERT_TRUE(SendPolygonOffItsEdge(TopoDS::Edge(TopExp_Explorer(FacesOf(box)[0], TopAbs_EDGE).Current())));
    ASSERT_FALSE(BRepCheck_Analyzer(box).IsValid());
    EXPECT_FALSE(AllPass(FacesOf(box)));
}
