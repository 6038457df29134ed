#include "commands/CommandSets.h"

#include "commands/CommandManager.h"

#include <QFile>
#include <QWebFrame>
#include <QXmlStreamReader>

namespace
{
struct PaletteState
{
    QWebElement frame;
    QWebElement button;
};

PaletteState& Open()
{
    static PaletteState state;
    return state;
}

PaletteState& Loading()
{
    static PaletteState state;
    return state;
}

QWebElement Ancestor(QWebElement element, const char* tag)
{
    for (element = element.parent(); !element.isNull(); element = element.parent())
        if (element.tagName().compare(tag, Qt::CaseInsensitive) == 0)
            return element;
    return {};
}

void RemoveFrom(CommandButtonMap& map, const QString& key, const QWebElement& element)
{
    if (key.isEmpty())
        return;
    const auto found = map.find(key.toStdWString());
    if (found == map.end())
        return;
    std::erase(found->second, element);
    if (found->second.empty())
        map.erase(found);
}
} // namespace

bool ReadCommandSetFile(const std::wstring& path, std::vector<std::wstring>& commands)
{
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement())
        return false;
    std::vector<std::wstring> found;
    while (xml.readNextStartElement())
    {
        if (xml.name().compare(QLatin1String("command"), Qt::CaseInsensitive) == 0)
        {
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!text.isEmpty())
                found.push_back(text.toStdWString());
        }
        else
            xml.skipCurrentElement();
    }
    if (xml.hasError())
        return false;
    commands.insert(commands.end(), found.begin(), found.end());
    return true;
}

void RemoveCommandSet(CommandSet_t which)
{
    PaletteState& state = which == CommandSet_Open ? Open() : Loading();
    if (!state.frame.isNull())
    {
        QWebElement row = Ancestor(state.frame, "tr");
        state.frame.removeFromDocument();
        if (!row.isNull() && row.hasAttribute("command_set_added_tr"))
            row.removeFromDocument();
        state.frame = QWebElement();
    }
    if (!state.button.isNull())
    {
        state.button.removeClass("CommandSetOpen");
        state.button = QWebElement();
    }
}

void LoadCommandSetPalette(const CommandSetInfo& set)
{
    RemoveCommandSet(CommandSet_Loading);
    if (set.uiFileName.empty())
        return;
    const QString url = QString::fromStdWString(L"qor://commands/" + set.uiFileName);
    if (!Open().frame.isNull() && Open().frame.attribute("src") == url)
        return;
    const auto buttons = GetCommandSetButtons().find(set.name);
    if (buttons == GetCommandSetButtons().end() || buttons->second.empty())
        return;
    const QWebElement button = buttons->second.front();
    QWebElement buttonRow = Ancestor(button, "tr");
    if (Ancestor(button, "table").isNull() || buttonRow.isNull())
        return;
    buttonRow.prependOutside("<tr command_set_added_tr=\"true\" style=\"display:none\">"
                             "<td colspan=\"4\" style=\"width:100%;text-align:left;padding:0px\"></td></tr>");
    QWebElement cell = buttonRow.previousSibling().firstChild();
    cell.prependInside("<iframe class=\"CommandSetContainer\" scrolling=\"no\" style=\"display:none;width:100%\">"
                       "</iframe>");
    Loading().button = button;
    Loading().frame = cell.firstChild();
    Loading().frame.setAttribute("src", url);
}

bool IsCommandSetPaletteLoading()
{
    return !Loading().frame.isNull();
}

bool IsCommandSetPaletteLoaded()
{
    return IsDocFrameFinishedLoading(Loading().frame);
}

void SwapInCommandSetPalette(const CommandSetInfo* set, bool commandRunning)
{
    if (!Open().frame.isNull() && (!set || IsCommandSetPaletteLoading() || set->uiFileName.empty()))
        RemoveCommandSet(CommandSet_Open);
    if (!set || !GetCommandSetButtons().count(set->name))
        return;
    if (commandRunning)
        SetCommandButtonsActive(GetCommandSetButtons(), set->name, true);
    if (IsCommandSetPaletteLoading())
    {
        RemoveCommandSet(CommandSet_Open);
        Open() = Loading();
        Loading() = PaletteState();
        Open().button.addClass("CommandSetOpen");
        Open().frame.setStyleProperty("display", "block");
        Ancestor(Open().frame, "tr").setStyleProperty("display", "");
    }
}

QWebElement GetOpenCommandSetFrame()
{
    return Open().frame;
}

QWebElement GetCommandSetButton()
{
    return Open().button;
}

CommandButtonMap& GetCommandButtons()
{
    static CommandButtonMap map;
    return map;
}

CommandButtonMap& GetCommandSetButtons()
{
    static CommandButtonMap map;
    return map;
}

void RegisterCommandButton(const QWebElement& element)
{
    if (element.isNull())
        return;
    const CommandInfo* running = GetCommandManager() ? GetCommandManager()->GetRunningCommand() : nullptr;
    const QString command = element.attribute("command");
    if (!command.isEmpty())
    {
        GetCommandButtons()[command.toStdWString()].push_back(element);
        if (running && running->fullText == command.toStdWString())
            SetCommandButtonActive(element, true);
    }
    const QString set = element.attribute("commandset");
    if (!set.isEmpty())
    {
        GetCommandSetButtons()[set.toStdWString()].push_back(element);
        if (running && running->commandSet && running->commandSet->name == set.toStdWString())
            SetCommandButtonActive(element, true);
    }
}

void UnregisterCommandButton(const QWebElement& element)
{
    RemoveFrom(GetCommandButtons(), element.attribute("command"), element);
    RemoveFrom(GetCommandSetButtons(), element.attribute("commandset"), element);
}

void SetCommandButtonActive(QWebElement element, bool active)
{
    if (element.isNull())
        return;
    if (active)
        element.addClass("active");
    else
        element.removeClass("active");
}

void SetCommandButtonsActive(const CommandButtonMap& map, const std::wstring& key, bool active)
{
    const auto found = map.find(key);
    if (found == map.end())
        return;
    for (const QWebElement& element : found->second)
        SetCommandButtonActive(element, active);
}

void ClearCommandSetData()
{
    RemoveCommandSet(CommandSet_Loading);
    RemoveCommandSet(CommandSet_Open);
    GetCommandButtons().clear();
    GetCommandSetButtons().clear();
}

bool IsDocFrameFinishedLoading(const QWebElement& element)
{
    if (element.isNull())
        return false;
    QWebFrame* owner = element.webFrame();
    if (!owner)
        return false;
    for (QWebFrame* child : owner->childFrames())
    {
        if (child->ownerElement() != element)
            continue;
        const QUrl wanted(element.attribute("src"));
        if (child->requestedUrl() != wanted && child->url() != wanted)
            return false;
        return child->evaluateJavaScript("document.readyState").toString() == "complete";
    }
    return false;
}
