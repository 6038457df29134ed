/*
 * Keeps the values of a command page's controls between runs and feeds launch parameters into
 * them. InitializePersistentControl puts a control in a shared list and writes its starting value;
 * later the persistCommandControls hook walks that list and stores each value under the same key.
 * Launch parameters also take a second path: the command manager's parameter queue is drained from
 * the front, stops at a control that is not displayed, and goes on when OnControlFirstDisplayed
 * sees that control.
 */
#include "ui/PersistentCommandOptions.h"

#include "commands/CommandManager.h"
#include "commands/CommandUIContainer.h"
#include "commands/CommandUILink.h"
#include "commands/WaitableObjectManager.h"
#include "script/Variant.h"
#include "ui/ElementProperties.h"
#include "ui/WebKitControl.h"

#include <QString>
#include <QWebFrame>

#include <vector>

namespace
{

// The controls whose values go to the option store when their page goes away.
std::vector<QWebElement>& RegisteredControls()
{
    static std::vector<QWebElement> controls;
    return controls;
}

std::wstring ElementId(const QWebElement& element)
{
    return element.attribute(QStringLiteral("id")).toStdWString();
}

// The style switch "persist", true unless the style gives it the value false.
bool PersistStyle(const QWebElement& element)
{
    QWebElement target = element; // evaluating on an element is not a const call
    const QString text =
        target.evaluateJavaScript(QStringLiteral("getComputedStyle(this).getPropertyValue('--persist')")).toString();
    // A custom property can keep the blank after its colon, so "--persist: false" may read as "
    // false"; an unset one reads as empty and counts as true.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || QorVariant(trimmed.toStdWString()).ToBool();
}

// Joins URL and id with no separator: a page ending in Move.htm and the id Distance give a key
// ending in Move.htmDistance. The key is left untouched on failure.
bool KeyOf(const QWebElement& element, std::wstring& key)
{
    const QWebFrame* frame = element.webFrame();
    const std::wstring id = ElementId(element);
    if (!frame || id.empty())
        return false;
    // While the page is still loading its frame has no URL yet, only the one asked for.
    const QUrl address = frame->url().isEmpty() ? frame->requestedUrl() : frame->url();
    const std::wstring url = address.toString().toStdWString();
    if (url.empty())
        return false;
    key = url + id;
    return true;
}

// Lets a parameter named "offset" reach the control "Offset". Option keys, in contrast, keep the
// id's case.
bool SameIdIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

void PersistRegisteredControls()
{
    std::vector<QWebElement>& controls = RegisteredControls();
    for (const QWebElement& element : controls)
        PersistControl(element);
    // A page shown again (a repeated command) keeps its controls; the rest are gone.
    std::vector<QWebElement> kept;
    // Filtering comes after storing, so a control dropped here has had its value offered to the
    // store once more.
    for (const QWebElement& element : controls)
        if (!element.isNull() && element.webFrame() && !element.parent().isNull())
            kept.push_back(element);
    controls.swap(kept);
}

[[maybe_unused]] const bool s_Installed = []
{
    CommandUILink& link = GetCommandUILink();
    link.persistCommandControls = &PersistRegisteredControls;
    link.triggerCommandParamsUIEvents = &TriggerCommandParamsUIEvents;
    return true;
}();

} // namespace

bool IsPersistentCommandUI(WebKitControl& element)
{
    if (!element.IsCommandUI())
        return false;
    // Stays true when the style lookup writes nothing.
    bool persist = true;
    element.GetStyleBooleanProperty(L"persist", persist);
    return persist;
}

bool GetCommandOptionKey(WebKitControl& element, std::wstring& key)
{
    return KeyOf(element.GetWebElement(), key);
}

bool GetCommandOptionValue(WebKitControl& element, const std::wstring& key, QorVariant& value)
{
    value.Clear();
    // An empty parameter does not count here: with Width launched as empty text and 5 in the
    // store, the control starts at 5.
    if (GetCommandLineOptionValue(element.GetWebElement(), false, value))
        return true;
    if (CommandManager* manager = GetCommandManager(); manager && manager->GetOption(key, value))
        return true;
    std::wstring fallback;
    if (element.GetAttribute(L"default", fallback) && !fallback.empty())
    {
        value = QorVariant(fallback);
        return true;
    }
    return false;
}

