// Attributes of a B-rep's elements survive a kernel operation: every element of
// the result carries what the attribute classes' MakeCopy and Copy give for the
// element it came from.

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwMerge.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwSurface.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
GeomObjectBase* FakeHistoryObject()
{
    static int object;
    return reinterpret_cast<GeomObjectBase*>(&object);
}

// Compares addresses through the common base type, since an ancestor arrives as IwAObject. A match
// also shows which type the ancestor really has, which the casts in the test rely on.
template <class T>
bool Holds(const IwTArray<T*>& items, const IwAObject* item)
{
    for (T* candidate : items)
    {
        if (candidate == item)
            return true;
    }
    return false;
}

// Prepares a box with a full set of attributes and a tool that pierces it, fresh for each test.
// The attributes must be in place before the operation, because results take theirs from the
// source elements as they stand then.
class KernelHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_box.reset(NewIwBrep(nullptr));
        IwPrimitiveCreation(m_box->GetInfiniteRegion()).CreateBox(10, 10, 10, IwAxis2Placement());
        m_box->GetFaces(m_boxFaces);
        m_box->GetEdges(m_boxEdges);
        InitializeAncestorFaces(m_box.get());
        InitializeAncestorEdges(m_box.get());
        InitializeSharedEdgeAttributes(m_box.get());
        // Each face gets values that tell it from its neighbours: its own id, its own state byte
        // from 0 to 5, and a reversed flag that is true for odd indices. Attributes copied from
        // the wrong face would therefore be noticed.
        for (std::size_t i = 0; i < m_boxFaces.GetSize(); ++i)
        {
            IwFace* face = m_boxFaces[i];
            SetQorPointer(face, FakeHistoryObject());
            SetUUID(face, QUuid::createUuid());
            SetFlag(face, FlagsAttribute::Hidden, true);
            SetReversedFlag(face, i % 2 == 1);
            std::vector<std::uint8_t> state{static_cast<std::uint8_t>(i)};
            SetObjectState(face->GetSurface(), state, false);
        }

        m_tool.reset(NewIwBrep(nullptr));
        // Equal radii make the cone a cylinder of radius 2. It stands at x = y = 5 and runs from z
        // = -5 to 15, so it passes right through the box from z = 0 to 10 and stays 3 away from
        // the sides.
        IwPrimitiveCreation(m_tool->GetInfiniteRegion())
            .CreateCone(20, 2, 2, 0, 360, IwAxis2Placement({5, 5, -5}, {1, 0, 0}, {0, 1, 0}));
        m_tool->GetFaces(m_toolFaces);
        // Only the tool's faces get an ancestor. Its edges get none, so edges in the result that
        // lack one are expected.
        InitializeAncestorFaces(m_tool.get());
    }

    // The arrays hold plain pointers into these two B-reps and are valid only while the B-reps
    // live.
    std::unique_ptr<IwBrep> m_box, m_tool;
    IwTArray<IwFace*> m_boxFaces, m_toolFaces;
    IwTArray<IwEdge*> m_boxEdges;
};
}

TEST_F(KernelHistory, EveryFaceOfABooleanCutNamesItsAncestorWithItsAttributes)
{
    IwBrep* raw = nullptr;
    // The operation must leave its inputs intact, as the source attributes are read from the box
    // again below.
    ASSERT_EQ(IwMerge(*GetIwContext(), m_box.get(), m_tool.get(), 0.001, 0.35).ManifoldBoolean(2, raw), IW_SUCCESS);
    std::unique_ptr<IwBrep> result(raw);
    ASSERT_TRUE(result->IsManifoldSolid());

    IwTArray<IwFace*> faces;
    result->GetFaces(faces);
    std::map<const IwAObject*, int> fromBox;
    int holeWalls = 0;
    for (IwFace* face : faces)
    {
        IwAObject* ancestor = GetAncestorAttribute(face);
        ASSERT_NE(ancestor, nullptr);
        if (Holds(m_toolFaces, ancestor))
        {
            ++holeWalls;
            continue;
        }
        // This must come before the cast: being in the list of box faces is what proves that the
        // ancestor is a face.
        ASSERT_TRUE(Holds(m_boxFaces, ancestor));
        // Counting by ancestor, not by result face, keeps the check right if one side of the box
        // ends up as several faces.
        ++fromBox[ancestor];
        auto* source = static_cast<IwFace*>(ancestor);

        // The copy belongs to no document object yet.
        EXPECT_NE(face->FindAttribute(QorPointerAttributeID), nullptr);
        EXPECT_EQ(GetQorPointer(face), nullptr);
        QUuid id, sourceId;
        EXPECT_TRUE(GetUUID(face, id));
        GetUUID(source, sourceId);
        EXPECT_EQ(id, sourceId);
        EXPECT_TRUE(GetFlag(face, FlagsAttribute::Hidden));
        bool reversed = false, sourceReversed = false;
        EXPECT_TRUE(GetReversedFlag(face, reversed));
        GetReversedFlag(source, sourceReversed);
        EXPECT_EQ(reversed, sourceReversed);
        // The surface shares its source surface's state record.
        const std::vector<std::uint8_t>* state = nullptr;
        const std::vector<std::uint8_t>* sourceState = nullptr;
        ASSERT_TRUE(GetObjectState(face->GetSurface(), state, nullptr));
        GetObjectState(source->GetSurface(), sourceState, nullptr);
        EXPECT_EQ(state, sourceState);
    }
    EXPECT_EQ(fromBox.size(), 6u); // every side of the box is still there, the pierced ones too
    // The number is left open because the cylinder's wall may be split into more than one face.
    EXPECT_GE(holeWalls, 1);

    // Untouched box edges are copies: each joined its source's shared-edge group.
    IwTArray<IwEdge*> edges;
    result->GetEdges(edges);
    int copiedEdges = 0;
    for (IwEdge* edge : edges)
    {
        IwAObject* ancestor = GetAncestorAttribute(edge);
        // Edges cut by the operation, such as the rims of the hole, have no ancestor and are
        // passed over.
        if (!ancestor)
            continue;
        ASSERT_TRUE(Holds(m_boxEdges, ancestor));
        ++copiedEdges;
        const IwTArray<IwEdge*>* group = GetSharedEdgeAttribute(edge);
        ASSERT_NE(group, nullptr);
        // The same address means the copy joined the group that SetUp made, not a new group with
        // equal contents.
        EXPECT_EQ(group, GetSharedEdgeAttribute(static_cast<IwEdge*>(ancestor)));
        EXPECT_TRUE(group->Contains(edge));
    }
    // The hole stays clear of all twelve box edges, so each must come through as a copy.
    EXPECT_EQ(copiedEdges, 12);

    // Destroying the result must take its edges out of the groups. Otherwise the box edges would
    // keep listing edges that no longer exist.
    result.reset();
    for (IwEdge* edge : m_boxEdges)
        EXPECT_TRUE(GetSharedEdgeAttribute(edge)->IsEmpty());
}
