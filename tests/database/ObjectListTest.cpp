#include "database/ObjectList.h"

#include "../objects/TestObjects.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwBrep.h"
#include "runtime/BoundingBox.h"
#include "script/BoundingBoxOM.h"
#include "script/Engine.h"
#include "script/EngineStrings.h"
#include "script/QorObjClass.h"
#include "script/ValueConversion.h"
#include "script/Variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
QorVariant Call(ObjectList& list, const wchar_t* name, std::vector<QorVariant> args = {})
{
    QorVariant result;
    EXPECT_TRUE(list.CallMethod(name, args.size(), args.data(), result)) << name;
    return result;
}

int32_t Get(ObjectList& list, const wchar_t* name)
{
    QorVariant result;
    EXPECT_TRUE(list.GetProperty(name, result)) << name;
    return result.ToInt32();
}

QorVariant Obj(GeomObjectBase* object)
{
    return QorVariant(static_cast<QorScriptable*>(object));
}

// A solid box, an open surface of two faces, a one-face surface, a face of the box and an edge of the box.
class ObjectListFixture : public ::testing::Test
{
protected:
    ObjectListFixture()
    {
        EnsureTestCoreApplication();
        box = CreateBox({}, 1, 2, 3);
        strip = CreateBRep(CreateIwBrepFromSurface(NewPlane({}, 2, 1, IwExtent2d{{0, 1}, {0, 1}}), 0,
                                                   std::vector<double>{0.5}),
                           nullptr);
        sheet = CreatePlane({}, 1, 1);
        auto* boxBRep = static_cast<BRep*>(box.Get());
        face = boxBRep->GetFaces().front().Get();
        edge = boxBRep->GetEdgeCurves().front().Get();
        list = CreateObjectList();
        for (GeomObjectBase* object : {box.Get(), strip.Get(), sheet.Get(), face, edge})
            list->Add(object);
    }

    CRefPtr<GeomObjectBase> box;
    CRefPtr<GeomObjectBase> strip;
    CRefPtr<GeomObjectBase> sheet;
    GeomObjectBase* face = nullptr;
    GeomObjectBase* edge = nullptr;
    CRefPtr<ObjectList> list;
};
} // namespace

TEST_F(ObjectListFixture, TypedCountsAndGetters)
{
    ASSERT_TRUE(IsSolidBRep(box));
    ASSERT_EQ(2u, static_cast<BRep*>(strip.Get())->GetFaces().size());
    const std::vector<std::pair<const wchar_t*, int32_t>> counts = {{L"length", 5},
                                                                    {L"numBReps", 3},
                                                                    {L"numSolids", 1},
                                                                    {L"numOpenBReps", 2},
                                                                    {L"numSingleFaceBReps", 1},
                                                                    {L"numFaces", 2},
                                                                    {L"numFacesFromMultiFaceBReps", 1},
                                                                    {L"numEdges", 1},
                                                                    {L"numCurves", 1},
                                                                    {L"numStandaloneCurves", 0},
                                                                    {L"numTopLevelObjects", 3},
                                                                    {L"numPoints", 0},
                                                                    {L"numAnnotations", 0},
                                                                    {L"NUMLEADERS", 0}};
    for (const auto& [name, count] : counts)
        EXPECT_EQ(count, Get(*list, name)) << name;

    CRefPtr<ObjectList> faces(CastToObjectList(Call(*list, L"getFaces").ToObject()));
    ASSERT_TRUE(faces);
    ASSERT_EQ(2u, faces->GetItems().size());
    EXPECT_EQ(GetBRepFace(sheet), faces->GetItems()[0].Get()) << "a single-face surface counts as its face";
    EXPECT_EQ(face, faces->GetItems()[1].Get());

    std::vector<Face*> nativeFaces;
    EXPECT_TRUE(list->GetFaces(nativeFaces, false));
    EXPECT_EQ(1u, nativeFaces.size()) << "natively, single-face B-reps count only when asked";
    std::vector<BRep*> solids;
    EXPECT_TRUE(list->GetSolids(solids));
    EXPECT_EQ(box.Get(), solids.front());
    std::vector<GeomObjectBase*> points;
    EXPECT_FALSE(list->GetPoints(points));

    list->Add(nullptr);
    EXPECT_EQ(6, Get(*list, L"length")) << "null entries count in the length only";
    EXPECT_EQ(3, Get(*list, L"numTopLevelObjects"));
}

