#include "ScriptCalls.h"
#include "TestObjects.h"

#include "objects/PointObject.h"
#include "script/BoundingBoxOM.h"
#include "script/List.h"
#include "script/PointOM.h"

#include <gtest/gtest.h>

namespace
{
void Put(GeomObjectBase* object, const wchar_t* name, QorVariant value)
{
    EXPECT_TRUE(object->PutProperty(name, value)) << name;
}

TEST(ObjectScriptTest, NameSameOrEmptyChangesNothing)
{
    ServiceCounter counter;
    CRefPtr<PointObject> point = CreatePointObject({1, 2, 3});
    point->SetObjectDatabaseState(ObjectDatabaseState_InDatabase);
    point->SetFlagBits(ObjectFlags::Selected, true);

    Put(point, L"name", L"");
    EXPECT_EQ(counter.revisions, 0);
    Put(point, L"Name", L"base");
    EXPECT_EQ(Get(point, L"name").GetText(), L"base");
    EXPECT_EQ(counter.revisions, 1);
    EXPECT_EQ(counter.selectionChanges, 1);
    Put(point, L"name", L"base");
    EXPECT_EQ(counter.revisions, 1);
    Put(point, L"name", L"");
    EXPECT_EQ(point->GetName(), L"");
    EXPECT_EQ(counter.revisions, 2);
}

TEST(ObjectScriptTest, StyleIndexOnBRepReachesEverySubObjectWithOneRevision)
{
    ServiceCounter counter;
    CRefPtr<BRep> brep = MakeTestBox();
    brep->SetObjectDatabaseState(ObjectDatabaseState_InDatabase);
    Put(brep, L"styleIndex", 2);
    EXPECT_EQ(counter.revisions, 1);
    for (const CRefPtr<Face>& face : brep->GetFaces())
        EXPECT_EQ(Get(face.Get(), L"styleIndex").ToInt32(), 2);
    for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
        EXPECT_EQ(Get(edge.Get(), L"styleIndex").ToInt32(), 2);
    Put(brep, L"styleIndex", 2);
    EXPECT_EQ(counter.revisions, 1);
}

TEST(ObjectScriptTest, KindTestsAndParents)
{
    CRefPtr<Curve> curve = MakeTestCurve(1);
    GeomObjectBase* segment = curve->GetSegment(0);
    EXPECT_FALSE(Get(segment, L"isTopLevelObject").ToBool());
    EXPECT_TRUE(Get(segment, L"isCurveSegment").ToBool());
    EXPECT_FALSE(Get(segment, L"isEdgeCurveSegment").ToBool());
    EXPECT_TRUE(Get(curve, L"isStandaloneCurve").ToBool());
    EXPECT_EQ(Call(segment, L"getTopLevelParent").ToObject(), static_cast<QorScriptable*>(curve.Get()));
    EXPECT_EQ(Call(curve, L"getTopLevelParent").ToObject(), static_cast<QorScriptable*>(curve.Get()));
    EXPECT_EQ(Call(curve, L"getParentBRep").ToObject(), nullptr);

    CRefPtr<BRep> box = MakeTestBox();
    EXPECT_TRUE(Get(EdgeOf(box, 0), L"isEdgeCurve").ToBool());
    EXPECT_TRUE(Get(EdgeOf(box, 0), L"isJoinedEdgeCurve").ToBool());
    EXPECT_FALSE(Get(box, L"isOpenBRep").ToBool());
    CRefPtr<BRep> brep = MakeTestSquare();
    EXPECT_TRUE(Get(EdgeOf(brep, 0), L"isLaminaEdgeCurve").ToBool());
    EXPECT_FALSE(Get(EdgeOf(brep, 0), L"isJoinedEdgeCurve").ToBool());
    EXPECT_TRUE(Get(brep, L"isOpenBRep").ToBool());
    EXPECT_TRUE(Get(brep, L"isSingleFaceBRep").ToBool());
    EXPECT_EQ(Get(brep, L"type").ToInt32(), GeomObject_BRep);
    EXPECT_EQ(Get(brep, L"id").GetText(), brep->GetId().toString().toStdWString());

    // A script list of the sub-objects: an object list once the database's lists are loaded.
    QorVariant list = Call(brep, L"getSubObjects");
    QorScriptable* items = list.ToObject();
    ASSERT_NE(items, nullptr);
    QorVariant length;
    ASSERT_TRUE(items->GetProperty(L"length", length));
    ASSERT_EQ(length.ToInt32(), 9);
    // Each edge curve with its segment, then the face.
    const auto item = [&](int index)
    {
        QorVariant value;
        EXPECT_TRUE(items->GetIndexedProperty(index, value));
        return value.ToObject();
    };
    EXPECT_EQ(item(0), static_cast<QorScriptable*>(EdgeOf(brep, 0)));
    EXPECT_EQ(item(1), static_cast<QorScriptable*>(EdgeOf(brep, 0)->GetSegment(0)));
    EXPECT_EQ(item(8), static_cast<QorScriptable*>(FaceOf(brep, 0)));
}

TEST(ObjectScriptTest, MethodErrorsAndIgnoredArguments)
{
    ServiceCounter counter;
    CRefPtr<GeomObjectBase> base = new GeomObjectBase(GeomObject_MeshObject, QUuid());
    EXPECT_EQ(Call(base, L"setHitTest").GetText(), L"Required function argument 1 (boolean) missing.");
    EXPECT_EQ(Call(base, L"copyPropertiesFrom").GetText(), L"Required function argument 1 (object) missing.");
    EXPECT_EQ(Call(base, L"getBoundingBox").GetText(), L"Operation failed");
    EXPECT_TRUE(Call(base, L"clone").IsObject());
    EXPECT_EQ(Call(base, L"clone").ToObject(), nullptr);

    // A script object that is no document object is ignored.
    CRefPtr<QorList> list = CreateList();
    EXPECT_TRUE(Call(base, L"copyPropertiesFrom", {QorVariant(static_cast<QorScriptable*>(list.Get()))})
                    .IsUndefined());

    Call(base, L"setHitTest", {false});
    EXPECT_TRUE(base->HasFlag(ObjectFlags::NotHitTestable));
    EXPECT_EQ(counter.hitTestInvalidations, 1);
}

TEST(ObjectScriptTest, PointBoxesAndPointProperty)
{
    CRefPtr<PointObject> point = CreatePointObject({1, 2, 3});
    for (bool accurate : {false, true})
    {
        QorVariant box = Call(point, L"getBoundingBox", {accurate});
        auto* boxObject = dynamic_cast<QorBoundingBox*>(box.ToObject());
        ASSERT_NE(boxObject, nullptr);
        ASSERT_TRUE(boxObject->GetBox().valid);
        EXPECT_EQ(boxObject->GetBox().min.y, 2.0);
        EXPECT_EQ(boxObject->GetBox().max.y, 2.0);
    }
    const QorVariant ptValue = Get(point, L"pt");
    auto* pt = dynamic_cast<QorPoint*>(ptValue.ToObject());
    ASSERT_NE(pt, nullptr);
    EXPECT_EQ(pt->Point3D().z, 3.0);

    // The script box object reads document objects too.
    CRefPtr<QorBoundingBox> box = CreateBoundingBox(BoundingBox());
    QorVariant result;
    QorVariant arg(static_cast<QorScriptable*>(point.Get()));
    ASSERT_TRUE(box->CallMethod(L"addObject", 1, &arg, result));
    EXPECT_FALSE(result.IsException());
    EXPECT_TRUE(box->GetBox().valid);
}
} // namespace