void SaveCommandOptionValue(const std::wstring& key, const QorVariant& value)
{
    if (CommandManager* manager = GetCommandManager())
        manager->SetOption(key, value);
}

void InitializePersistentControl(WebKitControl& element)
{
    std::wstring key;
    if (!IsPersistentCommandUI(element) || !GetCommandOptionKey(element, key))
        return;
    const QWebElement web = element.GetWebElement();
    // Registered before the lookup, so a control that starts with no value still has its later one
    // stored.
    RegisteredControls().push_back(web);
    QorVariant value;
    if (GetCommandOptionValue(element, key, value))
        SetElementProperty(web, L"value", value);
}

void PersistControl(const QWebElement& element)
{
    std::wstring key;
    if (element.isNull() || !KeyOf(element, key) || !HasProperty(element, L"value"))
        return;
    QorVariant value;
    // An undefined value is skipped, which leaves the value of an earlier run in the store.
    if (GetElementProperty(element, L"value", value) && !value.IsUndefined())
        SaveCommandOptionValue(key, value);
}

bool GetCommandLineOptionValue(const QWebElement& element, bool allowEmpty, QorVariant& value)
{
    // A pending command hides the running one even when it has no parameters of its own; the
    // running command's are then not searched.
    const CommandManager* manager = GetCommandManager();
    const CommandInfo* info = manager ? manager->GetPendingCommand() : nullptr;
    if (!info && manager)
        info = manager->GetRunningCommand();
    const std::wstring id = ElementId(element);
    if (!info || info->parameters.empty() || id.empty())
        return false;
    for (const auto& [name, text] : info->parameters)
    {
        if (!SameIdIgnoringCase(name, id))
            continue;
        // The first matching name decides; a later duplicate is not looked at, even when this one
        // is empty.
        if (text.empty() && !allowEmpty)
            return false;
        value = QorVariant(text);
        return true;
    }
    return false;
}

void TriggerCommandParamUIEvent(const QWebElement& element)
{
    auto* container = dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
    const std::wstring id = ElementId(element);
    if (id.empty() || !container || container->GetTopFrame() != element.webFrame())
        return;
    const bool hasValue = HasProperty(element, L"value");
    // A persistent control took its parameter as its starting value already.
    if (hasValue && PersistStyle(element))
        return;
    QorVariant value;
    // A control without "value", such as a plain button, accepts an empty parameter, since being
    // named is enough to fire its event. One with "value" needs text.
    if (!GetCommandLineOptionValue(element, !hasValue, value))
        return;
    // The value goes in before the event, so a script that handles the event reads the new value.
    if (hasValue)
        SetElementProperty(element, L"value", value);
    FireUIEvent(id.c_str());
}

void TriggerCommandParamsUIEvents()
{
    CommandManager* manager = GetCommandManager();
    auto* container = dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
    if (!manager || !manager->GetRunningCommand() || !container)
        return;
    auto& pending = manager->GetParameterQueue();
    while (!pending.empty())
    {
        const std::wstring id = pending.front().first;
        if (!container->IsElementDisplayed(id))
            return; // the rest waits until this control is shown
        const QWebElement element = container->FindElement(id);
        // Removed before it is applied, so a nested call made while the event is handled cannot
        // apply the same parameter twice. The id above is a copy because this destroys the entry.
        pending.pop_front();
        TriggerCommandParamUIEvent(element);
    }
}

void OnControlFirstDisplayed(WebKitControl& element)
{
    CommandManager* manager = GetCommandManager();
    if (!manager || !manager->GetRunningCommand())
        return;
    auto& pending = manager->GetParameterQueue();
    std::wstring id;
    // Only the front of the queue counts, which keeps the given order. With B and C waiting,
    // showing C changes nothing; showing B applies B, and the last call below then applies C if it
    // is displayed.
    if (pending.empty() || !element.GetAttribute(L"id", id) || !SameIdIgnoringCase(pending.front().first, id))
        return;
    pending.pop_front();
    TriggerCommandParamUIEvent(element.GetWebElement());
    TriggerCommandParamsUIEvents();
}
