/*
 * Builds and alters B-reps one record at a time and checks which links the kernel accepts.
 * StepByStepCopy rebuilds faces of a box from empty records, and the result must pass the same
 * checks as any B-rep. The other tests start from a fresh box: they leave a structure incomplete,
 * try links that must be refused, move a face use between shells, or group faces into a composite.
 * Box, FacesOf and EdgesOf supply the records that these tests pick by index.
 */
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwMerge.h"
#include "platform/kernel/IwPrimitiveCreation.h"

#include "TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace
{
// A new 1 × 2 × 3 box on each call, so a test may damage its own without touching another's.
std::unique_ptr<IwBrep> Box()
{
    auto brep = std::make_unique<IwBrep>(Context(), 0.001);
    IwPrimitiveCreation creation(brep->GetInfiniteRegion());
    EXPECT_EQ(creation.CreateBox(1, 2, 3, IwAxis2Placement()), IW_SUCCESS);
    return brep;
}

// The array holds plain pointers into the B-rep, which therefore has to outlive it.
IwTArray<IwFace*> FacesOf(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces;
}

IwTArray<IwEdge*> EdgesOf(const IwBrep& brep)
{
    IwTArray<IwEdge*> edges;
    brep.GetEdges(edges);
    return edges;
}

// Copies faces of a B-rep into a new one record by record, from empty records,
// the way face copying builds its result: every edge and vertex shared by the
// chosen faces becomes one shared copy.
class StepByStepCopy
{
public:
    // Both sides of the copied faces go into this one shell in the infinite region: the copy is an
    // open sheet that encloses nothing.
    explicit StepByStepCopy(const IwBrep& source)
        : m_copy(std::make_unique<IwBrep>(Context(), source.GetTolerance()))
    {
        m_shell = m_copy->CreateShell(*m_copy->GetInfiniteRegion());
    }

    // Works from the outside in: surface, face, face uses, then loops, since a loop use can only
    // be attached to a face use that exists. Returns void because of the ASSERTs, and a failed one
    // leaves only this method; the caller carries on and meets the damage in its own checks.
    void CopyFace(const IwFace& face)
    {
        IwFace* newFace = m_copy->CreateEmpty<IwFace>();
        // A copy for each face, so the new B-rep shares no geometry with the source.
        ASSERT_EQ(newFace->SetSurface(face.GetSurface()->Copy(Context())), IW_SUCCESS);
        ASSERT_EQ(m_copy->AddFace(*newFace), IW_SUCCESS);
        for (IwOrientationType side : {IW_OT_SAME, IW_OT_OPPOSITE})
        {
            IwFaceuse* faceuse = m_copy->CreateEmpty<IwFaceuse>();
            ASSERT_EQ(newFace->SetFaceuse(*faceuse, side), IW_SUCCESS);
            ASSERT_EQ(m_shell->AddFaceuse(*faceuse), IW_SUCCESS);
        }
        // The loop uses of both sides are copied before any mates are set, because the mate of an
        // edge use lies on the other side of the same loop. Setting mates earlier would make the
        // at() lookup throw.
        IwTArray<IwLoop*> loops;
        face.GetLoops(loops);
        for (IwLoop* loop : loops)
        {
            IwLoop* newLoop = m_copy->CreateEmpty<IwLoop>();
            ASSERT_EQ(newFace->AddLoop(*newLoop), IW_SUCCESS);
            for (IwOrientationType side : {IW_OT_SAME, IW_OT_OPPOSITE})
                CopyLoopuse(*loop->GetLoopuse(side), *newLoop, *newFace->GetFaceuse(side));
            IwTArray<IwEdgeuse*> uses;
            // Walking one side is enough: each call links a pair, and the partner is looked up
            // through the source's mate.
            loop->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
            for (IwEdgeuse* use : uses)
                ASSERT_EQ(m_edgeuses.at(use)->SetMate(*m_edgeuses.at(use->GetMate())), IW_SUCCESS);
        }
    }

    // Call it once and last. It gives the B-rep away, after which m_copy is null and CopyFace
    // can't be used.
    std::unique_ptr<IwBrep> Result() { return std::move(m_copy); }

private:
    // Copies one side of a loop. The loop use is linked to its loop and face use first, then the
    // edge uses are added in source order, which keeps the sequence round the loop.
    void CopyLoopuse(const IwLoopuse& loopuse, IwLoop& newLoop, IwFaceuse& newFaceuse)
    {
        IwLoopuse* newLoopuse = m_copy->CreateEmpty<IwLoopuse>();
        ASSERT_EQ(newLoop.SetLoopuse(*newLoopuse, newFaceuse), IW_SUCCESS);
        IwTArray<IwEdgeuse*> uses;
        loopuse.GetEdgeuses(uses);
        for (IwEdgeuse* use : uses)
        {
            IwEdgeuse* newUse = m_copy->CreateEmpty<IwEdgeuse>();
            // Edge hands back the same copy each time it is asked for a source edge, so the second
            // face joins the edge the first one made instead of getting a twin.
            ASSERT_EQ(newLoopuse->AddEdgeuse(*newUse, *Edge(*use->GetEdge()), use->GetOrientation()),
                      IW_SUCCESS);
            IwVertexuse* start = m_copy->CreateEmpty<IwVertexuse>();
            ASSERT_EQ(newUse->SetStartVertexuse(*start, *Vertex(use->GetStartVertexuse()->GetVertex())),
                      IW_SUCCESS);
            // Only the same-side uses get a parameter curve; those on the opposite side are left
            // without one.
            if (newFaceuse.GetOrientation() == IW_OT_SAME)
                newUse->SetParameterSpaceCurve(use->GetParameterSpaceCurve()->Copy(Context()));
            // Recorded for CopyFace, which needs both partners to set the mates.
            m_edgeuses[use] = newUse;
        }
    }

    // Returns the copy of a source edge, making it on the first request. The reference into the
    // map stays valid while Vertex runs, since Vertex fills a different map.
    IwEdge* Edge(const IwEdge& edge)
    {
        IwEdge*& copy = m_edges[&edge];
        // A null entry was just inserted by the lookup above and means not copied yet.
        if (!copy)
        {
            copy = m_copy->CreateEmpty<IwEdge>();
            copy->SetCurve(edge.GetCurve()->Copy(Context()));
            copy->SetInterval(edge.GetInterval());
            // Going through Vertex gives edges that meet in the source one common vertex in the
            // copy. A closed edge gets the same vertex at both ends.
            EXPECT_EQ(copy->SetVertices(Vertex(edge.GetStartVertex()), Vertex(edge.GetEndVertex())),
                      IW_SUCCESS);
            EXPECT_EQ(m_copy->AddEdge(*copy), IW_SUCCESS);
        }
        return copy;
    }

    // Same scheme as Edge: look up, create on a null entry, then list it in the copy. The source
    // vertex must not be null, as its point and tolerance are read.
    IwVertex* Vertex(const IwVertex* vertex)
    {
        IwVertex*& copy = m_vertices[vertex];
        if (!copy)
        {
            copy = m_copy->CreateEmpty<IwVertex>();
            copy->SetPoint(vertex->GetPoint());
            copy->SetTolerance(vertex->GetTolerance());
            EXPECT_EQ(m_copy->AddVertex(*copy), IW_SUCCESS);
        }
        return copy;
    }

    std::unique_ptr<IwBrep> m_copy;
    // Belongs to the B-rep in m_copy and goes with it when Result is called.
    IwShell* m_shell = nullptr;
    // These maps lead from source records to their copies and are kept from one CopyFace call to
    // the next; that is what makes neighbouring faces share edges and vertices.
    std::map<const IwEdgeuse*, IwEdgeuse*> m_edgeuses;
    std::map<const IwEdge*, IwEdge*> m_edges;
    std::map<const IwVertex*, IwVertex*> m_vertices;
};

// Two faces of the box that share an edge.
std::pair<IwFace*, IwFace*> AdjacentFaces(const IwBrep& box)
{
    // Looks for a neighbour of the first listed face only, which is enough for a box, where that
    // face borders four others.
    const IwTArray<IwFace*> faces = FacesOf(box);
    for (IwFace* other : faces)
    {
        IwTArray<IwEdge*> a, b;
        faces[0]->GetEdges(a);
        other->GetEdges(b);
        // The face itself has to be left out, since it shares all edges with itself.
        if (other != faces[0] &&
            std::any_of(a.begin(), a.end(), [&](IwEdge* edge) { return b.Contains(edge); }))
            return {faces[0], other};
    }
    // No neighbour was found; the caller asserts against null before using the pair.
    return {nullptr, nullptr};
}
} // namespace

