#include "DocumentFilesFixture.h"

#include "database/ObjectList.h"
#include "database/Styles.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "runtime/FileUtils.h"
#include "script/List.h"
#include "script/Variant.h"

namespace
{
class GeometryDatabaseScriptTest : public DocumentFilesTest
{
protected:
    QorVariant Call(const wchar_t* name, std::vector<QorVariant> args = {})
    {
        QorVariant result;
        EXPECT_TRUE(m_Database->CallMethod(name, args.size(), args.data(), result)) << name;
        return result;
    }
    QorVariant Get(const wchar_t* name)
    {
        QorVariant value;
        EXPECT_TRUE(m_Database->GetProperty(name, value)) << name;
        return value;
    }
    void Put(const wchar_t* name, QorVariant value)
    {
        EXPECT_TRUE(m_Database->PutProperty(name, value)) << name;
    }
    static QorList* ListOf(const std::vector<GeomObjectBase*>& objects)
    {
        QorList* list = CreateList();
        for (GeomObjectBase* object : objects)
            list->Items().push_back(QorVariant(static_cast<QorScriptable*>(object)));
        return list;
    }
};

TEST_F(GeometryDatabaseScriptTest, PropertiesReadAndWriteTheDocument)
{
    EXPECT_EQ(Get(L"revision").ToInt32(), 1);
    EXPECT_EQ(Get(L"units").ToString(), L"No unit system");
    Put(L"UNITS", QorVariant(L"millimeters"));
    EXPECT_EQ(m_Database->GetUnitSystem(), UnitSystem_Millimeters);
    EXPECT_FALSE(Get(L"isPrint3DInstalled").ToBool());

    Put(L"notes", QorVariant(L"n"));
    const int32_t revision = Get(L"revision").ToInt32();
    Put(L"notes", QorVariant(L"n"));
    EXPECT_EQ(Get(L"revision").ToInt32(), revision);
    EXPECT_EQ(Get(L"notes").ToString(), L"n");

    struct : PropertyChangeEventReceiver
    {
        void OnChanged(const std::wstring& name) override { names.push_back(name); }
        std::vector<std::wstring> names;
    } receiver;
    m_Database->GetPropertyChangeEventSource().Connect(&receiver);
    Put(L"startupTemplate", QorVariant(L""));
    EXPECT_TRUE(receiver.names.empty());
    m_Database->GetPropertyChangeEventSource().Disconnect(&receiver, true);
}

TEST_F(GeometryDatabaseScriptTest, FindObjectChecksTheId)
{
    CRefPtr<GeomObjectBase> point(CreatePointObject({1, 2, 3}));
    m_Database->AddObject(point);
    EXPECT_EQ(Call(L"findObject", {QorVariant(point->GetId().toString().toStdWString())}).ToObject(),
              static_cast<QorScriptable*>(point.Get()));
    EXPECT_TRUE(
        Call(L"findObject", {QorVariant(QUuid::createUuid().toString().toStdWString())}).IsUndefined());
    for (const wchar_t* bad : {L"", L"not an id"})
    {
        const QorVariant result = Call(L"findObject", {QorVariant(bad)});
        ASSERT_TRUE(result.IsException());
        EXPECT_EQ(result.GetText(), L"Invalid function argument 1");
    }
    EXPECT_EQ(Call(L"findObject").GetText(), L"Required function argument 1 (string) missing.");
}

// Scripts hand the database back the object lists it gave them (and the pickers give) as well as lists
// they built themselves.
TEST_F(GeometryDatabaseScriptTest, ObjectListArgumentsTakeTheDatabasesOwnListsAndScriptLists)
{
    CRefPtr<GeomObjectBase> point(CreatePointObject({1, 2, 3}));
    m_Database->AddObject(point);
    point->SetSelected(true);
    const QorVariant selected = Call(L"getSelectedObjects");
    const QorVariant scriptList(static_cast<QorScriptable*>(ListOf({point})));
    for (const QorVariant& list : {selected, scriptList})
    {
        EXPECT_TRUE(Call(L"removeObjects", {list}).IsUndefined());
        EXPECT_EQ(m_Database->GetObjectCount(), 0u);
        EXPECT_TRUE(Call(L"addObjects", {list}).IsUndefined());
        EXPECT_EQ(m_Database->GetObjectCount(), 1u);
    }
}

// The object lists that pickers and the database hand to scripts are sorted too: by the order of the clicks
// when every entry was clicked, else along the loft (parallel circles by height).
TEST_F(GeometryDatabaseScriptTest, SortCurvesOrdersObjectListsByClicksOrAlongTheLoft)
{
    std::vector<CRefPtr<GeomObjectBase>> circles;
    for (double z : {0.0, 5.0, 2.0})
        circles.emplace_back(CreateCircleCurve(BaseParamPlane<double>({0, 0, z}, {0, 0, 1}), 1, nullptr));
    const auto heights = [](const ObjectList& list)
    {
        std::vector<double> out;
        for (const CRefPtr<GeomObjectBase>& item : list.GetItems())
            out.push_back(static_cast<const Curve*>(item.Get())->GetStartPoint().z);
        return out;
    };
    const CRefPtr<ObjectList> loose(CreateObjectList(circles));
    EXPECT_FALSE(Call(L"sortCurves", {QorVariant(static_cast<QorScriptable*>(loose.Get()))}).IsException());
    EXPECT_EQ(heights(*loose), (std::vector<double>{0, 2, 5}));

    for (size_t i : {1u, 0u, 2u})
    {
        circles[i]->SetSelected(true);
        circles[i]->SetPickData(1, {0, 0, 10}, {0, 0, -1});
    }
    const CRefPtr<ObjectList> clicked(CreateObjectList(circles));
    EXPECT_FALSE(Call(L"sortCurves", {QorVariant(static_cast<QorScriptable*>(clicked.Get()))}).IsException());
    EXPECT_EQ(heights(*clicked), (std::vector<double>{5, 0, 2}));
}

TEST_F(GeometryDatabaseScriptTest, SortCurvesNeedsTwoCurvesOrACurveAndAPoint)
{
    CRefPtr<Curve> curve = MakeTestCurve(1);
    CRefPtr<GeomObjectBase> point(CreatePointObject({0, 0, 0}));
    CRefPtr<QorList> list = ListOf({curve});
    EXPECT_EQ(Call(L"sortCurves", {QorVariant(static_cast<QorScriptable*>(list.Get()))}).GetText(),
              L"Invalid function argument 1");
    EXPECT_EQ(list->Items().size(), 1u);

    CRefPtr<QorList> withPoint = ListOf({point, curve});
    EXPECT_FALSE(
        Call(L"sortCurves", {QorVariant(static_cast<QorScriptable*>(withPoint.Get()))}).IsException());
    EXPECT_EQ(withPoint->Items().size(), 2u);
    EXPECT_EQ(Call(L"sortCurves", {QorVariant(L"x")}).GetText(),
              L"Required function argument 1 (object list) missing.");
    EXPECT_TRUE(
        Call(L"calculateCurveOrientations", {QorVariant(static_cast<QorScriptable*>(ListOf({point})))})
            .IsException());
}

TEST_F(GeometryDatabaseScriptTest, FileMethodsAnswerWhetherTheyWereDone)
{
    AddObjects(1);
    const std::wstring path = PathOf("script.3dm");
    EXPECT_TRUE(Call(L"saveAs", {QorVariant(L"\"" + path + L"\"")}).ToBool());
    EXPECT_EQ(ReadFile(path), "1");
    EXPECT_EQ(Get(L"currentFileName").ToString(), ToScriptPath(path));
    m_WriterFails = true;
    AddObjects(1);
    EXPECT_FALSE(Call(L"save").ToBool());
    EXPECT_TRUE(m_Database->IsDirty());

    EXPECT_TRUE(Call(L"open", {QorVariant(path + L" readonly"), QorVariant(true)}).ToBool());
    EXPECT_TRUE(m_Database->IsReadOnly());
    EXPECT_EQ(m_Database->GetObjectCount(), 1u);
}

TEST_F(GeometryDatabaseScriptTest, UnitsAndStyleMembers)
{
    EXPECT_EQ(Call(L"getUnitConversionScaleFactor", {QorVariant(L"Millimeters"), QorVariant(L"")}).ToDouble(),
              1.0);
    EXPECT_DOUBLE_EQ(
        Call(L"getUnitConversionScaleFactor", {QorVariant(L"Millimeters"), QorVariant(L"Centimeters")})
            .ToDouble(),
        0.1);
    EXPECT_EQ(Call(L"findStyle", {QorVariant(L"")}).GetText(), L"Invalid function argument 1");
    EXPECT_EQ(Call(L"addAnnotationPreset", {QorVariant(L"a")}).GetText(),
              L"Required function argument 2 (integer) missing.");
    EXPECT_FALSE(Call(L"importAnnotationPresets").ToBool());
}

TEST_F(GeometryDatabaseScriptTest, StyleMembersReachTheDocumentsStyles)
{
    std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
    SetDefaultStyles(true);
    EXPECT_EQ(Call(L"findStyle", {QorVariant(L"RED")}).ToObject(), static_cast<QorScriptable*>(styles[1].Get()));
    EXPECT_FALSE(Call(L"findStyle", {QorVariant(L"Wood")}).ToObject());
    const QorVariant wood = Call(L"findStyle", {QorVariant(L"Wood"), QorVariant(true)});
    ASSERT_EQ(styles.size(), 8u);
    EXPECT_EQ(wood.ToObject(), static_cast<QorScriptable*>(styles[7].Get()));

    Put(L"activeStyle", QorVariant(int32_t(7)));
    EXPECT_EQ(Get(L"activeStyle").ToInt32(), 7);

    const QorVariant list = Call(L"getObjectStyles");
    const QorList* all = dynamic_cast<QorList*>(list.ToObject());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Items().size(), 8u);
    EXPECT_TRUE(Call(L"addStyle").ToObject());
    EXPECT_EQ(styles.size(), 9u);
}
} // namespace
