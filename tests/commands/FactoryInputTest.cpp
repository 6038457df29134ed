#include "commands/GeometryFactoryInput.h"

#include "CommandsFixture.h"
#include "TestFactory.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "script/List.h"
#include "script/PickedPointOM.h"
#include "script/PointOM.h"

#include <string>
#include <vector>

namespace
{
class InputTest : public CommandsTest
{
protected:
    InputTest() : factory(new TestBoxFactory) {}

    QorVariant Call(QorScriptable& object, const wchar_t* name, std::vector<QorVariant> args = {})
    {
        QorVariant result;
        EXPECT_TRUE(object.CallMethod(name, args.size(), args.data(), result)) << name;
        return result;
    }

    CRefPtr<TestBoxFactory> factory;
};

QorVariant Obj(QorScriptable* object)
{
    return QorVariant(object);
}
} // namespace

TEST_F(InputTest, DeclaredInputsAreMadeOnFirstAccess)
{
    QorVariant count;
    ASSERT_TRUE(factory->GetProperty(L"numInputs", count));
    EXPECT_EQ(3, count.ToInt32());
    double size = 1;
    EXPECT_FALSE(factory->GetDoubleInput(1, size)) << "no input object exists yet";

    CRefPtr<GeometryFactoryInputBase> input(
        dynamic_cast<GeometryFactoryInputBase*>(Call(*factory, L"getInput", {QorVariant(0)}).ToObject()));
    ASSERT_TRUE(input);
    EXPECT_EQ(L"Objects", input->GetName());
    EXPECT_EQ(FactoryInput_ObjectList, input->GetType());
    EXPECT_EQ(L"Operation failed", Call(*input, L"getValue").GetText());
    EXPECT_EQ(L"Invalid function argument 1", Call(*factory, L"getInput", {QorVariant(3)}).GetText());
    EXPECT_EQ(L"Invalid function argument 1", Call(*factory, L"getInput", {QorVariant(-1)}).GetText());
    EXPECT_EQ(L"Required function argument 1 (integer) missing.", Call(*factory, L"getInput").GetText());
}

TEST_F(InputTest, ValueConversions)
{
    struct Case
    {
        FactoryInput_Type type;
        QorVariant given;
        QorVariant::Kind kind;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {FactoryInput_Double, QorVariant(L"12"), QorVariant::KindDouble, L"12"},
        {FactoryInput_Double, QorVariant(true), QorVariant::KindDouble, L"1"},
        {FactoryInput_Double, QorVariant(), QorVariant::KindDouble, L"0"},
        {FactoryInput_Int, QorVariant(3.9), QorVariant::KindInt32, L"3"},
        {FactoryInput_Int, QorVariant(L"12"), QorVariant::KindInt32, L"12"},
        {FactoryInput_Bool, QorVariant(L"false"), QorVariant::KindBool, L"false"},
        {FactoryInput_Bool, QorVariant(L""), QorVariant::KindBool, L"false"},
        {FactoryInput_Bool, QorVariant(L"no"), QorVariant::KindBool, L"true"},
        {FactoryInput_String, QorVariant(5), QorVariant::KindString, L"5"},
    };
    for (const Case& c : cases)
    {
        CRefPtr<GeometryFactoryInputBase> input(CreateInput(c.type));
        EXPECT_TRUE(input->SetValue(c.given).IsUndefined());
        const QorVariant value = input->GetValue();
        EXPECT_EQ(c.kind, value.GetKind()) << InputTypeToString(c.type) << " " << c.given.ToString();
        EXPECT_EQ(c.text, value.ToString()) << InputTypeToString(c.type) << " " << c.given.ToString();
        EXPECT_EQ(2, input->GetRevision());
    }
    EXPECT_EQ(nullptr, CreateInput(FactoryInput_None));
    EXPECT_EQ(nullptr, CreateInput(static_cast<FactoryInput_Type>(10)));
}

TEST_F(InputTest, ObjectInputsRefuseOtherClassesAndTakeUndefined)
{
    CRefPtr<GeomObjectBase> box(CreateBox({}, 1, 1, 1));
    factory->SetInput(2, Obj(box));
    GeometryFactoryInputBase* target = factory->GetInput(2);
    const int32_t revision = target->GetRevision();

    factory->SetInput(2, QorVariant(L"12"));
    EXPECT_EQ(revision, target->GetRevision()) << "a refused value changes nothing";
    EXPECT_EQ(box.Get(), target->GetValue().ToObject());
    EXPECT_EQ(L"Invalid function argument 1", Call(*target, L"setValue", {QorVariant(L"12")}).GetText());
    CRefPtr<QorList> list(CreateList());
    EXPECT_TRUE(target->SetValue(Obj(list)).IsException()) << "a script list is no document object";

    EXPECT_TRUE(target->SetValue(QorVariant()).IsUndefined());
    EXPECT_EQ(revision + 1, target->GetRevision());
    const QorVariant cleared = target->GetValue();
    EXPECT_TRUE(cleared.IsObject());
    EXPECT_EQ(nullptr, cleared.ToObject());

    CRefPtr<GeometryFactoryInputBase> point(CreateInput(FactoryInput_Point));
    EXPECT_TRUE(point->SetValue(Obj(list)).IsUndefined()) << "any script object may hold a point";
    CRefPtr<GeometryFactoryInputBase> frame(CreateInput(FactoryInput_CoordinateFrame));
    EXPECT_TRUE(frame->SetValue(Obj(list)).IsException());

    CRefPtr<GeometryFactoryInputBase> number(CreateInput(FactoryInput_Double));
    number->SetValue(QorVariant(2.0));
    number->SetValue(QorVariant(2.0));
    EXPECT_EQ(3, number->GetRevision()) << "the same value twice counts twice";
    EXPECT_EQ(L"Required function argument 1 (variant) missing.", Call(*number, L"setValue").GetText());
    QorVariant name(7);
    ASSERT_TRUE(number->PutProperty(L"Name", name));
    EXPECT_EQ(L"7", number->GetName());
}