TEST_F(ObjectListFixture, RemovingAndIndexing)
{
    Call(*list, L"addObject", {Obj(box)});
    Call(*list, L"removeObject", {Obj(box)});
    EXPECT_EQ(4, Get(*list, L"length")) << "both occurrences go";
    Call(*list, L"removeObject", {Obj(box)});
    EXPECT_EQ(4, Get(*list, L"length"));

    EXPECT_EQ(L"Invalid index: 5   length = 4", Call(*list, L"removeObjectAt", {QorVariant(5)}).GetText());
    EXPECT_EQ(L"Required function argument 1 (integer) missing.", Call(*list, L"removeObjectAt").GetText());
    EXPECT_EQ(L"Invalid function argument 1", Call(*list, L"addObject", {QorVariant(3)}).GetText());
    EXPECT_EQ(L"Required function argument 1 (object) missing.", Call(*list, L"addObject").GetText());

    Call(*list, L"removeObjectAt", {QorVariant(0)});
    QorVariant item;
    ASSERT_TRUE(list->GetIndexedProperty(0, item));
    EXPECT_EQ(sheet.Get(), item.ToObject());
    QorVariant notAnObject(1.5);
    list->PutIndexedProperty(0, notAnObject);
    EXPECT_EQ(L"Invalid function argument", notAnObject.GetText());
    QorVariant replacement = Obj(box);
    list->PutIndexedProperty(9, replacement);
    EXPECT_TRUE(replacement.IsException());
    replacement = Obj(box);
    list->PutIndexedProperty(0, replacement);
    EXPECT_EQ(box.Get(), Call(*list, L"item", {QorVariant(0)}).ToObject());

    Call(*list, L"clear");
    EXPECT_EQ(0, Get(*list, L"length"));
}

// Scripts reach the items by index as well as through item(), and the list's
// members still answer.
TEST_F(ObjectListFixture, ScriptsIndexTheList)
{
    JSGlobalContextRef context = CreateGlobalContext();
    JSStringHolder name(std::wstring(L"list"));
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), name.Get(),
                        CreateQorScriptableJSObj(context, list.Get()), kJSPropertyAttributeNone, nullptr);
    const auto eval = [&](const wchar_t* script)
    {
        JSStringHolder text{std::wstring(script)};
        return ConvertToString(context, JSEvaluateScript(context, text.Get(), nullptr, nullptr, 1, nullptr));
    };
    EXPECT_EQ(L"5 object object undefined", eval(L"list.length + ' ' + typeof list[0] + ' ' + typeof list[4] + ' ' + "
                                                 L"typeof list[5]"));
    EXPECT_EQ(L"true", eval(L"list[2].id === list.item(2).id && list[2].id !== list[1].id"));
    JSGlobalContextRelease(context);
}

TEST_F(ObjectListFixture, WholeListOperations)
{
    sheet->SetHidden(true);
    CRefPtr<ObjectList> objects(CreateObjectList());
    objects->Add(box);
    objects->Add(sheet);
    Call(*objects, L"invertProperty", {QorVariant(L"hidden")});
    EXPECT_TRUE(box->IsHidden());
    EXPECT_FALSE(sheet->IsHidden()) << "each by its own state";
    Call(*objects, L"invertProperty", {QorVariant(L"noSuchProperty")});
    EXPECT_TRUE(box->IsHidden());

    EXPECT_EQ(L"Invalid function argument 1",
              Call(*objects, L"setProperty", {QorVariant(L""), QorVariant(true)}).GetText());
    EXPECT_EQ(L"Required function argument 2 (variant) missing.",
              Call(*objects, L"setProperty", {QorVariant(L"hidden")}).GetText());
    Call(*objects, L"setProperty", {QorVariant(L"hidden"), QorVariant(false)});
    EXPECT_FALSE(box->IsHidden());
}

