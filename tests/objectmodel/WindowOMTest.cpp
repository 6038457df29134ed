// The window script object over a plain top-level widget: the modal loop and the value the dialog ends
// with, the state notices, and moving and resizing with the argument forms scripts use.

#include "objectmodel/WindowOM.h"
#include "ScriptDocumentTest.h"
#include "script/Dictionary.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// A parentless widget and a script object over it are made anew for each test, and the names of
// announced property changes collect in m_Notices. Call and Read reach members by their script
// names, so the name lookup is tested along with the behaviour.
class WindowOMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelTestApplication();
        m_Window = new QWidget();
        m_Window->setMinimumSize(120, 80);
        m_Object = new WindowOM(m_Window);
        m_Object->GetPropertyChangeEventSource().Connect(&m_Notices);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, m_Notices before m_Object, so without this step
        // the event source would outlive a listener that is still connected to it.
        m_Object->GetPropertyChangeEventSource().Disconnect(&m_Notices, true);
        // The widget has no parent to free it. QPointer turns null if the widget has already been
        // destroyed, and deleting null does nothing.
        delete m_Window.data();
    }
    QorVariant Call(const wchar_t* method, std::vector<QorVariant> args = {})
    {
        QorVariant result;
        // True does not mean that the script call succeeded: endDialog without arguments passes
        // this check and still leaves an exception in the result.
        EXPECT_TRUE(m_Object->CallMethod(method, args.size(), args.data(), result))
            << QString::fromWCharArray(method).toStdString();
        return result;
    }
    bool Read(const wchar_t* property)
    {
        QorVariant value;
        EXPECT_TRUE(m_Object->GetProperty(property, value));
        return value.ToBool();
    }
    static std::pair<int, int> Pair(const QorVariant& bag, const wchar_t* first, const wchar_t* second)
    {
        QorVariant a, b;
        bag.ToObject()->GetProperty(first, a);
        bag.ToObject()->GetProperty(second, b);
        return {a.ToInt32(), b.ToInt32()};
    }
    // Runs `act` once the modal loop has started.
    static void InTheLoop(std::function<void()> act) { QTimer::singleShot(0, act); }

    QPointer<QWidget> m_Window;
    CRefPtr<WindowOM> m_Object;
    PropertyNotices m_Notices;
};

TEST_F(WindowOMTest, TheFirstEndOfTheDialogWinsAndAClosedLoopGivesMinusOne)
{
    EXPECT_EQ(m_Object->get_dialogReturnValue().ToInt32(), -1);
    QorVariant nested;
    // The action has to be queued before doModal is called, since that call blocks until the loop
    // ends. The captured references stay valid because the lambda runs inside that call.
    InTheLoop(
        [&]
        {
            nested = Call(L"doModal");
            Call(L"endDialog", {QorVariant(int32_t(1))});
            // Comes too late: 1 is already stored, so 2 changes neither what doModal returns nor
            // dialogReturnValue.
            Call(L"endDialog", {QorVariant(int32_t(2))});
        });
    EXPECT_EQ(Call(L"doModal").ToInt32(), 1);
    EXPECT_EQ(nested.ToInt32(), -1) << "a second loop of the same window answers at once";
    EXPECT_EQ(m_Object->get_dialogReturnValue().ToInt32(), 1);
    // Ended: no loop again, the stored value at once.
    EXPECT_EQ(Call(L"doModal").ToInt32(), 1);
    EXPECT_TRUE(Call(L"endDialog").IsException());

    // The close box ends a running loop with -1 and announces the closed state.
    CRefPtr<WindowOM> closing(new WindowOM(new QWidget()));
    // Fetched now because GetWindow answers null once the window is closed, and the test still has
    // to delete the widget at the end.
    QWidget* window = closing->GetWindow();
    closing->GetPropertyChangeEventSource().Connect(&m_Notices);
    InTheLoop([&] { closing->OnWindowClosed(); });
    EXPECT_EQ(closing->DoModal().ToInt32(), -1);
    QorVariant closed;
    closing->GetProperty(L"isClosed", closed);
    EXPECT_TRUE(closed.ToBool());
    // The list is shared with m_Object and has not been cleared, so the exact match also shows
    // that the endDialog calls above announced nothing.
    EXPECT_EQ(m_Notices.names, std::vector<std::wstring>{L"isClosed"});
    EXPECT_EQ(closing->GetWindow(), nullptr);
    QorVariant size;
    // After closing, the size query still returns an object, with zeros in it, so width and height
    // remain readable.
    closing->CallMethod(L"getFrameSize", 0, nullptr, size);
    EXPECT_EQ(Pair(size, L"width", L"height"), std::make_pair(0, 0));
    closing->GetPropertyChangeEventSource().Disconnect(&m_Notices, true);
    delete window;
}

