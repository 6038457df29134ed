// A worker thread's progress in the command area: the progress page goes on top of the command area's
// pages while the work runs, its "progressbar" follows the work done, running out of memory hides the bar,
// and the page goes when the work is over.

#include "TestApplication.h"

#include "commands/CommandUILink.h"
#include "runtime/WorkerThreadProgress.h"
#include "script/Variant.h"

#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace
{

// The command area's page stack and element steps as the progress display drives them.
class PageStack : public CommandUIContainerInterface
{
public:
    void LoadUI(const std::wstring&) override {}
    bool IsFinishedLoading() const override { return true; }
    void FinishLoading() override {}
    bool HasLoadingDoc() const override { return false; }
    void ClearLoadingDoc() override {}
    void ClearUI() override { pages.clear(); }
    size_t GetUIStackSize() const override { return pages.size(); }
    void PersistControls() override {}
    bool IsElementDisplayed(const std::wstring& id) const override { return !displays.count(id) || displays.at(id) != L"none"; }
    bool GetElementProperty(const std::wstring&, const std::wstring&, QorVariant&) override { return false; }
    void SetElementProperty(const std::wstring& id, const std::wstring& name, const QorVariant& value) override
    {
        values[id + L"." + name] = value.ToString();
    }
    void SetElementDisplay(const std::wstring& id, const std::wstring& display) override { displays[id] = display; }
    void PushUI(const std::wstring& url) override { pages.push_back(url); }
    void PopUI() override { pages.pop_back(); }

    std::vector<std::wstring> pages;
    std::map<std::wstring, std::wstring> values;
    std::map<std::wstring, std::wstring> displays;
};

TEST(CommandAreaProgressTest, TheProgressPageShowsTheWorkDoneUntilTheWorkIsOver)
{
    EnsureTestApplication();
    PageStack area;
    CommandUIContainerInterface* const before = GetCommandUIContainer();
    SetCommandUIContainer(&area);
    {
        WorkerThreadProgressHandler progress(L"qor://ui/Progress.htm", 4);
        EXPECT_EQ(area.pages, std::vector<std::wstring>{L"qor://ui/Progress.htm"});
        // A worker reports two of four items; the bar shows it at the first report after 1.5 s.
        std::thread([&] { progress.WorkerThreadProgress(); }).join();
        QTest::qWait(1600);
        std::thread([&] { progress.WorkerThreadProgress(); }).join();
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.values[L"progressbar.value"] == L"50"; }, 3000));
        EXPECT_TRUE(area.IsElementDisplayed(L"progressbar"));
        std::thread([&] { progress.WorkerThreadOutOfMemory(); }).join();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !area.IsElementDisplayed(L"progressbar"); }, 3000));
    }
    EXPECT_TRUE(area.pages.empty()) << "the page goes with the work";
    SetCommandUIContainer(before);
}

} // namespace
