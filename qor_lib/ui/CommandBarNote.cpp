// The command manager takes the command bar's note away as a command starts, through the bar's own page
// function, which also clears the note's tooltip.

#include "commands/CommandUILink.h"
#include "ui/UIPanel.h"

#include <QWebFrame>

namespace
{
[[maybe_unused]] const bool s_Installed = []
{
    GetCommandUILink().clearCommandBarNote = []
    {
        UIPanel* bar = FindUIPanel(L"qor://ui/CommandBar.htm");
        if (bar && bar->IsLoaded())
            bar->page()->mainFrame()->evaluateJavaScript(
                QStringLiteral("if (typeof ShowNote === 'function') ShowNote('');"));
    };
    return true;
}();
} // namespace
