#include "commands/FactoryRegistry.h"

#include "CommandsFixture.h"
#include "TextTestFactory.h"
#include "script/PointOM.h"

#include <set>

namespace
{
class RegistryBox : public TextTestFactory
{
public:
    const wchar_t* GetName() const override { return L"box"; }
};

class RegistryTest : public CommandsTest
{
protected:
    RegistryTest()
    {
        RegisterFactoryClass(L"box", &FactoryCreator<RegistryBox>);
        RegisterTextTestFactory();
    }
};
} // namespace

TEST_F(RegistryTest, NamesMatchIgnoringAsciiCaseOnly)
{
    for (const wchar_t* name : {L"Box", L"BOX", L"box"})
    {
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
        ASSERT_TRUE(factory) << QString::fromWCharArray(name).toStdString();
        EXPECT_STREQ(factory->GetName(), L"box");
    }
    for (const wchar_t* name : {L"", L" box", L"boxes", L"box ", L"rect3pt", L"nosuchfactory"})
        EXPECT_FALSE(CRefPtr<GeometryFactoryBase>(CreateFactory(name, nullptr)))
            << QString::fromWCharArray(name).toStdString();
}

TEST_F(RegistryTest, TableHoldsEveryNameOnceInOrder)
{
    const auto& names = GetRegisteredFactoryNames();
    ASSERT_EQ(names.size(), 110u);
    EXPECT_EQ(names.front(), L"line");
    EXPECT_EQ(names.back(), L"arrow3d");
    EXPECT_EQ(std::set<std::wstring_view>(names.begin(), names.end()).size(), names.size());
    for (const wchar_t* name : {L"rect3pts", L"plane3pts", L"box3pts", L"interpcurve", L"label"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    for (std::wstring_view name : names)
        for (wchar_t c : name)
            EXPECT_TRUE((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9')) << std::wstring(name).size();
}

TEST_F(RegistryTest, InputsTakeTheirDeclaredSlotsByExactName)
{
    GeometryFactoryBase::InputList inputs;
    const auto input = [&](FactoryInput_Type type, const wchar_t* name, QorVariant value) {
        CRefPtr<GeometryFactoryInputBase> made(CreateInput(type));
        made->SetValue(value);
        made->SetName(name);
        inputs.push_back(made);
    };
    input(FactoryInput_Double, L"Width", 4.5);
    input(FactoryInput_Int, L"count", 3); // not "Count": a named input without a slot is dropped
    input(FactoryInput_Int, L"", 7);      // an unnamed one is kept after the declared slots

    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"TextTest", &inputs));
    ASSERT_TRUE(factory);
    ASSERT_EQ(factory->GetDeclaredCount(), std::size(TextTestFactory::c_Inputs));
    ASSERT_EQ(factory->GetNumInputs(), factory->GetDeclaredCount() + 1);
    double width = 0;
    EXPECT_TRUE(factory->GetDoubleInput(3, width));
    EXPECT_EQ(width, 4.5);
    int32_t count = 0;
    EXPECT_FALSE(factory->GetIntInput(4, count));
    EXPECT_EQ(factory->GetInput(factory->GetDeclaredCount())->GetValue().ToInt32(), 7);

    CRefPtr<GeometryFactoryBase> empty(CreateFactory(L"texttest", nullptr));
    EXPECT_EQ(empty->GetNumInputs(), empty->GetDeclaredCount());
    for (size_t i = 0; i < empty->GetNumInputs(); ++i)
        EXPECT_FALSE(empty->GetInput(i)->HasValue());
}

TEST_F(RegistryTest, RegisteredClassesTakeTheirBehaviourFlags)
{
    struct Flags
    {
        bool processor, inProcess, noHistory, select, flash, pickable, reHide, emptyOk;
    };
    const struct
    {
        const wchar_t* name;
        Flags flags;
    } cases[] = {
        {L"line", {false, false, false, false, false, false, false, false}},
        {L"extrude", {true, false, false, false, false, false, false, false}},
        {L"move", {false, true, false, false, false, false, false, false}},
        {L"join", {true, false, true, true, true, false, false, false}},
        {L"intersect", {true, false, false, true, false, false, false, false}},
        {L"make2d", {false, false, true, true, false, false, false, false}},
        {L"fillet", {true, false, false, false, false, true, false, false}},
        {L"addpoint", {false, false, false, false, false, true, false, false}},
        {L"mirror", {false, true, false, false, false, false, true, false}},
        {L"flow", {true, false, false, false, false, false, true, false}},
        {L"calcarea", {true, false, false, false, false, false, false, true}},
    };
    for (const auto& c : cases)
    {
        CRefPtr<GeometryFactoryBase> factory(new TextTestFactory);
        ApplyFactoryClassDefaults(c.name, factory);
        const Flags got{factory->MayCalculateInCommandProcessor(),
                        factory->HistoryRecalculatesInProcess(),
                        factory->SavesNoHistory(),
                        factory->SelectsCreatedObjects(),
                        factory->FlashesSelection(),
                        !factory->IsNotPickableWhilePreviewing() && !factory->KeepsPickMap(),
                        factory->AlwaysReHidesOriginals(),
                        factory->IsEmptyResultNoFailure()};
        const auto tuple = [](const Flags& f) {
            return std::tuple(f.processor, f.inProcess, f.noHistory, f.select, f.flash, f.pickable, f.reHide,
                              f.emptyOk);
        };
        EXPECT_EQ(tuple(got), tuple(c.flags)) << QString::fromWCharArray(c.name).toStdString();
    }
}