TEST_F(ObjectListFixture, BoundingBoxes)
{
    CRefPtr<ObjectList> empty(CreateObjectList());
    BoundingBox box;
    ASSERT_TRUE(BoundingBoxFromInterface(box, Call(*empty, L"getBoundingBox")));
    EXPECT_TRUE(box.valid);
    EXPECT_EQ(0, box.min.x);
    EXPECT_EQ(0, box.max.z) << "an empty list gives the degenerate box at the origin";

    CRefPtr<GeomObjectBase> line(CreateLineCurve({0, 0, 0}, {1, 2, 3}));
    CRefPtr<ObjectList> lineOnly(CreateObjectList());
    lineOnly->Add(nullptr);
    lineOnly->Add(line);
    for (const wchar_t* method : {L"getBoundingBox", L"getHighAccuracyBoundingBox"})
    {
        ASSERT_TRUE(BoundingBoxFromInterface(box, Call(*lineOnly, method)));
        EXPECT_NEAR(1, box.max.x, 1e-6) << method;
        EXPECT_NEAR(3, box.max.z, 1e-6) << method;
    }
}

TEST(ObjectList, SortsBySelectionOrderAndKnowsClickSelections)
{
    EnsureTestCoreApplication();
    CRefPtr<GeomObjectBase> a(CreatePlane({}, 1, 1));
    CRefPtr<GeomObjectBase> b(CreatePlane({}, 1, 1));
    CRefPtr<GeomObjectBase> c(CreatePlane({}, 1, 1));
    CRefPtr<ObjectList> list(CreateObjectList());
    for (GeomObjectBase* object : {a.Get(), b.Get(), c.Get()})
        list->Add(object);
    EXPECT_FALSE(list->AllSelectedByClick());
    for (GeomObjectBase* object : {c.Get(), a.Get(), b.Get()})
    {
        object->SetSelected(true);
        object->SetPickData(1, {}, {0, 0, 1});
    }
    Call(*list, L"sortBySelectionOrder");
    EXPECT_EQ(c.Get(), list->GetItems()[0].Get());
    EXPECT_EQ(a.Get(), list->GetItems()[1].Get());
    EXPECT_EQ(b.Get(), list->GetItems()[2].Get());
    EXPECT_TRUE(list->AllSelectedByClick());
    b->SetPickData(2, {}, {0, 0, 1});
    EXPECT_FALSE(list->AllSelectedByClick()) << "one window selection is enough";
}

TEST(ObjectList, ConversionsAndSubObjectLists)
{
    EnsureTestCoreApplication();
    CRefPtr<ObjectList> list(CreateObjectList());
    const QorVariant value(static_cast<QorScriptable*>(list.Get()));
    CRefPtr<ObjectList> found;
    EXPECT_TRUE(ObjectListFromVariant(&value, found));
    EXPECT_EQ(list.Get(), found.Get());
    const QorVariant number(3);
    EXPECT_FALSE(ObjectListFromVariant(&number, found));
    EXPECT_FALSE(ObjectListFromVariant(nullptr, found));

    CRefPtr<GeomObjectBase> box(CreateBox({}, 1, 1, 1));
    CRefPtr<QorScriptable> subObjects(box->GetSubObjects());
    CRefPtr<ObjectList> subList(CastToObjectList(subObjects));
    ASSERT_TRUE(subList) << "document objects hand their sub-objects to scripts as object lists";
    EXPECT_EQ(6, Get(*subList, L"numFaces"));
    EXPECT_EQ(12, Get(*subList, L"numEdges"));

    std::vector<Curve*> edges;
    subList->GetEdges(edges);
    std::map<BRep*, std::vector<Curve*>> byBRep;
    GatherBRepEdges(edges, byBRep);
    ASSERT_EQ(1u, byBRep.size());
    std::vector<IwEdge*> copiedEdges;
    std::unique_ptr<IwBrep> copy(CopyBrepGetEdges(*byBRep.begin(), copiedEdges));
    ASSERT_TRUE(copy);
    EXPECT_EQ(12u, copiedEdges.size());
}
