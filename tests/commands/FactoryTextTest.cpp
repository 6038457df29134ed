#include "commands/FactoryText.h"

#include "CommandsFixture.h"
#include "TestFactory.h"
#include "TextTestFactory.h"
#include "database/ObjectList.h"
#include "objects/CurveOrientationScript.h"
#include "objects/PointObject.h"
#include "runtime/Log.h"
#include "script/CoordinateFrameOM.h"
#include "script/List.h"
#include "script/PointOM.h"

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace
{
class RectangleLike : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {
        {FactoryInput_CoordinateFrame, L"Base pt"}, {FactoryInput_Point, L"Corner pt"},
        {FactoryInput_Double, L"Width"},            {FactoryInput_Double, L"Height"},
        {FactoryInput_Bool, L"Rounded"},            {FactoryInput_Point, L"Round pt"},
        {FactoryInput_Double, L"Round radius"}};
    RectangleLike() { Initialize(nullptr); }
    const wchar_t* GetName() const override { return L"rectangle"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = c_Inputs;
        *count = std::size(c_Inputs);
    }
};

class FactoryTextTest : public CommandsTest
{
protected:
    FactoryTextTest() { RegisterTextTestFactory(); }

    // The text of a texttest factory with the given records.
    static std::wstring Text(const std::vector<std::wstring>& records, const std::wstring& version = L"1")
    {
        std::wstring text = L"8 texttest V" + version + L"\n" + std::to_wstring(records.size()) + L"\n";
        for (const std::wstring& record : records)
            text += std::to_wstring(record.size()) + L" " + record + L"\n";
        return text;
    }

    static bool Has(GeometryFactoryBase* factory, size_t index)
    {
        return index < factory->GetNumInputs() && factory->GetInput(index)->HasValue();
    }
};

std::wstring DoubleText(double value)
{
    std::wostringstream out;
    SerializeDouble(value, out);
    return out.str();
}
} // namespace

TEST_F(FactoryTextTest, RectangleIsWrittenExactly)
{
    CRefPtr<RectangleLike> factory(new RectangleLike);
    EXPECT_EQ(SerializeFactory(factory), L"9 rectangle V1\n0\n");
    factory->SetDoubleInput(2, 5);
    factory->SetDoubleInput(3, 2);
    factory->SetBoolInput(4, false);
    EXPECT_EQ(SerializeFactory(factory), L"9 rectangle V1\n3\n"
                                         L"34 double 5 Width4014000000000000 (5)\n"
                                         L"35 double 6 Height4000000000000000 (2)\n"
                                         L"15 bool 7 Rounded0\n");
}

TEST_F(FactoryTextTest, DoublesKeepTheirBits)
{
    const struct
    {
        double value;
        const wchar_t* text;
    } cases[] = {{1, L"3ff0000000000000 (1)"},         {0, L"0 (0)"},
                 {-0.0, L"8000000000000000 (-0)"},     {0.1, L"3fb999999999999a (0.1)"},
                 {-2.5, L"c004000000000000 (-2.5)"},   {1e-7, L"3e7ad7f29abcaf48 (1e-07)"},
                 {std::numeric_limits<double>::infinity(), L"7ff0000000000000 (inf)"},
                 {-std::numeric_limits<double>::infinity(), L"fff0000000000000 (-inf)"},
                 {std::bit_cast<double>(uint64_t{0xfff8000000000001}), L"fff8000000000001 (-nan)"},
                 {123456789, L"419d6f3454000000 (1.23457e+08)"}, {999999.5, L"412e847f00000000 (1e+06)"},
                 {100000, L"40f86a0000000000 (100000)"},       {1e-5, L"3ee4f8b588e368f1 (1e-05)"},
                 {1e-4, L"3f1a36e2eb1c432d (0.0001)"},          {5e-324, L"1 (4.94066e-324)"},
                 {1e300, L"7e37e43c8800759c (1e+300)"}};
    for (const auto& c : cases)
        EXPECT_EQ(DoubleText(c.value), c.text);

    // Any bits, as a string stream in the classic locale writes them: histories already written keep their text.
    std::mt19937_64 bits(82);
    for (int i = 0; i < 20000; ++i)
    {
        const double value = std::bit_cast<double>(i % 2 ? bits() : bits() & 0x80000000ffffffff);
        std::wostringstream expected;
        expected.imbue(std::locale::classic());
        expected << std::hex << std::bit_cast<uint64_t>(value) << std::dec << L" (" << value << L')';
        ASSERT_EQ(DoubleText(value), expected.str());
    }

    const double nan = std::bit_cast<double>(uint64_t{0x7ff80000deadbeef});
    for (double value : {0.1, -0.0, nan, std::numeric_limits<double>::infinity(), 1e300})
    {
        std::wistringstream in(DoubleText(value));
        EXPECT_EQ(std::bit_cast<uint64_t>(UnserializeDouble(in)), std::bit_cast<uint64_t>(value));
    }
}

