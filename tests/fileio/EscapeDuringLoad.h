#pragma once

// A load run as with the main window shown (on the loader thread, behind a progress page that does
// nothing), with Escape pressed on its wait as soon as the load has begun waiting.

#include "runtime/AsyncWaiter.h"
#include "runtime/FileLoadPage.h"
#include "runtime/Thread.h"

#include <QTimer>

#include <memory>
#include <vector>

namespace escape_during_load
{
class SilentPage : public FileLoadPage
{
public:
    bool IsMainWindowInitialized() const override { return true; }
    bool IsAppExitCalled() const override { return false; }
    void DisableLaunchingCommands(bool) override {}
    void PushUI(const std::wstring&) override {}
    void PopUI() override {}
    void SetFileNameElement(const std::wstring&, const std::wstring&) override {}
    void SetCommandUIElementProperty(const std::wstring&, const std::wstring&, int) override {}
    void BeginUIUpdate() override {}
    void ShowUI(const std::wstring&) override {}
    void HideUI(const std::wstring&) override {}
    void EndUIUpdate() override {}
};

// The waiters the load makes.
inline std::vector<std::shared_ptr<AsyncWaiter>>& Waiters()
{
    static std::vector<std::shared_ptr<AsyncWaiter>> s_Waiters;
    return s_Waiters;
}

inline std::shared_ptr<AsyncWaiter> RecordWaiter()
{
    SetAsyncWaiterFactory(nullptr);
    std::shared_ptr<AsyncWaiter> waiter = CreateAsyncWaiter();
    SetAsyncWaiterFactory(&RecordWaiter);
    Waiters().push_back(waiter);
    return waiter;
}
} // namespace escape_during_load

// Runs `load`, looking every `intervalMs` for its wait to cancel; returns what the load returned.
template <typename Load> bool EscapeDuringLoad(Load&& load, int intervalMs = 100)
{
    using namespace escape_during_load;
    // The loader thread tells this thread when it ends.
    InitMainThread();
    SilentPage page;
    SetFileLoadPage(&page);
    SetAsyncWaiterFactory(&RecordWaiter);
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout,
                     [&]
                     {
                         if (Waiters().empty())
                             return;
                         escape.stop();
                         Waiters().front()->Cancel();
                     });
    escape.start(intervalMs);
    const bool result = load();
    SetFileLoadPage(nullptr);
    SetAsyncWaiterFactory(nullptr);
    Waiters().clear();
    return result;
}