TEST(TopologyBuilding, TwoFacesCopiedRecordByRecordShareTheirCommonEdge)
{
    auto box = Box();
    const auto [first, second] = AdjacentFaces(*box);
    ASSERT_NE(first, nullptr);
    StepByStepCopy building(*box);
    building.CopyFace(*first);
    building.CopyFace(*second);
    auto copy = building.Result();

    ASSERT_EQ(copy->CheckTopology(), IW_SUCCESS);
    EXPECT_EQ(FacesOf(*copy).GetSize(), 2u);
    const IwTArray<IwEdge*> edges = EdgesOf(*copy);
    // Two four-sided faces with one edge in common: 4 + 4 - 1 = 7 edges. The shared one is
    // manifold and the other six have a face on one side only. The six vertices are 4 + 4 - 2.
    ASSERT_EQ(edges.GetSize(), 7u);
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](IwEdge* edge) { return edge->IsManifold(); }), 1);
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](IwEdge* edge) { return edge->IsLamina(); }), 6);
    IwTArray<IwVertex*> vertices;
    copy->GetVertices(vertices);
    EXPECT_EQ(vertices.GetSize(), 6u);

    // The result is a whole B-rep: it copies, stores and goes through OCCT like any other.
    std::unique_ptr<IwBrep> kernelCopy(copy->Copy(Context()));
    ASSERT_NE(kernelCopy, nullptr);
    EXPECT_EQ(EdgesOf(*kernelCopy).GetSize(), 7u);
    const std::vector<std::uint8_t> stored = IwWriteBrep(*copy);
    std::unique_ptr<IwBrep> read(IwReadBrep(Context(), stored.data(), stored.size()));
    ASSERT_NE(read, nullptr);
    // Reading and writing again must give identical bytes, so storage may neither lose a record
    // nor change the order.
    EXPECT_EQ(IwWriteBrep(*read), stored);
    IwExtent3d box3d;
    ASSERT_EQ(copy->CalcBoundingBox(box3d), IW_SUCCESS);
    EXPECT_TRUE(box3d.valid);
}