TEST_F(FactoryTextTest, EveryKindReadsBackUnchanged)
{
    CRefPtr<PointObject> target(CreatePointObject({1, 2, 3}));
    CRefPtr<PointObject> other(CreatePointObject({4, 5, 6}));
    CRefPtr<TextTestFactory> factory(new TextTestFactory);
    factory->Initialize(nullptr);
    factory->SetPointInput(0, {0.1, -0.0, 3});
    BaseParamPlane<double> frame;
    frame.origin = {1, 1, 1};
    frame.xaxis = {2, 0, 0}; // not unit length, not perpendicular: z is their plain cross product
    frame.yaxis = {1, 3, 0};
    factory->SetCoordinateFrameInput(1, frame);
    factory->SetBoolInput(2, true);
    factory->SetDoubleInput(3, 0.1);
    factory->SetIntInput(4, -42);
    factory->SetInput(5, std::wstring(L"two words\n7 digits "));
    factory->SetInput(6, static_cast<QorScriptable*>(target.Get()));
    factory->SetObjectListInput(7, ListOf({target.Get(), other.Get()}));
    CRefPtr<QorList> items(CreateOrientationList({{true, 0.25}, {false, 0.5}}));
    factory->SetListInput(8, items);

    const std::wstring text = SerializeFactory(factory);
    CRefPtr<GeometryFactoryBase> back(UnserializeFactory(text, nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(SerializeFactory(back), text);
    BaseParamPlane<double> read;
    ASSERT_TRUE(back->GetCoordinateFrameInput(1, read));
    EXPECT_EQ(read.zaxis, (BasePoint3D<double>{0, 0, 6}));
    std::wstring label;
    ASSERT_TRUE(back->GetStringInput(5, label));
    EXPECT_EQ(label, L"two words\n7 digits ");
    CRefPtr<ObjectList> list;
    ASSERT_TRUE(back->GetObjectListInput(7, list));
    ASSERT_EQ(list->GetItems().size(), 2u);
    EXPECT_EQ(list->GetItems()[1].Get(), other.Get());

    // Object lists restricted to a set name only its members.
    GeometryFactoryBase::ObjectVector only{CRefPtr<GeomObjectBase>(other.Get())};
    CRefPtr<GeometryFactoryBase> restricted(UnserializeFactory(SerializeFactory(factory, &only), nullptr));
    ASSERT_TRUE(restricted && restricted->GetObjectListInput(7, list));
    ASSERT_EQ(list->GetItems().size(), 1u);
    EXPECT_EQ(list->GetItems()[0].Get(), other.Get());
}

// A command's history writes one text for each group of originals with one writer: each names the group's
// members in the list's order, an object listed twice named twice, and the other records as they are.
TEST_F(FactoryTextTest, TheHistoryWriterNamesEachGroupInTheListsOrder)
{
    CRefPtr<PointObject> a(CreatePointObject({1, 0, 0}));
    CRefPtr<PointObject> b(CreatePointObject({2, 0, 0}));
    CRefPtr<PointObject> c(CreatePointObject({3, 0, 0}));
    CRefPtr<PointObject> d(CreatePointObject({4, 0, 0}));
    CRefPtr<TextTestFactory> factory(new TextTestFactory);
    factory->Initialize(nullptr);
    factory->SetDoubleInput(3, 0.1);
    factory->SetInput(6, static_cast<QorScriptable*>(d.Get()));
    factory->SetObjectListInput(7, ListOf({a.Get(), b.Get(), a.Get(), c.Get()}));
    const FactoryTextWriter writer(factory, nullptr);
    using Group = std::vector<GeomObjectBase*>;
    const struct
    {
        Group group;
        Group named;
    } cases[] = {{{c.Get(), a.Get()}, {a.Get(), a.Get(), c.Get()}},
                 {{c.Get(), c.Get(), b.Get()}, {b.Get(), c.Get()}},
                 {{d.Get()}, {}},
                 {{}, {}},
                 {{b.Get(), c.Get(), a.Get()}, {a.Get(), b.Get(), a.Get(), c.Get()}}};
    for (const auto& each : cases)
    {
        GeometryFactoryBase::ObjectVector group(each.group.begin(), each.group.end());
        const std::wstring text = writer.Write(group);
        EXPECT_EQ(SerializeFactory(factory, &group), text);
        CRefPtr<GeometryFactoryBase> back(UnserializeFactory(text, nullptr));
        CRefPtr<ObjectList> list;
        ASSERT_TRUE(back && back->GetObjectListInput(7, list));
        Group named;
        for (const CRefPtr<GeomObjectBase>& object : list->GetItems())
            named.push_back(object.Get());
        EXPECT_EQ(named, each.named) << each.group.size();
        double width = 0;
        EXPECT_TRUE(back->GetDoubleInput(3, width) && width == 0.1);
        EXPECT_EQ(back->GetInput(6)->GetValue().ToObject(), static_cast<QorScriptable*>(d.Get()));
    }
}

TEST_F(FactoryTextTest, BadRecordsAreDroppedAlone)
{
    const std::wstring width = L"double 5 Width4014000000000000 (5)";
    const struct
    {
        const wchar_t* record;
        bool kept;
    } cases[] = {
        {L"bool 4 Flag2", false},
        {L"bool 4 Flag1", true},
        {L"Point 2 Pt0 (0) 0 (0) 3ff0000000000000 (1)", true},
        {L"list 5 Items1 PT 0 (0) 0 (0) 0 (0)", false},
        {L"list 5 Items1 pt 0 (0) 0 (0) 0 (0)", true},
        {L"list 5 Items0", true},
        {L"shape 4 Flag1", false},
        // A value cut short: the reader must not take the next record's characters for it.
        {L"double 5 Width", false},
        {L"string 5 Label999999999999 x", false},
        {L"int 5 Count99999999999", false},
    };
    for (const auto& c : cases)
    {
        CRefPtr<GeometryFactoryBase> factory(UnserializeFactory(Text({c.record, width}), nullptr));
        ASSERT_TRUE(factory) << QString::fromWCharArray(c.record).toStdString();
        EXPECT_EQ(factory->GetNumInputs(), factory->GetDeclaredCount());
        double value = 0;
        EXPECT_TRUE(factory->GetDoubleInput(3, value) && value == 5)
            << QString::fromWCharArray(c.record).toStdString();
        size_t kept = 0;
        for (size_t i = 0; i < factory->GetNumInputs(); ++i)
            kept += Has(factory, i);
        EXPECT_EQ(kept, c.kept ? 2u : 1u) << QString::fromWCharArray(c.record).toStdString();
    }
    // Version 2 reads as version 1.
    EXPECT_TRUE(CRefPtr<GeometryFactoryBase>(UnserializeFactory(Text({width}, L"2"), nullptr)));
}

TEST_F(FactoryTextTest, BadHeadersAndCountsGiveNoFactory)
{
    for (const wchar_t* text : {L"", L"8 texttest X1\n0\n", L"99 texttest V1\n0\n", L"8 texttest V1\n-1\n",
                                L"8 texttest V1\n1000000000000\n", L"8 texttest V1\n1\n4000000000 double\n",
                                L"8 texttest V1\n2\n4 bool\n", L"7 unknown V1\n0\n"})
        EXPECT_FALSE(CRefPtr<GeometryFactoryBase>(UnserializeFactory(text, nullptr)))
            << QString::fromWCharArray(text).toStdString();
    EXPECT_NE(ReadLog().find("Factory text:"), std::string::npos);
}

TEST_F(FactoryTextTest, ObjectsComeFromTheReplacementMapOrTheDocument)
{
    CRefPtr<PointObject> present(CreatePointObject({1, 0, 0}));
    CRefPtr<PointObject> replacement(CreatePointObject({2, 0, 0}));
    const QUuid gone = QUuid::createUuid();
    const auto ref = [](const QUuid& id) { return id.toString().toStdWString(); };
    const std::wstring missing = Text({L"object 6 Target" + ref(gone)});

    EXPECT_FALSE(CRefPtr<GeometryFactoryBase>(UnserializeFactory(missing, nullptr)));
    std::set<QUuid> ids;
    std::wistringstream in(Text({L"objectlist 7 Objects2 " + ref(gone) + L" " + ref(present->GetId()),
                                 L"bool 4 Flag7"}));
    EXPECT_EQ(GetFactoryInputIds(in, ids), FactoryText_Ok);
    EXPECT_EQ(ids, (std::set<QUuid>{gone, present->GetId()}));

    // An entry with an object stands in directly; one without names the id to look up.
    for (const ReplaceObjectEntry& entry :
         {ReplaceObjectEntry{replacement->GetId(), replacement.Get()}, ReplaceObjectEntry{replacement->GetId(), {}}})
    {
        ReplaceObjectMap map{{gone, entry}};
        CRefPtr<GeometryFactoryBase> factory(UnserializeFactory(missing, &map));
        ASSERT_TRUE(factory);
        CRefPtr<GeomObjectBase> object;
        ASSERT_TRUE(factory->GetObjectInput(6, object));
        EXPECT_EQ(object.Get(), replacement.Get());
    }
    ReplaceObjectMap toMissing{{present->GetId(), {gone, {}}}};
    EXPECT_FALSE(CRefPtr<GeometryFactoryBase>(
        UnserializeFactory(Text({L"object 6 Target" + ref(present->GetId())}), &toMissing)));
}

TEST_F(FactoryTextTest, ValuesThatCannotBeWrittenLeaveNoRecord)
{
    CRefPtr<TextTestFactory> factory(new TextTestFactory);
    factory->Initialize(nullptr);
    CRefPtr<QorList> mixed(CreateList());
    mixed->Items().emplace_back(static_cast<QorScriptable*>(CreatePoint({1, 2, 3})));
    mixed->Items().emplace_back(true);
    factory->SetListInput(8, mixed);
    factory->SetDoubleInput(3, 5);
    EXPECT_EQ(SerializeFactory(factory), L"8 texttest V1\n1\n34 double 5 Width4014000000000000 (5)\n");
}

TEST_F(FactoryTextTest, KeptInputsTravelWithTheTextAndNeverTakeALiveId)
{
    CRefPtr<PointObject> removed(CreatePointObject({1, 2, 3}));
    CRefPtr<PointObject> stays(CreatePointObject({4, 5, 6}));
    m_Database->AddObject(stays);
    CRefPtr<TextTestFactory> factory(new TextTestFactory);
    factory->Initialize(nullptr);
    factory->SetObjectListInput(7, ListOf({removed.Get(), stays.Get()}));
    KeptInputMap kept;
    ASSERT_TRUE(KeepInput(removed, kept[removed.Get()]));
    const QUuid keptId = kept[removed.Get()].id;
    ASSERT_NE(keptId, removed->GetId());
    const std::wstring text = SerializeFactory(factory, nullptr, &kept);
    EXPECT_EQ(std::wstring::npos, text.find(removed->GetId().toString().toStdWString()));

    // Read with the removed object gone: its copy stands in, no document object, and is written again as
    // it came; the ids to look up or send name only the object that stays.
    const QUuid removedId = removed->GetId();
    kept.clear();
    factory.Reset();
    removed.Reset();
    CRefPtr<GeometryFactoryBase> back(UnserializeFactory(text, nullptr));
    ASSERT_TRUE(back);
    CRefPtr<ObjectList> list;
    ASSERT_TRUE(back->GetObjectListInput(7, list));
    ASSERT_EQ(2u, list->GetItems().size());
    const auto* copy = dynamic_cast<const PointObject*>(list->GetItems()[0].Get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(keptId, copy->GetId());
    EXPECT_FALSE(copy->IsInDatabase());
    EXPECT_EQ((BasePoint3D<double>{1, 2, 3}), copy->GetPoint());
    EXPECT_EQ(stays.Get(), list->GetItems()[1].Get());
    EXPECT_FALSE(GeomObjectFromId(removedId));
    EXPECT_EQ(text, SerializeFactory(back));
    std::set<QUuid> ids;
    std::wistringstream idText(text);
    EXPECT_EQ(FactoryText_Ok, GetFactoryInputIds(idText, ids));
    EXPECT_EQ(std::set<QUuid>{stays->GetId()}, ids);
    back.Reset();
    list.Reset();

    // A text (from a file, say) whose kept copy claims the id of a live object leaves that object as it is
    // and makes no second one.
    std::wstring forged = text;
    const std::wstring keptText = keptId.toString().toStdWString();
    for (size_t at = forged.find(keptText); at != std::wstring::npos; at = forged.find(keptText, at))
        forged.replace(at, keptText.size(), stays->GetId().toString().toStdWString());
    CRefPtr<GeometryFactoryBase> forgedBack(UnserializeFactory(forged, nullptr));
    ASSERT_TRUE(forgedBack && forgedBack->GetObjectListInput(7, list));
    for (const CRefPtr<GeomObjectBase>& item : list->GetItems())
        EXPECT_EQ(stays.Get(), item.Get());
    EXPECT_EQ((BasePoint3D<double>{4, 5, 6}), stays->GetPoint());
}