TEST_F(WindowOMTest, StateChangesAreAnnouncedAndMaximizedAlwaysReadsFalse)
{
    m_Window->show();
    // There is no field for isMaximized because the expected reading is false in every row, even
    // right after maximize, which announces that property all the same.
    struct Step
    {
        const wchar_t* method;
        std::vector<std::wstring> notices;
        bool minimized, restored;
    };
    // The rows run in order on one window and depend on each other. A change announces the state
    // being left, then the one entered: minimize after maximize gives isMaximized, isMinimized.
    // The second restore changes nothing and must stay silent.
    const Step steps[] = {
        // The first change has no old state to announce.
        {L"maximize", {L"isMaximized"}, false, false},
        {L"minimize", {L"isMaximized", L"isMinimized"}, true, false},
        {L"restore", {L"isMinimized", L"isRestored"}, false, true},
        {L"restore", {}, false, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(QString::fromWCharArray(step.method).toStdString());
        m_Notices.names.clear();
        Call(step.method);
        // The window classes report every state change of their window.
        m_Object->OnWindowPositionChanged();
        EXPECT_EQ(m_Notices.names, step.notices);
        EXPECT_FALSE(Read(L"isMaximized"));
        EXPECT_EQ(Read(L"isMinimized"), step.minimized);
        EXPECT_EQ(Read(L"isRestored"), step.restored);
        EXPECT_FALSE(Read(L"isClosed"));
    }
    EXPECT_FALSE(Call(L"canChangeMaximizedSize").ToBool());
    EXPECT_TRUE(Call(L"contentChanged").IsUndefined());
}

TEST_F(WindowOMTest, MovesAndSizesTakeNumbersOrObjects)
{
    // Script objects with x/y or width/height stand in for the object literals pages pass.
    auto bag = [](std::initializer_list<std::pair<const wchar_t*, int>> values)
    {
        auto* object = new DictionaryObject();
        for (const auto& [name, value] : values)
            object->AddProperty(name, QorVariant(int32_t(value)));
        return QorVariant(static_cast<QorScriptable*>(object));
    };
    // One call of GetXYValues: rest is empty when the script passes a single argument, wantSize
    // asks for width and height first, and x and y count only when read is true.
    struct Case
    {
        QorVariant first;
        std::vector<QorVariant> rest;
        bool wantSize, read;
        int x, y;
    };
    // Fractions are cut toward zero: 4.9 gives 4 and -2.7 gives -2, where rounding down would give
    // -3. Strings and booleans are refused even where they could be converted. With both pairs in
    // one object wantSize chooses, 30 and 40 or 1 and 2; with x and y alone a size query takes
    // those, and half a pair is refused.
    const Case cases[] = {
        {QorVariant(int32_t(3)), {QorVariant(4.9)}, false, true, 3, 4},
        {QorVariant(-2.7), {QorVariant(int32_t(5))}, true, true, -2, 5},
        {QorVariant(int32_t(3)), {}, false, false, 0, 0},
        {QorVariant(int32_t(3)), {QorVariant(L"4")}, false, false, 0, 0},
        {bag({{L"width", 30}, {L"height", 40}, {L"x", 1}, {L"y", 2}}), {}, true, true, 30, 40},
        {bag({{L"width", 30}, {L"height", 40}, {L"x", 1}, {L"y", 2}}), {}, false, true, 1, 2},
        {bag({{L"x", 7}, {L"y", 8}}), {}, true, true, 7, 8},
        {bag({{L"width", 30}}), {}, true, false, 0, 0},
        {QorVariant(L"10"), {QorVariant(int32_t(10))}, false, false, 0, 0},
        {QorVariant(true), {QorVariant(int32_t(10))}, false, false, 0, 0},
        {QorVariant(static_cast<QorScriptable*>(nullptr)), {}, true, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromStdWString(c.first.ToString()).toStdString());
        int32_t x = 0, y = 0;
        EXPECT_EQ(GetXYValues(c.first, c.rest.empty() ? nullptr : &c.rest[0], c.wantSize, x, y), c.read);
        if (c.read)
            EXPECT_EQ(std::make_pair(int(x), int(y)), std::make_pair(c.x, c.y));
    }

    m_Window->show();
    Call(L"move", {QorVariant(int32_t(50)), QorVariant(int32_t(60))});
    EXPECT_EQ(Pair(Call(L"getPosition"), L"x", L"y"), std::make_pair(50, 60));
    // Off every screen, or arguments that do not read: the window stays.
    Call(L"move", {QorVariant(int32_t(-100000)), QorVariant(int32_t(-100000))});
    // One unreadable argument rejects the whole move: the valid 80 is not applied either.
    Call(L"move", {QorVariant(L"70"), QorVariant(int32_t(80))});
    EXPECT_EQ(Pair(Call(L"getPosition"), L"x", L"y"), std::make_pair(50, 60));

    Call(L"resize", {bag({{L"width", 300}, {L"height", 200}})});
    EXPECT_EQ(Pair(Call(L"getSize"), L"width", L"height"), std::make_pair(300, 200));
    Call(L"resize", {bag({{L"x", 310}, {L"y", 210}})});
    EXPECT_EQ(Pair(Call(L"getSize"), L"width", L"height"), std::make_pair(310, 210));
    const std::pair<int, int> frame = Pair(Call(L"getFrameSize"), L"width", L"height");
    // Just a lower bound can be tested, since the border and title bar around the content depend
    // on the platform.
    EXPECT_GE(frame.first, 310);
    EXPECT_GE(frame.second, 210);
    // Never below the window's minimum size: a script cannot make it vanish.
    Call(L"resize", {QorVariant(int32_t(0)), QorVariant(int32_t(-5))});
    EXPECT_EQ(Pair(Call(L"getSize"), L"width", L"height"), std::make_pair(120, 80));
    for (const wchar_t* method : {L"move", L"resize"})
        EXPECT_EQ(Call(method).GetText(), L"Required function argument 1 (variant) missing.");
}
} // namespace
