#include "runtime/Assert.h"

#include "runtime/Log.h"
#include "runtime/ModalState.h"
#include "runtime/Startup.h"
#include "runtime/Thread.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

std::atomic<bool> g_RunningCommandLineStartupScript{false};

namespace
{
// Assertions come from any thread: both flags are shared.
std::atomic<bool> s_InAssert{false};
std::atomic<bool> s_IgnoreAll{false};

const char c_GenericAssertText[] =
    "Qor has detected an unexpected condition (non-fatal).\n\nPlease help make Qor more stable by reporting "
    "this issue - this will take a snapshot of some stuff in memory so that the problem can be analyzed "
    "further.";
} // namespace

std::string BuildAssertString(const char* expression, const char* message, const char* file, unsigned line)
{
    std::string text = "Assert failed   File: ";
    text += file != nullptr ? file : "";
    text += "  Line: " + std::to_string(line) + "\n\n";
    if (message != nullptr)
        text += std::string(message) + "\n\n";
    if (expression != nullptr)
        text += expression;
    text += "\n";
    return text;
}

void ShowAssertDialog(AssertDialogInfo* info)
{
    if (!IsMainThread())
    {
        RunOnMainThreadImpl(false, &ShowAssertDialog, info);
        return;
    }
    // Without an expression there is nothing specific to show or to break on.
    const bool generic = info->generic || info->expression == nullptr;

    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QStringLiteral("Unexpected condition (assert failed)"));
    box.setText(generic ? QString::fromUtf8(c_GenericAssertText)
                        : QString::fromStdString(
                              BuildAssertString(info->expression, info->message, info->file, info->line)));
    QPushButton* report = box.addButton(QStringLiteral("   Report   "), QMessageBox::ActionRole);
    QPushButton* ignore = box.addButton(QStringLiteral("   Ignore   "), QMessageBox::ActionRole);
    QPushButton* ignoreAll = box.addButton(QStringLiteral("   Ignore All   "), QMessageBox::ActionRole);
    QPushButton* brk = generic ? nullptr : box.addButton(QStringLiteral("Brk"), QMessageBox::ActionRole);
    box.setDefaultButton(report);
    box.setEscapeButton(ignore);
    if (auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox")))
        buttons->setCenterButtons(true);

    ExecQMessageBox(box);

    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == report)
        info->result = AssertDialogInfo::Report;
    else if (clicked == ignore)
        info->result = AssertDialogInfo::Ignore;
    else if (clicked == ignoreAll)
        info->result = AssertDialogInfo::IgnoreAll;
    else if (clicked != nullptr && clicked == brk)
        info->result = AssertDialogInfo::Break;
}

bool DoAssert(const char* expression, const char* message, const char* file, unsigned line, bool generic)
{
    if (g_RunningCommandLineStartupScript || g_AttachedToCommandProcessor)
        return false;
    if (s_InAssert.exchange(true))
        return false;

    WriteLog(BuildAssertString(expression, message, file, line) + "\n");
    bool breakRequested = false;
    if (!s_IgnoreAll)
    {
        AssertDialogInfo info;
        info.expression = expression;
        info.message = message;
        info.file = file;
        info.line = line;
        info.generic = generic;
        ShowAssertDialog(&info);
        if (info.result == AssertDialogInfo::IgnoreAll)
            s_IgnoreAll = true;
        breakRequested = info.result == AssertDialogInfo::Break;
    }
    s_InAssert = false;
    return breakRequested;
}
