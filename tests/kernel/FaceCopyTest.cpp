/*
 * Copies chosen faces of a box into a new brep and checks that shared edges, ids and solidity
 * survive, then looks up the counterparts of faces and edges in a copy. Selections are pointers
 * into the source box, so the box has to outlive their use, while the copies are owned separately.
 * The lookup depends on source and copy having the same structure, which is why a full copy
 * succeeds and a partial one fails.
 */
#include "BrepTestShapes.h"

#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelAttributes.h"

#include <gtest/gtest.h>

#include <QUuid>

TEST(FaceCopy, AdjacentFacesShareTheirEdgeAndKeepTheirIds)
{
    auto box = BoxAt(0, 0, 0);
    const IwTArray<IwFace*> faces = FacesOf(*box);
    // Faces 0 (x min) and 2 (y min) meet along the edge at x = y = 0.
    const QUuid id0 = QUuid::createUuid(), id2 = QUuid::createUuid();
    SetUUID(faces[0], id0);
    SetUUID(faces[2], id2);
    std::unique_ptr<IwBrep> copy(
        CopyFaces(box.get(), std::vector<IwFace*>{faces[0], faces[2], faces[0], nullptr}));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(FacesOf(*copy).GetSize(), 2u);
    IwTArray<IwEdge*> edges;
    copy->GetEdges(edges);
    // Two faces with four edges apiece make eight, less one for the shared edge. That one has a
    // face on both sides; the other six are open borders.
    EXPECT_EQ(edges.GetSize(), 7u);
    std::size_t manifold = 0;
    for (IwEdge* edge : edges)
        manifold += edge->IsManifold() ? 1 : 0;
    EXPECT_EQ(manifold, 1u);
    EXPECT_EQ(CountLamina(*copy), 6u);
    std::vector<QUuid> ids;
    for (IwFace* face : FacesOf(*copy))
    {
        QUuid id;
        EXPECT_TRUE(GetUUID(face, id));
        ids.push_back(id);
    }
    // The order of the faces in the copy is left open, so both orders of the ids pass.
    EXPECT_TRUE((ids == std::vector<QUuid>{id0, id2}) || (ids == std::vector<QUuid>{id2, id0}));
    EXPECT_EQ(copy->CheckTopology(), IW_SUCCESS);
}

TEST(FaceCopy, AllFacesOfABoxGiveASolidAndForeignFacesAreIgnored)
{
    auto box = BoxAt(0, 0, 0);
    auto other = BoxAt(20, 0, 0);
    std::vector<IwFace*> chosen;
    for (IwFace* face : FacesOf(*box))
        chosen.push_back(face);
    // Seven faces are passed in and six come out, because this one belongs to another brep.
    chosen.push_back(FacesOf(*other)[0]);
    std::unique_ptr<IwBrep> copy(CopyFaces(box.get(), chosen));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(FacesOf(*copy).GetSize(), 6u);
    EXPECT_TRUE(copy->IsManifoldSolid());
    EXPECT_EQ(copy->CheckTopology(), IW_SUCCESS);

    std::unique_ptr<IwBrep> empty(CopyFaces(box.get(), std::vector<IwFace*>{}));
    // An empty selection gives a brep without faces, not null.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(FacesOf(*empty).GetSize(), 0u);
}

TEST(FaceCopy, MatchingElementsOfAFullCopyGoByPosition)
{
    auto box = BoxAt(0, 0, 0);
    std::unique_ptr<IwBrep> full(NewIwBrep(box.get()));
    const IwTArray<IwFace*> faces = FacesOf(*box);
    std::vector<IwFace*> out;
    EXPECT_TRUE(GetMatchingFacesInCopiedBrep(box.get(), full.get(), {faces[4], faces[1]}, out));
    ASSERT_EQ(out.size(), 2u);
    // The results follow the order of the request, 4 then 1, and not the order in the brep.
    EXPECT_EQ(out[0], FacesOf(*full)[4]);
    EXPECT_EQ(out[1], FacesOf(*full)[1]);

    IwTArray<IwEdge*> edges;
    box->GetEdges(edges);
    std::vector<IwEdge*> edgesOut;
    EXPECT_TRUE(GetMatchingEdgesInCopiedBrep(box.get(), full.get(), {edges[7]}, edgesOut));
    ASSERT_EQ(edgesOut.size(), 1u);

    // A copy that lost a face does not match.
    std::unique_ptr<IwBrep> partial(CopyFaces(box.get(), std::vector<IwFace*>{faces[0], faces[1]}));
    out.clear();
    // Face 0 itself was copied, yet the lookup is refused because the copy has two faces against
    // the box's six.
    EXPECT_FALSE(GetMatchingFacesInCopiedBrep(box.get(), partial.get(), {faces[0]}, out));
}
