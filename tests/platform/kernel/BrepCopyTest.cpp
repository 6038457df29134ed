/*
 * Checks that copying a B-rep yields an equal model that shares nothing with its source. A shape
 * is converted from OCCT, tagged, and then reduced both to a text with positions in place of
 * pointers and to stored bytes; the copy, and for the text a copy of the copy, must reproduce
 * them. The copy is then edited and destroyed while the source is compared with its first text
 * again. Tagging has to come before that text is taken, because the tags are part of it. The last
 * test leaves texts aside and checks that link checking notices a face added to a copy.
 */
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "SharedModels.h"
#include "TestContext.h"

#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr std::uint64_t c_CopyTagId = 20011;

// Carries a number through Copy: MakeCopy builds a new tag with the same value in the target
// context, so a copied element can be matched with the one it came from. Without this override's
// value, a copy could carry a tag and still have it on the wrong element.
class CopyTag : public IwAttribute
{
public:
    CopyTag(IwContext& context, long value) : IwAttribute(context, c_CopyTagId), value(value) {}
    IwAttribute* MakeCopy(IwContext& context) const override { return new CopyTag(context, value); }
    long value;
};

// Every region, shell, face, loop, edge and vertex gets a tag of its own.
void TagEverything(IwBrep& brep)
{
    // Numbering starts at 1 because Records prints 0 for an element without a tag, so a lost tag
    // can't pass for a real one.
    long next = 1;
    // One counter runs through all kinds of element, so a value is not repeated even between, say,
    // a face and an edge.
    auto tag = [&](IwAObject* object) { object->AddAttribute(new CopyTag(Context(), next++)); };
    IwTArray<IwRegion*> regions;
    brep.GetRegions(regions);
    for (IwRegion* region : regions)
    {
        tag(region);
        IwTArray<IwShell*> shells;
        region->GetShells(shells);
        for (IwShell* shell : shells)
            tag(shell);
    }
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    for (IwFace* face : faces)
    {
        tag(face);
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        for (IwLoop* loop : loops)
            tag(loop);
    }
    IwTArray<IwEdge*> edges;
    brep.GetEdges(edges);
    for (IwEdge* edge : edges)
        tag(edge);
    IwTArray<IwVertex*> vertices;
    brep.GetVertices(vertices);
    for (IwVertex* vertex : vertices)
        tag(vertex);
}