TEST_F(InputTest, TypeNames)
{
    for (int32_t type = FactoryInput_Point; type <= FactoryInput_List; ++type)
    {
        std::wstring name = InputTypeToString(static_cast<FactoryInput_Type>(type));
        name[0] = static_cast<wchar_t>(std::towupper(name[0]));
        EXPECT_EQ(type, InputTypeFromString(name)) << name;
    }
    EXPECT_EQ(FactoryInput_None, InputTypeFromString(L"curve"));
    EXPECT_EQ(nullptr, InputTypeToString(FactoryInput_None));
}

TEST_F(InputTest, ExtraInputs)
{
    EXPECT_EQ(L"Invalid function argument 1",
              Call(*factory, L"createInput", {QorVariant(L"curve")}).GetText());
    EXPECT_EQ(L"Invalid function argument 1", Call(*factory, L"createInputType", {QorVariant(0)}).GetText());
    EXPECT_EQ(L"Invalid function argument 1", Call(*factory, L"createInputType", {QorVariant(10)}).GetText());
    Call(*factory, L"removeLastInput");
    Call(*factory, L"removeInput", {QorVariant(0)});
    EXPECT_EQ(3u, factory->GetNumInputs()) << "declared inputs are never removed";

    Call(*factory, L"createInput", {QorVariant(L"ObjectList")});
    Call(*factory, L"createInputType", {QorVariant(4)});
    ASSERT_EQ(5u, factory->GetNumInputs());
    EXPECT_EQ(FactoryInput_ObjectList, factory->GetInput(3)->GetType());
    EXPECT_TRUE(factory->GetInput(3)->GetName().empty());
    Call(*factory, L"removeInput", {QorVariant(3)});
    ASSERT_EQ(4u, factory->GetNumInputs());
    EXPECT_EQ(FactoryInput_Double, factory->GetInput(3)->GetType()) << "the second extra input moved down";

    factory->SetDoubleInput(1, 4);
    Call(*factory, L"clearInput", {QorVariant(1)});
    EXPECT_FALSE(factory->GetInput(1)->HasValue()) << "a cleared declared input comes back without value";
    Call(*factory, L"clearInput", {QorVariant(3)});
    EXPECT_EQ(nullptr, factory->GetInput(3)) << "a cleared extra input stays empty";
    EXPECT_EQ(L"Invalid function argument 1", Call(*factory, L"clearInput", {QorVariant(9)}).GetText());
}

TEST_F(InputTest, AddToListInput)
{
    Call(*factory, L"createInput", {QorVariant(L"list")});
    Call(*factory, L"addToListInput", {QorVariant(3), QorVariant(1)});
    CRefPtr<QorList> list;
    ASSERT_TRUE(factory->GetListInput(3, list));
    const int32_t revision = factory->GetInput(3)->GetRevision();
    Call(*factory, L"addToListInput", {QorVariant(3), QorVariant(true)});
    EXPECT_EQ(2u, list->Items().size());
    EXPECT_EQ(revision, factory->GetInput(3)->GetRevision()) << "appended in place";
    std::vector<bool> flags;
    EXPECT_TRUE(factory->GetBoolListInput(3, flags));
    EXPECT_EQ((std::vector<bool>{false, true}), flags);
}