// Each of three boxes is spoiled in a different way, and each operation that needs the whole
// structure must report failure instead of giving a partial result.
TEST(TopologyBuilding, IncompleteBrepIsRefusedByWholeStructureOperations)
{
    // A listed face without face uses, an edge use without a mate, and a face on a surface without shape.
    auto faceWithoutUses = Box();
    // The face gets a surface and is listed, but SetFaceuse is not called for either side.
    IwFace* face = faceWithoutUses->CreateEmpty<IwFace>();
    face->SetSurface(FacesOf(*faceWithoutUses)[0]->GetSurface());
    faceWithoutUses->AddFace(*face);

    auto useWithoutMate = Box();
    IwFace* boxFace = FacesOf(*useWithoutMate)[0];
    IwLoop* loop = useWithoutMate->CreateEmpty<IwLoop>();
    boxFace->AddLoop(*loop);
    for (IwOrientationType side : {IW_OT_SAME, IW_OT_OPPOSITE})
    {
        IwLoopuse* loopuse = useWithoutMate->CreateEmpty<IwLoopuse>();
        // Both sides of the new loop are linked properly and their edge uses sit on a real edge,
        // yet SetMate is not called to pair them.
        loop->SetLoopuse(*loopuse, *boxFace->GetFaceuse(side));
        loopuse->AddEdgeuse(*useWithoutMate->CreateEmpty<IwEdgeuse>(), *EdgesOf(*useWithoutMate)[0],
                            IW_OT_SAME);
    }

    auto emptySurface = Box();
    // The faces, loops and edges stay complete; the surface is made from a context alone, with no
    // degrees, knots or poles.
    FacesOf(*emptySurface)[0]->SetSurface(new IwBSplineSurface(Context()));

    for (IwBrep* brep : {faceWithoutUses.get(), useWithoutMate.get(), emptySurface.get()})
    {
        EXPECT_EQ(brep->CheckTopology(), IW_ERR_GENERAL);
        EXPECT_EQ(brep->Copy(Context()), nullptr);
        EXPECT_TRUE(IwWriteBrep(*brep).empty());
        IwExtent3d extent;
        EXPECT_EQ(brep->CalcBoundingBox(extent), IW_ERR_GENERAL);
        // A whole box as second operand, so that the failure can only come from the first. The
        // result pointer must stay null.
        auto other = Box();
        IwMerge merge(Context(), brep, other.get(), 0.001, 0.01);
        IwBrep* result = nullptr;
        EXPECT_EQ(merge.ManifoldBoolean(0, result), IW_ERR_GENERAL);
        EXPECT_EQ(result, nullptr);
    }
}