// The B-rep record for record with positions in place of addresses: two B-reps
// with the same text have the same structure, geometry, tolerances and tags.
std::string Records(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    IwTArray<IwEdge*> edges;
    IwTArray<IwVertex*> vertices;
    IwTArray<IwCurve*> curves;
    IwTArray<IwSurface*> surfaces;
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    brep.GetCurves(curves);
    brep.GetSurfaces(surfaces);
    // One map serves all five lists, as the keys are addresses of distinct objects. Positions
    // start at 0 in each list, so face 0 and edge 0 both map to 0; the words printed around a
    // number tell which list it refers to.
    std::map<const void*, long> place;
    auto number = [&place](const auto& list) {
        for (std::size_t i = 0; i < list.GetSize(); ++i)
            place[list[i]] = static_cast<long>(i);
    };
    number(faces);
    number(edges);
    number(vertices);
    number(curves);
    number(surfaces);
    // A null pointer becomes -1. An element missing from the B-rep's own lists makes map::at
    // throw, so a copy whose edge still points at a vertex of the source can't yield a plausible
    // number.
    auto at = [&place](const void* item) { return item ? place.at(item) : -1L; };
    // The unchecked cast relies on c_CopyTagId being given to CopyTag objects alone.
    auto tagOf = [](const IwAObject* object) {
        const auto* tag = static_cast<const CopyTag*>(object->FindAttribute(c_CopyTagId));
        return tag ? tag->value : 0L;
    };

    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart, so even a change in the
    // last bit of a coordinate or tolerance changes the text.
    out.precision(17);
    out << "tolerance " << brep.GetTolerance() << '\n';
    IwTArray<IwRegion*> regions;
    brep.GetRegions(regions);
    for (IwRegion* region : regions)
    {
        out << "region " << region->IsInfiniteRegion() << region->IsVoidRegion() << " tag " << tagOf(region) << '\n';
        IwTArray<IwShell*> shells;
        region->GetShells(shells);
        for (IwShell* shell : shells)
        {
            out << " shell tag " << tagOf(shell) << ':';
            IwTArray<IwFaceuse*> faceuses;
            shell->GetFaceuses(faceuses);
            for (IwFaceuse* faceuse : faceuses)
                out << ' ' << at(faceuse->GetFace()) << '/' << faceuse->GetOrientation();
            out << '\n';
        }
    }
    for (IwVertex* vertex : vertices)
    {
        const IwPoint3d& p = vertex->GetPoint();
        out << "vertex " << p.x << ' ' << p.y << ' ' << p.z << " tol " << vertex->GetTolerance() << " tag "
            << tagOf(vertex) << '\n';
    }
    for (IwCurve* curve : curves)
    {
        // The curve goes in as the size and hash of its stored bytes, which keeps the text short
        // while a change in its geometry still shows.
        const std::vector<std::uint8_t> stored = IwWriteCurve(*curve);
        out << "curve " << stored.size() << ' ' << std::hash<std::string>{}(std::string(stored.begin(), stored.end()))
            << '\n';
    }
    for (IwEdge* edge : edges)
    {
        out << "edge curve " << at(edge->GetCurve()) << " over " << edge->GetInterval().min << ' '
            << edge->GetInterval().max << " tol " << edge->GetTolerance() << " vertices "
            << at(edge->GetStartVertex()) << ' ' << at(edge->GetEndVertex()) << " tag " << tagOf(edge) << '\n';
    }
    for (IwFace* face : faces)
    {
        out << "face surface " << at(face->GetSurface()) << " tol " << face->GetTolerance() << " tag "
            << tagOf(face) << " in composite " << (face->GetCFace() != nullptr) << '\n';
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        for (IwLoop* loop : loops)
        {
            out << " loop tag " << tagOf(loop) << '\n';
            // Both sides of the loop are written in a fixed order, so the edge uses of one side
            // can't be mistaken for those of the other.
            for (IwOrientationType side : {IW_OT_SAME, IW_OT_OPPOSITE})
            {
                IwTArray<IwEdgeuse*> uses;
                loop->GetLoopuse(side)->GetEdgeuses(uses);
                out << "  side " << side << ':';
                for (IwEdgeuse* use : uses)
                {
                    // A use may lack a start vertex use. That is printed as -2, apart from the -1
                    // that a vertex use with a null vertex would give.
                    const IwVertexuse* start = use->GetStartVertexuse();
                    const IwCurve* uv = use->GetParameterSpaceCurve();
                    std::string uvStored;
                    if (uv)
                    {
                        const std::vector<std::uint8_t> bytes = IwWriteCurve(*uv);
                        uvStored.assign(bytes.begin(), bytes.end());
                    }
                    out << " [" << at(use->GetEdge()) << '/' << use->GetOrientation() << " from "
                        << (start ? at(start->GetVertex()) : -2L) << " mate on "
                        << use->GetMate()->GetLoopuse()->GetFaceuse()->GetOrientation() << " uv "
                        << std::hash<std::string>{}(uvStored) << ']';
                }
                out << '\n';
            }
        }
    }
    return out.str();
}

// Whether any curve or surface of one B-rep is also the other's.
bool SharesAnything(const IwBrep& a, const IwBrep& b)
{
    // The comparison is by address: equal geometry held in two separate objects does not count as
    // shared.
    IwTArray<IwCurve*> curvesA, curvesB;
    IwTArray<IwSurface*> surfacesA, surfacesB;
    a.GetCurves(curvesA);
    b.GetCurves(curvesB);
    a.GetSurfaces(surfacesA);
    b.GetSurfaces(surfacesB);
    for (IwCurve* curve : curvesA)
    {
        if (curvesB.Contains(curve))
            return true;
    }
    for (IwSurface* surface : surfacesA)
    {
        if (surfacesB.Contains(surface))
            return true;
    }
    return false;
}

