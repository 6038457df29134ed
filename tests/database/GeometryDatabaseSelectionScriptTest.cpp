#include "SelectionFixture.h"

#include "database/ObjectList.h"
#include "script/Variant.h"

namespace
{
class GeometryDatabaseSelectionScriptTest : public SelectionTest
{
protected:
    GeometryDatabaseSelectionScriptTest()
    {
        GetSelectionServices().lastCommandRevisions = [](uint64_t& begin, uint64_t& end)
        {
            begin = s_Begin;
            end = s_End;
            return true;
        };
    }
    // Three curves, the first one selected; the first and the last share a name; the last command
    // created the second and the third.
    std::vector<Curve*> AddCurves()
    {
        m_Database->DestroyAllGeometry();
        std::vector<Curve*> curves;
        for (const wchar_t* name : {L"alpha", L"beta", L"alpha"})
        {
            curves.push_back(AddLine({double(curves.size()), 0, 0}, {double(curves.size()), 1, 0}));
            curves.back()->SetName(name);
        }
        curves[0]->SetSelected(true);
        s_Begin = curves[0]->GetAddedRevision();
        s_End = curves[2]->GetAddedRevision();
        return curves;
    }
    QorVariant Call(const wchar_t* name, std::vector<QorVariant> args = {})
    {
        QorVariant result;
        EXPECT_TRUE(m_Database->CallMethod(name, args.size(), args.data(), result)) << name;
        return result;
    }
    // Selected, Hidden, Locked, showing Points.
    static std::string State(const GeomObjectBase* object)
    {
        std::string state;
        if (object->IsSelected())
            state += 'S';
        if (object->IsHidden())
            state += 'H';
        if (object->IsLocked())
            state += 'L';
        if (object->IsShowingPoints())
            state += 'P';
        return state;
    }

    static inline uint64_t s_Begin = 0;
    static inline uint64_t s_End = 0;
};
} // namespace

TEST_F(GeometryDatabaseSelectionScriptTest, VisibilityAndSelectionMethodsReachTheDocument)
{
    struct Case
    {
        const wchar_t* method;
        std::vector<QorVariant> args;
        std::vector<std::string> states;
        bool showsResult;
    };
    const Case cases[] = {
        {L"hide", {}, {"H", "", ""}, false},
        {L"lock", {}, {"L", "", ""}, false},
        {L"isolate", {}, {"S", "H", "H"}, false},
        {L"isolateLock", {}, {"S", "L", "L"}, false},
        {L"selectAll", {}, {"S", "S", "S"}, false},
        {L"deselectAll", {}, {"", "", ""}, false},
        {L"invertSelection", {}, {"", "S", "S"}, false},
        {L"selectNamed", {QorVariant(L"ALPHA")}, {"S", "", "S"}, false},
        {L"selectLastCreated", {}, {"S", "S", "S"}, false},
        {L"selectLastCreated", {QorVariant(true)}, {"", "S", "S"}, false},
        {L"showPoints", {}, {"SP", "", ""}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::wstring(c.method));
        const std::vector<Curve*> curves = AddCurves();
        const QorVariant result = Call(c.method, c.args);
        if (c.showsResult)
            EXPECT_TRUE(result.ToBool());
        else
            EXPECT_TRUE(result.IsUndefined());
        for (size_t i = 0; i < curves.size(); ++i)
            EXPECT_EQ(State(curves[i]), c.states[i]) << "curve " << i;
        // The isolates stay active until run again; leave none behind for the next case.
        if (std::wstring(c.method).starts_with(L"isolate"))
        {
            Call(c.method);
            EXPECT_EQ(State(curves[1]), "");
        }
    }
}

TEST_F(GeometryDatabaseSelectionScriptTest, SelectNamedNeedsAName)
{
    AddLine({0, 0, 0}, {1, 0, 0});
    for (std::vector<QorVariant> args : {std::vector<QorVariant>{}, {QorVariant(L"")}})
    {
        const QorVariant result = Call(L"selectNamed", args);
        ASSERT_TRUE(result.IsException());
        EXPECT_EQ(result.GetText(), L"Required function argument 1 (string) missing.");
    }
    EXPECT_EQ(m_Database->GetObjects().front()->IsSelected(), false);
}

TEST_F(GeometryDatabaseSelectionScriptTest, GetLastCreatedListsWhatTheLastCommandAdded)
{
    const std::vector<Curve*> curves = AddCurves();
    const QorVariant result = Call(L"getLastCreated");
    const ObjectList* list = dynamic_cast<ObjectList*>(result.ToObject());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetItems().size(), 2u);
    EXPECT_EQ(list->GetItems()[0], curves[1]);
    EXPECT_EQ(list->GetItems()[1], curves[2]);
}
