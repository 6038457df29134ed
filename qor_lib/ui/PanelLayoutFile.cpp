#include "ui/PanelLayoutFile.h"

#include "ui/InterfaceSizes.h"

#include <QDomElement>

namespace
{
// Like a script string turned into a boolean, except that "false" in any case is false too.
bool ParseResizable(const QString& text)
{
    return !text.isEmpty() && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// A pixel size or ems ("12em"); missing or unreadable: the default ems.  At least 20 pixels.
int ParsePanelSize(const QString& text, double defaultEms)
{
    size_t parsed = 0;
    double pixels = 0;
    if (!text.isEmpty() && ParseDefaultSize(text.toStdWString(), parsed))
    {
        pixels = static_cast<double>(parsed);
    }
    else
    {
        double ems = defaultEms;
        ConvertEmsToPixels(ems);
        pixels = ems;
    }
    return pixels < 20 ? 20 : pixels > 100000 ? 100000 : static_cast<int>(pixels);
}
} // namespace

std::vector<PanelLayoutEntry> ReadPanelLayout(const QDomDocument& document)
{
    std::vector<PanelLayoutEntry> entries;
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement())
    {
        const QString tag = element.tagName().toLower();
        if (tag == QLatin1String("viewpanel"))
        {
            PanelLayoutEntry entry;
            entry.kind = PanelLayoutEntry::ViewPanel;
            entries.push_back(entry);
            continue;
        }
        if (tag != QLatin1String("uipanel"))
            continue;
        PanelLayoutEntry entry;
        entry.src = element.attribute(QStringLiteral("src")).toStdWString();
        entry.dock = ParseDock(element.attribute(QStringLiteral("dock")).toStdWString());
        if (entry.src.empty() || entry.dock == DockNone)
            continue;
        QString resizable = element.attribute(QStringLiteral("resizable"));
        if (resizable.isEmpty())
            resizable = element.attribute(QStringLiteral("resizeable"));
        entry.resizable = ParseResizable(resizable);
        if (entry.resizable)
            entry.size = QSize(ParsePanelSize(element.attribute(QStringLiteral("defaultWidth")), 15),
                               ParsePanelSize(element.attribute(QStringLiteral("defaultHeight")), 5));
        entries.push_back(entry);
    }
    return entries;
}

const wchar_t* BuiltInMainWindowLayout()
{
    return LR"(<layout>
  <uipanel src="qor://ui/SidePane.htm" dock="right" resizable="true" defaultWidth="22em"/>
  <uipanel src="qor://ui/BrowserPane.htm" dock="left" resizable="true" defaultWidth="16em"/>
  <uipanel src="qor://ui/CommandBar.htm" dock="bottom"/>
  <uipanel src="qor://ui/ViewTabs.htm" dock="top"/>
  <viewpanel/>
</layout>)";
}