// A link is refused when the two records belong to different B-reps, or when one of them is
// already linked elsewhere.
TEST(TopologyBuilding, LinksAcrossBrepsOrToLinkedRecordsAreRefused)
{
    auto brep = Box();
    auto other = Box();
    const IwTArray<IwFace*> faces = FacesOf(*brep);
    IwEdge* edge = EdgesOf(*brep)[0];
    IwTArray<IwEdgeuse*> edgeuses;
    edge->GetEdgeuses(edgeuses);
    IwTArray<IwLoop*> loops;
    faces[0]->GetLoops(loops);

    // Each call would make a link leave its B-rep or tear an existing link.
    EXPECT_EQ(faces[0]->SetFaceuse(*other->CreateEmpty<IwFaceuse>(), IW_OT_SAME), IW_ERR_GENERAL);
    // A record of the right B-rep this time, but the face already has a use on that side.
    EXPECT_EQ(faces[0]->SetFaceuse(*brep->CreateEmpty<IwFaceuse>(), IW_OT_SAME), IW_ERR_GENERAL);
    EXPECT_EQ(faces[0]->AddLoop(*other->CreateEmpty<IwLoop>()), IW_ERR_GENERAL);
    // The loop already belongs to faces[0]; taking it over would leave that face without its
    // boundary.
    EXPECT_EQ(faces[1]->AddLoop(*loops[0]), IW_ERR_GENERAL);
    EXPECT_EQ(loops[0]->SetLoopuse(*brep->CreateEmpty<IwLoopuse>(), *faces[0]->GetFaceuse(IW_OT_SAME)),
              IW_ERR_GENERAL);
    EXPECT_EQ(brep->CreateEmpty<IwLoop>()->SetLoopuse(*brep->CreateEmpty<IwLoopuse>(),
                                                      *faces[0]->GetFaceuse(IW_OT_SAME)),
              IW_ERR_GENERAL); // a loop of no face
    EXPECT_EQ(edgeuses[0]->GetLoopuse()->AddEdgeuse(*brep->CreateEmpty<IwEdgeuse>(), *EdgesOf(*other)[0],
                                                    IW_OT_SAME),
              IW_ERR_GENERAL);
    // This edge use is already paired, and a new mate would leave the old one pointing at a
    // partner that no longer points back.
    EXPECT_EQ(edgeuses[0]->SetMate(*brep->CreateEmpty<IwEdgeuse>()), IW_ERR_GENERAL);
    EXPECT_EQ(edgeuses[0]->SetStartVertexuse(*brep->CreateEmpty<IwVertexuse>(), *edge->GetStartVertex()),
              IW_ERR_GENERAL);
    IwTArray<IwVertex*> foreignVertices;
    other->GetVertices(foreignVertices);
    // The first vertex belongs to the other box, which is reason enough to refuse the pair.
    EXPECT_EQ(edge->SetVertices(foreignVertices[0], nullptr), IW_ERR_GENERAL);
    EXPECT_EQ(brep->AddFace(*faces[0]), IW_ERR_GENERAL);
    EXPECT_EQ(brep->AddEdge(*EdgesOf(*other)[0]), IW_ERR_GENERAL);
    IwTArray<IwShell*> shells;
    other->GetInfiniteRegion()->GetShells(shells);
    EXPECT_EQ(shells[0]->AddFaceuse(*faces[0]->GetFaceuse(IW_OT_SAME)), IW_ERR_GENERAL);

    // Nothing was torn: the box is still whole.
    EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
    // The empty records made above are still around without links and must not count against the
    // box, and the refused calls must not have applied half a change.
    EXPECT_TRUE(brep->IsManifoldSolid());
}

