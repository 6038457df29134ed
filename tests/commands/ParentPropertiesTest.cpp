// A created object takes the properties of the earliest-selected input it came from, found through the
// source ids its faces or its segments' stored state carry; a B-rep also follows its parent's visibility.

#include "CommandsFixture.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBSplineCurve.h"

namespace
{
class ParentPropertiesTest : public CommandsTest
{
protected:
    CRefPtr<Curve> Input(const wchar_t* name, double y)
    {
        CRefPtr<Curve> curve(CreateLineCurve({0, y, 0}, {1, y, 0}));
        curve->SetName(name);
        m_Database->AddObject(curve);
        info.curves.emplace(curve->GetId(), curve.Get());
        return curve;
    }
    // A copy of the input's kernel curve carrying the input's stored state, as an operation's result does.
    static IwBSplineCurve* PieceOf(const Curve* input)
    {
        auto* piece = static_cast<IwBSplineCurve*>(input->GetSegment(0)->GetCurve()->Copy(*GetIwContext()));
        std::vector<std::uint8_t> state;
        EXPECT_TRUE(ObjectService::SerializeVersionedObjectState(input, state));
        SetObjectState(piece, state, true);
        return piece;
    }

    InputPropertyInfo info;
};

TEST_F(ParentPropertiesTest, ACurveTakesThePropertiesOfTheEarliestSelectedInputAmongItsPieces)
{
    const CRefPtr<Curve> first = Input(L"first", 0);
    const CRefPtr<Curve> second = Input(L"second", 1);
    first->SetSelected(true);
    second->SetSelected(true);
    ASSERT_LT(first->GetSelectionOrder(), second->GetSelectionOrder());

    // Its first piece came from the later-selected input, whose state the new curve took at creation.
    IwBSplineCurve* pieces[] = {PieceOf(second), PieceOf(first)};
    CRefPtr<Curve> result(Curve::Create(pieces, 2, {}));
    ASSERT_TRUE(result);
    EXPECT_EQ(L"second", result->GetName());
    AssignParentPropertiesFromFirstSelectedInput(result, info);
    EXPECT_EQ(L"first", result->GetName());

    // A curve none of whose pieces came from an input keeps its own properties.
    CRefPtr<Curve> unrelated(CreateLineCurve({0, 5, 0}, {1, 5, 0}));
    unrelated->SetName(L"own");
    AssignParentPropertiesFromFirstSelectedInput(unrelated, info);
    EXPECT_EQ(L"own", unrelated->GetName());
}

TEST_F(ParentPropertiesTest, ABRepFollowsItsParentsNameAndFaceVisibility)
{
    CRefPtr<BRep> parent(CreateBox({}, 1, 1, 1));
    parent->SetName(L"parent");
    m_Database->AddObject(parent);
    for (const CRefPtr<Face>& face : parent->GetFaces())
        info.faces.emplace(face->GetId(), face.Get());

    CRefPtr<BRep> result(CreateBox({}, 2, 2, 2));
    result->GetFaces()[0]->sourceFaceId = parent->GetFaces()[3]->GetId();
    result->GetFaces()[1]->SetFlagBits(ObjectFlags::Hidden, true);

    // Shown by its edges only: the result's faces are hidden too.
    for (const CRefPtr<Face>& face : parent->GetFaces())
        face->SetFlagBits(ObjectFlags::Hidden, true);
    ASSERT_EQ(2, parent->GetWireframeType());
    AssignParentPropertiesFromFirstSelectedInput(result, info);
    EXPECT_EQ(L"parent", result->GetName());
    for (const CRefPtr<Face>& face : result->GetFaces())
        EXPECT_TRUE(face->IsHidden());

    // Every face shown: so are the result's.
    for (const CRefPtr<Face>& face : parent->GetFaces())
        face->SetFlagBits(ObjectFlags::Hidden, false);
    AssignParentPropertiesFromFirstSelectedInput(result, info);
    for (const CRefPtr<Face>& face : result->GetFaces())
        EXPECT_FALSE(face->IsHidden());

    // Partly hidden: the result's faces stay as they are.
    parent->GetFaces()[0]->SetFlagBits(ObjectFlags::Hidden, true);
    result->GetFaces()[2]->SetFlagBits(ObjectFlags::Hidden, true);
    AssignParentPropertiesFromFirstSelectedInput(result, info);
    EXPECT_TRUE(result->GetFaces()[2]->IsHidden());
    EXPECT_FALSE(result->GetFaces()[1]->IsHidden());

    // A face of a B-rep is no object of its own here.
    result->GetFaces()[2]->SetName(L"face");
    AssignParentPropertiesFromFirstSelectedInput(result->GetFaces()[2], info);
    EXPECT_EQ(L"face", result->GetFaces()[2]->GetName());
}
} // namespace
