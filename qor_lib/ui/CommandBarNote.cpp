// The command manager's use of the command bar's note, through the bar's own page functions: the note is
// taken away as a command starts, which also clears its tooltip, and a command that ended may leave one.

#include "commands/CommandUIContainer.h"
#include "commands/CommandUILink.h"
#include "ui/UIPanel.h"

#include <QWebFrame>

namespace
{
void CallCommandBar(const QString& code)
{
    UIPanel* bar = FindUIPanel(L"qor://ui/CommandBar.htm");
    if (bar && bar->IsLoaded())
        bar->page()->mainFrame()->evaluateJavaScript(code);
}

[[maybe_unused]] const bool s_Installed = []
{
    CommandUILink& link = GetCommandUILink();
    link.clearCommandBarNote = [] { CallCommandBar(QStringLiteral("if (typeof ShowNote === 'function') ShowNote('');")); };
    link.showCommandEndNote = [](const std::wstring& text)
    {
        CallCommandBar(QStringLiteral("if (typeof ShowEndNote === 'function') ShowEndNote(%1);")
                           .arg(QuotedJson(QString::fromStdWString(text))));
    };
    return true;
}();
} // namespace
