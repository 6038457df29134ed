/*
 * Pins down how attributes on kernel objects behave when they are set, queried, copied, removed
 * and written to bytes. Most tests put attributes on a line or a unit box through the helper
 * functions, then copy, destroy or store the object and look at what remains. Three outcomes must
 * be kept apart: a payload that is copied, a record that several objects share, and a pointer that
 * is dropped because it means nothing on the copy.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Gives a non-null address that is the same on each call. There is no real object behind it, so it
// may be stored and compared but not dereferenced.
GeomObjectBase* FakeDocumentObject()
{
    static int object;
    return reinterpret_cast<GeomObjectBase*>(&object);
}

// The box is created in the infinite region of an empty B-rep, and the caller owns the whole
// B-rep. Faces and edges taken from it are plain pointers that die with it.
std::unique_ptr<IwBrep> Box()
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateBox(1, 1, 1, IwAxis2Placement());
    return brep;
}

std::unique_ptr<IwBSplineCurve> Line()
{
    return std::unique_ptr<IwBSplineCurve>(NewLine({0, 0, 0}, {1, 0, 0}, 3));
}
}

// Every kind of attribute goes onto the source first, because CarryAttributesTo is one step that
// hands over what is there at that moment.
TEST(KernelAttributes, MakeCopyCarriesPayloadsOrNull)
{
    auto source = Line();
    auto target = Line();
    SetQorPointer(source.get(), FakeDocumentObject());
    InitializeAncestorAttribute(source.get());
    const QUuid id = QUuid::createUuid();
    SetUUID(source.get(), id);
    SetFlag(source.get(), FlagsAttribute::Hidden | FlagsAttribute::Locked, true);
    std::vector<std::uint8_t> bytes{1, 2, 3};
    SetObjectState(source.get(), bytes, true);
    // SetObjectState takes the contents out of the caller's vector, so a caller that still needs
    // the bytes must keep its own copy.
    EXPECT_TRUE(bytes.empty());
    source->AddAttribute(new BoolAttribute(*GetIwContext(), BoolAttributeID, true));
    source->AddAttribute(new TrimmedCurveOfEdgeAttribute(*GetIwContext(), source.get()));

    source->CarryAttributesTo(*target);

    // A copy belongs to no document object and no edge; everything else keeps its payload.
    EXPECT_NE(target->FindAttribute(QorPointerAttributeID), nullptr);
    EXPECT_EQ(GetQorPointer(target.get()), nullptr);
    // The attribute is carried over, but its curve pointer is null. Finding the attribute is
    // therefore no proof that it points to a curve.
    EXPECT_EQ(static_cast<TrimmedCurveOfEdgeAttribute*>(target->FindAttribute(TrimmedCurveOfEdgeAttributeID))->m_curve,
              nullptr);
    // Initializing makes an object its own ancestor. The copy keeps that pointer unchanged, and so
    // it names the source it came from.
    EXPECT_EQ(GetAncestorAttribute(target.get()), source.get());
    QUuid copied;
    EXPECT_TRUE(GetUUID(target.get(), copied));
    EXPECT_EQ(copied, id);
    EXPECT_TRUE(GetFlag(target.get(), FlagsAttribute::Locked));
    EXPECT_FALSE(GetFlag(target.get(), FlagsAttribute::Selected));
    const std::vector<std::uint8_t>* sourceState = nullptr;
    const std::vector<std::uint8_t>* targetState = nullptr;
    bool topLevel = false;
    ASSERT_TRUE(GetObjectState(source.get(), sourceState, nullptr));
    ASSERT_TRUE(GetObjectState(target.get(), targetState, &topLevel));
    // This compares addresses, not bytes: equal contents in two separate records would fail here.
    EXPECT_EQ(sourceState, targetState); // one shared record
    EXPECT_TRUE(topLevel);
    EXPECT_TRUE(static_cast<BoolAttribute*>(target->FindAttribute(BoolAttributeID))->m_value);

    // The flag is changed through the source and read through the copy. The copy sees false
    // because the top-level flag is part of the shared record.
    SetObjectStateFromTopLevelObjectFlag(source.get(), false);
    GetObjectState(target.get(), targetState, &topLevel);
    EXPECT_FALSE(topLevel);
}

// Callers may pass null without checking first. Queries answer null or false; the calls without an
// expectation pass by returning.
TEST(KernelAttributes, NullObjectsAreAccepted)
{
    SetQorPointer(nullptr, FakeDocumentObject());
    EXPECT_EQ(GetQorPointer(nullptr), nullptr);
    EXPECT_EQ(GetTrimmedCurveOfEdge(nullptr), nullptr);
    std::vector<std::uint8_t> bytes{1};
    SetObjectState(nullptr, bytes, true);
    const std::vector<std::uint8_t>* state = nullptr;
    EXPECT_FALSE(GetObjectState(nullptr, state, nullptr));
    SetReversedFlag(nullptr, true);
    RemoveAttribute(nullptr, UUIDAttributeID);
    RemoveAttributeFromFaces(nullptr, UUIDAttributeID);
    RemoveAllAttributes(nullptr);
}

// Shared edges are tracked by one list that the original edge and its copies all refer to. Copying
// a B-rep adds the new edges, and destroying a copy takes its edges out again.
TEST(KernelAttributes, SharedEdgeListFollowsCopiesAndTheirDestruction)
{
    auto box = Box();
    InitializeSharedEdgeAttributes(box.get());
    IwTArray<IwEdge*> edges;
    box->GetEdges(edges);
    IwEdge* edge = edges[0];
    ASSERT_NE(GetSharedEdgeAttribute(edge), nullptr);
    EXPECT_TRUE(GetSharedEdgeAttribute(edge)->IsEmpty());

    std::unique_ptr<IwBrep> first(NewIwBrep(box.get()));
    std::unique_ptr<IwBrep> second(NewIwBrep(box.get()));
    IwTArray<IwEdge*> firstEdges, secondEdges;
    first->GetEdges(firstEdges);
    second->GetEdges(secondEdges);

    // One attribute on three edges, listing the two copies.
    const IwTArray<IwEdge*>* list = GetSharedEdgeAttribute(edge);
    EXPECT_EQ(GetSharedEdgeAttribute(firstEdges[0]), list);
    EXPECT_EQ(GetSharedEdgeAttribute(secondEdges[0]), list);
    // The original edge is not in its own list, and the copies appear in the order they were made.
    // The index 0 comparisons also rely on a copied B-rep returning its edges in the source's
    // order.
    EXPECT_EQ(*list, (IwTArray<IwEdge*>{firstEdges[0], secondEdges[0]}));

    first.reset();
    EXPECT_EQ(*list, (IwTArray<IwEdge*>{secondEdges[0]}));
    // Removal detaches the box's edges only. The second copy still refers to the list, so the list
    // must live on until its last user is gone.
    RemoveSharedEdgeAttributes(box.get());
    EXPECT_EQ(GetSharedEdgeAttribute(edge), nullptr);
    EXPECT_EQ(GetSharedEdgeAttribute(secondEdges[0]), list);
}

// Setting a state again must give the source a new record instead of rewriting the old one,
// because a copy may still be using the old one.
TEST(KernelAttributes, SecondObjectStateReplacesTheFirstButNotInCopies)
{
    auto source = Line();
    auto earlier = Line();
    std::vector<std::uint8_t> first{1, 1};
    std::vector<std::uint8_t> second{2, 2, 2};
    SetObjectState(source.get(), first, false);
    CopyObjectState(source.get(), earlier.get());
    // From here the source holds {2, 2, 2}, while the earlier copy must stay at {1, 1}.
    SetObjectState(source.get(), second, false);

    const std::vector<std::uint8_t>* state = nullptr;
    ASSERT_TRUE(GetObjectState(source.get(), state, nullptr));
    EXPECT_EQ(*state, (std::vector<std::uint8_t>{2, 2, 2}));
    ASSERT_TRUE(GetObjectState(earlier.get(), state, nullptr));
    EXPECT_EQ(*state, (std::vector<std::uint8_t>{1, 1}));

    RemoveObjectState(source.get());
    // Copying from an object without a state clears the target's state; it does not leave the {1,
    // 1} in place.
    CopyObjectState(source.get(), earlier.get());
    EXPECT_FALSE(GetObjectState(earlier.get(), state, nullptr));
}

TEST(KernelAttributes, RemoveAllButColourKeepsOnlyTheColour)
{
    auto curve = Line();
    curve->AddAttribute(new IwAttribute(*GetIwContext(), ColorAttributeID));
    SetQorPointer(curve.get(), FakeDocumentObject());
    SetFlag(curve.get(), FlagsAttribute::Selected, true);
    RemoveAllAttributesExceptColor(curve.get());
    IwTArray<IwAttribute*> left;
    curve->GetAttributes(left);
    ASSERT_EQ(left.GetSize(), 1u);
    EXPECT_EQ(left[0]->GetAttributeID(), ColorAttributeID);
    RemoveAllAttributes(curve.get());
    // Emptying the array first means that whatever it holds afterwards can only come from the
    // second GetAttributes call.
    left.RemoveAll();
    curve->GetAttributes(left);
    EXPECT_TRUE(left.IsEmpty());
}

// A mask with several bits asks whether at least one of them is set, not whether all are. Hidden
// alone satisfies Selected | Hidden, and a curve that was given no flags answers false.
TEST(KernelAttributes, FlagsAnswerForAnyBit)
{
    auto curve = Line();
    EXPECT_FALSE(GetFlag(curve.get(), FlagsAttribute::Selected | FlagsAttribute::Hidden));
    SetFlag(curve.get(), FlagsAttribute::Hidden, true);
    EXPECT_TRUE(GetFlag(curve.get(), FlagsAttribute::Selected | FlagsAttribute::Hidden));
    SetFlag(curve.get(), FlagsAttribute::Hidden, false);
    EXPECT_FALSE(GetFlag(curve.get(), FlagsAttribute::Selected | FlagsAttribute::Hidden));
}

// The lookup has two stages: the edge's own curve answers while that curve names the edge as its
// owner, and otherwise the curve stored in the attribute does.
TEST(KernelAttributes, TrimmedCurveOfEdgePrefersTheEdgesOwnCurve)
{
    auto box = Box();
    IwTArray<IwEdge*> edges;
    box->GetEdges(edges);
    IwEdge* edge = edges[0];
    EXPECT_EQ(GetTrimmedCurveOfEdge(edge), edge->GetCurve());

    auto other = Line();
    // The attribute refers to the curve and sets its owner link, but the unique_ptr still controls
    // its lifetime. The attribute is removed below before that curve is destroyed.
    SetTrimmedCurveOfEdge(edges[1], other.get());
    EXPECT_EQ(other->GetOwner(), edges[1]);
    // The edge's own curve now has another owner, so the attribute's curve answers.
    edges[1]->GetCurve()->SetOwner(nullptr);
    EXPECT_EQ(GetTrimmedCurveOfEdge(edges[1]), other.get());
    RemoveAttribute(edges[1], TrimmedCurveOfEdgeAttributeID);
    // Both stages now fail: the edge's own curve has no owner and the attribute is gone.
    EXPECT_EQ(GetTrimmedCurveOfEdge(edges[1]), nullptr);
}

TEST(KernelAttributes, ReversedFlagsAndBulkRemoval)
{
    auto box = Box();
    IwTArray<IwFace*> faces;
    box->GetFaces(faces);
    bool reversed = false;
    // The return value says whether a flag is recorded, and the out parameter carries its value.
    // "Not recorded" is thus distinct from "recorded as false".
    EXPECT_FALSE(GetReversedFlag(faces[0], reversed));
    SetReversedFlag(faces[0], true);
    ASSERT_TRUE(GetReversedFlag(faces[0], reversed));
    EXPECT_TRUE(reversed);
    RemoveReversedFlags(box.get());
    EXPECT_FALSE(GetReversedFlag(faces[0], reversed));

    InitializeAncestorSurfaces(box.get());
    InitializeAncestorCurves(box.get());
    // A freshly initialized surface names itself, so the null results further down show that the
    // bulk removal reached the geometry and not just the faces.
    EXPECT_EQ(GetAncestorAttribute(faces[0]->GetSurface()), faces[0]->GetSurface());
    RemoveAttributeFromSurfaces(box.get(), AncestorAttributeID);
    RemoveAttributeFromCurves(box.get(), AncestorAttributeID);
    IwTArray<IwEdge*> edges;
    box->GetEdges(edges);
    EXPECT_EQ(GetAncestorAttribute(faces[0]->GetSurface()), nullptr);
    EXPECT_EQ(GetAncestorAttribute(edges[0]->GetCurve()), nullptr);
}

// Writing and reading back keeps attributes that are plain data and drops those that hold
// addresses, which would mean nothing in the B-rep that is read.
TEST(KernelAttributes, StoredBrepKeepsIdsFlagsStatesAndOrientationButNoPointers)
{
    auto box = Box();
    IwTArray<IwFace*> faces;
    box->GetFaces(faces);
    const QUuid id = QUuid::createUuid();
    SetUUID(faces[2], id);
    SetFlag(faces[2], FlagsAttribute::Locked, true);
    SetReversedFlag(faces[2], true);
    SetQorPointer(faces[2], FakeDocumentObject());
    InitializeAncestorAttribute(faces[2]);
    std::vector<std::uint8_t> state{9, 8, 7};
    // The state goes on the surface, not on the face, so the round trip must cover attributes of
    // the geometry as well.
    SetObjectState(faces[2]->GetSurface(), state, true);

    const std::vector<std::uint8_t> bytes = IwWriteBrep(*box);
    std::unique_ptr<IwBrep> back(IwReadBrep(*GetIwContext(), bytes.data(), bytes.size()));
    ASSERT_NE(back, nullptr);
    IwTArray<IwFace*> backFaces;
    back->GetFaces(backFaces);
    // Index 2 finds the same face only because storing keeps the face order.
    IwFace* face = backFaces[2];
    QUuid backId;
    EXPECT_TRUE(GetUUID(face, backId));
    EXPECT_EQ(backId, id);
    EXPECT_TRUE(GetFlag(face, FlagsAttribute::Locked));
    bool reversed = false;
    EXPECT_TRUE(GetReversedFlag(face, reversed));
    EXPECT_TRUE(reversed);
    const std::vector<std::uint8_t>* backState = nullptr;
    bool topLevel = false;
    ASSERT_TRUE(GetObjectState(face->GetSurface(), backState, &topLevel));
    EXPECT_EQ(*backState, (std::vector<std::uint8_t>{9, 8, 7}));
    EXPECT_TRUE(topLevel);
    // Unlike a copy in memory, which keeps this attribute with a null pointer, a stored B-rep has
    // no such attribute at all.
    EXPECT_EQ(face->FindAttribute(QorPointerAttributeID), nullptr);
    EXPECT_EQ(GetAncestorAttribute(face), nullptr);
}