TEST_F(InputTest, TypedAccessors)
{
    factory->SetInput(1, QorVariant(L"x"));
    double size = 9;
    EXPECT_TRUE(factory->GetDoubleInput(1, size));
    EXPECT_EQ(0, size);
    std::wstring text = L"kept";
    EXPECT_FALSE(factory->GetStringInput(1, text));
    EXPECT_TRUE(text.empty()) << "emptied whenever the slot holds an input";
    text = L"kept";
    EXPECT_FALSE(factory->GetStringInput(0, text));
    EXPECT_EQ(L"kept", text);

    CRefPtr<GeomObjectBase> sheet(CreatePlane({}, 1, 1));
    CRefPtr<GeomObjectBase> box(CreateBox({}, 1, 1, 1));
    CRefPtr<Face> face;
    factory->SetInput(2, Obj(sheet));
    ASSERT_TRUE(factory->GetFaceInput(2, face));
    EXPECT_EQ(GetBRepFace(sheet), face.Get());
    factory->SetInput(2, Obj(box));
    EXPECT_FALSE(factory->GetFaceInput(2, face));
    CRefPtr<BRep> brep;
    EXPECT_TRUE(factory->GetBRepInput(2, brep));
    CRefPtr<Curve> curve;
    EXPECT_FALSE(factory->GetCurveInput(2, curve));

    factory->SetPointInput(3, {1, 2, 3});
    factory->CreateInputType(FactoryInput_Point);
    factory->SetPointInput(3, {1, 2, 3});
    BasePoint3D<double> point;
    ASSERT_TRUE(factory->GetPointInput(3, point));
    EXPECT_EQ(2, point.y);
}

TEST_F(InputTest, OnCurveSnapPrefersCurvesOverConstructionLines)
{
    CRefPtr<GeomObjectBase> line(CreateConstructionLine({{0, 0, 0}, {1, 0, 0}}, false));
    CRefPtr<GeomObjectBase> curve(CreateLineCurve({0, 0, 0}, {0, 1, 0}));
    OsnapPoint onLine(13, {0, 0, 0});
    onLine.object = static_cast<QorScriptable*>(line.Get());
    onLine.parameter = 0.25;
    OsnapPoint centre(5, {0, 0, 0});
    centre.object = static_cast<QorScriptable*>(curve.Get());
    OsnapPoint end(3, {0, 0, 0});
    end.object = static_cast<QorScriptable*>(curve.Get());
    end.parameter = 0.5;

    factory->CreateInputType(FactoryInput_Point);
    CRefPtr<GeomObjectBase> found;
    double parameter = 0;
    factory->SetInput(3, Obj(CreatePickedPoint({}, {}, {onLine, centre, end}, nullptr)));
    ASSERT_TRUE(factory->GetOnCurveOsnap(3, found, parameter));
    EXPECT_EQ(curve.Get(), found.Get());
    EXPECT_EQ(0.5, parameter);
    size_t count = 0;
    EXPECT_TRUE(factory->GetNumOsnaps(3, count));
    EXPECT_EQ(3u, count);

    factory->SetInput(3, Obj(CreatePickedPoint({}, {}, {onLine, centre}, nullptr)));
    ASSERT_TRUE(factory->GetOnCurveOsnap(3, found, parameter));
    EXPECT_EQ(line.Get(), found.Get()) << "a construction line when nothing else was snapped to";
    EXPECT_EQ(0.25, parameter);

    factory->SetInput(3, Obj(CreatePickedPoint({}, {}, {centre}, nullptr)));
    EXPECT_FALSE(factory->GetOnCurveOsnap(3, found, parameter));
    factory->SetPointInput(3, {});
    EXPECT_FALSE(factory->GetNumOsnaps(3, count));
    EXPECT_EQ(0u, count);
}

TEST_F(InputTest, PopulateInputsMatchesNamesAndKeepsChangedValues)
{
    auto named = [](FactoryInput_Type type, const wchar_t* name, QorVariant value)
    {
        CRefPtr<GeometryFactoryInputBase> input(CreateInput(type));
        input->SetName(name);
        input->SetValue(value);
        return input;
    };
    GeometryFactoryBase::InputList given{named(FactoryInput_Double, L"Size", QorVariant(5.0)),
                                         named(FactoryInput_Double, L"size", QorVariant(6.0)),
                                         named(FactoryInput_String, L"", QorVariant(L"extra"))};
    CRefPtr<GeometryFactoryInputBase> sizeInput = given.front();
    factory->PopulateInputs(given);
    EXPECT_EQ(sizeInput.Get(), factory->GetInput(1)) << "an empty slot takes the given input itself";
    ASSERT_EQ(4u, factory->GetNumInputs()) << "names match exactly; the unnamed one is appended";
    std::wstring extra;
    EXPECT_TRUE(factory->GetStringInput(3, extra));
    EXPECT_EQ(L"extra", extra);

    factory->SetInputUpdateRevision();
    GeometryFactoryBase::InputList unchanged{named(FactoryInput_Double, L"Size", QorVariant(7.0))};
    factory->PopulateInputs(unchanged);
    double size = 0;
    factory->GetDoubleInput(1, size);
    EXPECT_EQ(7, size) << "an input unchanged since the last calculation takes the given value";
    EXPECT_EQ(3u, factory->GetNumInputs()) << "extra inputs are cut first";

    GeometryFactoryBase::InputList changed{named(FactoryInput_Double, L"Size", QorVariant(8.0))};
    factory->PopulateInputs(changed);
    factory->GetDoubleInput(1, size);
    EXPECT_EQ(7, size) << "a changed input keeps its value";
}