// Unlike a loop or an edge use, a face use that is already linked may be added to another shell of
// its B-rep; it then leaves the old shell, so that it is in one shell at a time.
TEST(TopologyBuilding, MovingAFaceuseTakesItOutOfItsShell)
{
    auto brep = Box();
    IwFaceuse* faceuse = FacesOf(*brep)[0]->GetFaceuse(IW_OT_OPPOSITE);
    IwShell* from = faceuse->GetShell();
    IwShell* to = brep->CreateShell(*brep->GetInfiniteRegion());
    ASSERT_EQ(to->AddFaceuse(*faceuse), IW_SUCCESS);
    IwTArray<IwFaceuse*> left, moved;
    from->GetFaceuses(left);
    to->GetFaceuses(moved);
    EXPECT_FALSE(left.Contains(faceuse));
    // Only this side moves; its partner on the same face does not come along.
    EXPECT_EQ(moved.GetSize(), 1u);
    EXPECT_EQ(faceuse->GetShell(), to);
}

TEST(TopologyBuilding, CompositeFaceJoinsFacesOnOneSurface)
{
    auto brep = Box();
    const IwTArray<IwFace*> faces = FacesOf(*brep);
    // Box faces lie on surfaces of their own; the composite needs one shared surface.
    EXPECT_EQ(brep->CreateCFace(*faces[0], *faces[1]), nullptr);
    // Faces 1 and 2 take over the surface of face 0, while face 3 keeps its own for the refusal
    // below. This serves membership only: the edges of those faces don't lie in the shared plane.
    for (std::size_t i = 1; i < 3; ++i)
        ASSERT_EQ(faces[i]->SetSurface(faces[0]->GetSurface()), IW_SUCCESS);
    // The same face twice is not a pair, even though the surface matches.
    EXPECT_EQ(brep->CreateCFace(*faces[0], *faces[0]), nullptr);

    IwCFace* cface = brep->CreateCFace(*faces[0], *faces[1]);
    ASSERT_NE(cface, nullptr);
    EXPECT_EQ(cface->AddFace(*faces[2]), IW_SUCCESS);
    EXPECT_EQ(cface->AddFace(*faces[3]), IW_ERR_GENERAL);        // another surface
    EXPECT_EQ(brep->CreateCFace(*faces[1], *faces[2]), nullptr); // already members
    // A member can't change its surface, or the composite would no longer lie on one.
    EXPECT_EQ(faces[1]->SetSurface(faces[3]->GetSurface()), IW_ERR_GENERAL);
    EXPECT_EQ(faces[2]->GetCFace(), cface);
    EXPECT_EQ(cface->GetSurface(), faces[0]->GetSurface());

    // Copies and storage keep the composite face.
    auto membersOf = [](const IwBrep& b)
    {
        IwTArray<IwCFace*> cfaces;
        b.GetCFaces(cfaces);
        IwTArray<IwFace*> members;
        // Gives 0 unless exactly one composite is listed, so a lost or doubled composite also
        // fails the comparisons.
        if (cfaces.GetSize() == 1)
            cfaces[0]->GetFaces(members);
        return members.GetSize();
    };
    std::unique_ptr<IwBrep> copy(brep->Copy(Context()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(membersOf(*copy), 3u);
    const std::vector<std::uint8_t> stored = IwWriteBrep(*brep);
    std::unique_ptr<IwBrep> read(IwReadBrep(Context(), stored.data(), stored.size()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(membersOf(*read), 3u);

    // Dissolving: a composite of fewer than two faces is no longer listed.
    EXPECT_EQ(cface->RemoveFace(*faces[0]), IW_SUCCESS);
    // The face is no longer a member, so a second removal is an error and not a silent success.
    EXPECT_EQ(cface->RemoveFace(*faces[0]), IW_ERR_GENERAL);
    EXPECT_EQ(membersOf(*brep), 2u);
    // Of three members only face 2 would be left, which dissolves the composite. The cface pointer
    // is not used after this.
    EXPECT_EQ(cface->RemoveFace(*faces[1]), IW_SUCCESS);
    IwTArray<IwCFace*> cfaces;
    brep->GetCFaces(cfaces);
    EXPECT_EQ(cfaces.GetSize(), 0u);
    EXPECT_EQ(faces[1]->GetCFace(), nullptr);
}
