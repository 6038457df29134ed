/*
 * Routes named editing commands to a page in two ways: six of them become web actions triggered on
 * the frame's page, and any other non-empty name becomes a script call on the frame's document.
 * The functions without a frame argument take the frame from the focused text field and then use
 * the frame versions, so both kinds choose the same route.
 */
#include "ui/EditCommands.h"

#include "commands/CommandUILink.h"
#include "script/Variant.h"
#include "ui/PageFocus.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QAction>
#include <QWebFrame>
#include <QWebPage>

#include <utility>

namespace
{

// Commands the toolkit runs as the user's own (the clipboard ones may not run
// from page script); the others run through the document's command interface.
bool FindWebAction(const std::wstring& name, QWebPage::WebAction& action)
{
    static const std::pair<const char*, QWebPage::WebAction> c_Actions[] = {
        {"cut", QWebPage::Cut},   {"copy", QWebPage::Copy}, {"paste", QWebPage::Paste},
        {"undo", QWebPage::Undo}, {"redo", QWebPage::Redo}, {"selectall", QWebPage::SelectAll},
    };
    // The table is in lower case, so the wanted name is lowered first: "SelectAll" becomes
    // "selectall" and matches. A miss leaves action unset, so callers may read it only after true.
    const QString wanted = QString::fromStdWString(name).toLower();
    for (const auto& [known, found] : c_Actions)
    {
        if (wanted == QLatin1String(known))
        {
            action = found;
            return true;
        }
    }
    return false;
}

QString CommandCall(const char* function, const std::wstring& name)
{
    // Both values go through one arg call, so a "%1" inside the name is not replaced in turn.
    return QStringLiteral("document.%1(%2)").arg(QLatin1String(function),
                                                 QuoteForPageScript(QString::fromStdWString(name)));
}

// The keyboard handling leaves its keys to a text field being edited in a panel.
[[maybe_unused]] const bool s_Installed = []
{
    GetCommandUILink().isWebTextEditingActive = [](bool& wantsEnter) { return IsWebKitTextEditingActive(&wantsEnter); };
    return true;
}();

} // namespace

bool IsWebKitTextEditingActive(bool* wantsEnter)
{
    const QWebElement element = GetFocusedTextEditElement();
    if (wantsEnter)
    {
        // Written on each call that passes the pointer: with no focused field, the null element's
        // empty attribute resets it to false.
        const QString value = element.attribute(QStringLiteral("wants_enter"));
        *wantsEnter = !value.isEmpty() && QorVariant(value.toStdWString()).ToBool();
    }
    return !element.isNull();
}

void ExecWebKitEditCommand(const std::wstring& name)
{
    // With no focused field the frame is null, which ExecEditCommand ignores.
    ExecEditCommand(GetFocusedTextEditElement().webFrame(), name);
}

bool IsWebKitEditCommandEnabled(const std::wstring& name)
{
    return IsEditCommandEnabled(GetFocusedTextEditElement().webFrame(), name);
}

void ExecEditCommand(QWebFrame* frame, const std::wstring& name)
{
    if (!frame || name.empty())
        return;
    QWebPage::WebAction action;
    if (FindWebAction(name, action))
        frame->page()->triggerAction(action);
    else
        frame->evaluateJavaScript(CommandCall("execCommand", name));
}

bool IsEditCommandEnabled(QWebFrame* frame, const std::wstring& name)
{
    if (!frame || name.empty())
        return false;
    QWebPage::WebAction action;
    if (FindWebAction(name, action))
        return frame->page()->action(action)->isEnabled();
    return frame->evaluateJavaScript(CommandCall("queryCommandEnabled", name)).toBool();
}
