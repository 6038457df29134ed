#include "ui/CalculatingDialog.h"

#include "commands/WaitableObjectManager.h"
#include "runtime/DialogServices.h"
#include "runtime/EventLoop.h"
#include "runtime/WindowPlacement.h"
#include "ui/Dialog.h"
#include "ui/UIClock.h"

#include <QApplication>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>

namespace
{

constexpr uint64_t c_DialogDelayMilliseconds = 1000;
// How often the blocker looks at the clock; the dialog shows on the first look past the delay.
constexpr int c_CheckMilliseconds = 250;

const wchar_t* const c_CalculatingPage =
    L"<html><body class=\"DialogBody\">"
    L"<div style=\"padding:1em;\"><qor:Text textid=\"Calculating\"></qor:Text></div>"
    L"<div style=\"text-align:center;\">"
    L"<qor:PushButton id=\"cancel\" class=\"SlimBtn\" style=\"--fireUIEvent:true\">"
    L"<qor:Text textid=\"Command cancel button\"></qor:Text></qor:PushButton>"
    L"</div></body></html>";

// Takes all input while it exists, without being seen or taking the focus.
class BlockerWidget : public QWidget
{
public:
    BlockerWidget()
        : QWidget(GetMainWindowWidget(), Qt::Window | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus |
                                             Qt::CustomizeWindowHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowOpacity(0);
        setWindowModality(Qt::ApplicationModal);
        m_TimerId = startTimer(c_CheckMilliseconds, Qt::CoarseTimer);
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == m_TimerId)
            CheckCalculatingDialog();
    }

private:
    int m_TimerId = 0;
};

struct CalculatingState
{
    QPointer<QWidget> focus;
    QPointer<BlockerWidget> blocker;
    CRefPtr<Dialog> dialog;
    uint64_t startedAt = 0;
    int startLevel = 0;
    int depth = 0;
};
CalculatingState s_State;

void ShowCalculatingDialog()
{
    DialogManager* manager = GetDialogManager();
    if (!manager || s_State.dialog)
        return;
    manager->CreateDialogWindow(GetMainWindowWidget(), c_CalculatingPage, L"noCloseButton", s_State.dialog);
    if (s_State.dialog)
        if (PopupWindowFrame* frame = s_State.dialog->GetFrameWidget())
            frame->setWindowModality(Qt::ApplicationModal);
    if (s_State.blocker)
        s_State.blocker->hide();
}

} // namespace

void StartCalculatingDialog()
{
    if (s_State.depth++ > 0)
        return;
    s_State.focus = QApplication::focusWidget();
    s_State.startedAt = GetUIClock();
    s_State.startLevel = GetEventLoopNestingLevel();
    auto* blocker = new BlockerWidget;
    s_State.blocker = blocker;
    CenterWindow(blocker);
    blocker->show();
}

void EndCalculatingDialog()
{
    if (s_State.depth == 0 || --s_State.depth > 0)
        return;
    // Hidden at once, so that input flows again; deleted later, since this may
    // run in the blocker's own timer.
    if (BlockerWidget* blocker = s_State.blocker.data())
    {
        blocker->hide();
        blocker->deleteLater();
        s_State.blocker = nullptr;
    }
    CRefPtr<Dialog> dialog;
    std::swap(dialog, s_State.dialog);
    if (dialog)
        if (PopupWindowFrame* frame = dialog->GetFrameWidget())
            frame->close();
    if (QWidget* focus = s_State.focus.data())
        focus->window()->activateWindow();
    s_State.focus = nullptr;
}

bool InCalculatingDialog()
{
    return s_State.blocker || s_State.dialog;
}

bool IsCalculatingDialogShown()
{
    return s_State.dialog != nullptr;
}

void CheckCalculatingDialog()
{
    if (s_State.depth == 0)
        return;
    // A calculation waits in a loop nested in the one it started from; back
    // at that level with nobody waiting, the starter has gone without ending.
    if (GetEventLoopNestingLevel() <= s_State.startLevel && !GetWaitableObjectManager().GetActiveWaitableObject())
    {
        s_State.depth = 1;
        EndCalculatingDialog();
        return;
    }
    if (!s_State.dialog && GetUIClock() - s_State.startedAt >= c_DialogDelayMilliseconds)
        ShowCalculatingDialog();
}