// The ASSERT macros return from this function alone, so a shape that fails here does not keep the
// caller from trying the next one; the text in what names the shape in the message.
void ExpectCopyEqualsAndStandsApart(const TopoDS_Shape& shape, const std::string& what)
{
    std::unique_ptr<IwBrep> source(FromOcctShape(Context(), shape, 0.001));
    ASSERT_NE(source, nullptr) << what;
    TagEverything(*source);
    // The text and the bytes below are the reference for every later comparison, so both are taken
    // before anything is copied or edited.
    const std::string records = Records(*source);
    const std::vector<std::uint8_t> stored = IwWriteBrep(*source);
    ASSERT_FALSE(stored.empty()) << what;

    std::unique_ptr<IwBrep> copy(source->Copy(Context()));
    ASSERT_NE(copy, nullptr) << what;
    EXPECT_EQ(Records(*copy), records) << what;
    EXPECT_EQ(IwWriteBrep(*copy), stored) << what;
    EXPECT_FALSE(SharesAnything(*source, *copy)) << what;
    // A copy of the copy is as good: it is checked and copied like any other B-rep.
    std::unique_ptr<IwBrep> second(copy->Copy(Context()));
    ASSERT_NE(second, nullptr) << what;
    EXPECT_EQ(Records(*second), records) << what;

    // Editing the copy's records and geometry leaves the source as it was.
    IwTArray<IwVertex*> vertices;
    copy->GetVertices(vertices);
    IwTArray<IwEdge*> edges;
    copy->GetEdges(edges);
    IwTArray<IwCurve*> curves;
    copy->GetCurves(curves);
    // The guards let a shape pass that has no element of a kind. SetTolerance below is
    // unconditional, so there is at least one edit in any case.
    if (!vertices.IsEmpty())
        vertices[0]->SetPoint(vertices[0]->GetPoint() + IwVector3d{1, 2, 3});
    if (!edges.IsEmpty())
        edges[0]->SetTolerance(0.25);
    // The placement has its origin at (5, 0, 0) and unturned axes, so the curve's own geometry is
    // changed in place. A curve object shared with the source would change the source's text too.
    if (!curves.IsEmpty())
        EXPECT_EQ(curves[0]->Transform(IwAxis2Placement({5, 0, 0}, {1, 0, 0}, {0, 1, 0}), nullptr), IW_SUCCESS);
    copy->SetTolerance(0.5, 0);
    // The copy must differ first: if the edits had no effect, the unchanged source below would
    // prove nothing.
    EXPECT_NE(Records(*copy), records) << what;
    EXPECT_EQ(Records(*source), records) << what;
    EXPECT_EQ(IwWriteBrep(*source), stored) << what;

    // Nor does the copies' end.
    copy.reset();
    // With both copies destroyed, the source is read and checked once more; anything it still
    // shared with them would now be gone.
    second.reset();
    EXPECT_EQ(Records(*source), records) << what;
    EXPECT_EQ(source->CheckTopology(), IW_SUCCESS) << what;
}

TopoDS_Shape FilletedBox()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    int count = 0;
    // The explorer goes face by face and can meet an edge again through its neighbour face. The
    // first three edges all come from the outline of the first face, so three different edges are
    // rounded.
    for (TopExp_Explorer edges(box, TopAbs_EDGE); edges.More() && count < 3; edges.Next(), ++count)
        fillet.Add(1.5, TopoDS::Edge(edges.Current()));
    return fillet.Shape();
}
} // namespace

TEST(BrepCopy, CopyEqualsItsSourceRecordForRecordAndEditsStayApart)
{
    ExpectCopyEqualsAndStandsApart(BRepPrimAPI_MakeBox(4, 3, 2).Shape(), "box");
    ExpectCopyEqualsAndStandsApart(FilletedBox(), "filleted box");
    ExpectCopyEqualsAndStandsApart(BRepPrimAPI_MakeTorus(5, 1.5).Shape(), "torus");
}

TEST(BrepCopy, CopiesOfTheSharedModelsEqualTheirSources)
{
    const std::filesystem::path folder = SharedModelsFolder();
    // Without the models the test reports itself as skipped, rather than passing with nothing
    // compared.
    if (folder.empty())
        GTEST_SKIP() << "no shared models";
    for (const auto& [name, shape] : ReadSharedModels(folder))
        ExpectCopyEqualsAndStandsApart(shape, name);
}

TEST(BrepCopy, LinksFoundCompleteAreCheckedAgainAfterAnEdit)
{
    // The copy is known complete from its source; an edit that leaves it
    // incomplete must be seen by the next check and copy.
    std::unique_ptr<IwBrep> source(FromOcctShape(Context(), BRepPrimAPI_MakeBox(1, 1, 1).Shape(), 0.001));
    ASSERT_NE(source, nullptr);
    // The source has to pass the check before it is copied, so that the copy starts from links
    // already found complete.
    ASSERT_EQ(source->CheckLinks(), IW_SUCCESS);
    std::unique_ptr<IwBrep> copy(source->Copy(Context()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->CheckLinks(), IW_SUCCESS);

    IwTArray<IwFace*> faces;
    copy->GetFaces(faces);
    IwFace* bare = copy->CreateEmpty<IwFace>();
    // The new face borrows the surface of an existing face, so a missing surface can't be what the
    // check reports.
    bare->SetSurface(faces[0]->GetSurface());
    copy->AddFace(*bare); // listed, but without face uses
    EXPECT_NE(copy->CheckLinks(), IW_SUCCESS);
    // The unique_ptr frees the result should a copy come back against expectation.
    EXPECT_EQ(std::unique_ptr<IwBrep>(copy->Copy(Context())), nullptr);
    EXPECT_EQ(source->CheckLinks(), IW_SUCCESS);
}
