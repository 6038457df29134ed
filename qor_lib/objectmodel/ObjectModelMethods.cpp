// The utilities of the root object "qor": the diagnostic hooks, the log, the clipboard, new lists, help,
// closing the program, the command line and the licence.

#include "objectmodel/HelpPages.h"
#include "objectmodel/ObjectModel.h"
#include "objectmodel/UIObjectModel.h"

#include "render/RenderToImage.h"
#include "render/StaticBuffers.h"
#include "render/ViewportHitTestMaps.h"
#include "runtime/AppFolders.h"
#include "runtime/Log.h"
#include "runtime/Startup.h"
#include "runtime/StringUtils.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "ui/MainWindow.h"

#include <QString>

QorVariant ObjectModel::test(MethodArgs& args)
{
    std::wstring name;
    args.GetArg(0, name);
    const QString hook = QString::fromStdWString(name).toLower();
    if (hook == QLatin1String("speedtest"))
        DoSpeedTest();
    else if (hook == QLatin1String("gpureport"))
        ReportMemorySizes();
    else if (hook == QLatin1String("copyhittestmaptoclipboard"))
        CopyHitTestMapToClipboard();
    return QorVariant();
}

// The log keeps UTF-8, so that script text of any language reads back as written.
QorVariant ObjectModel::getLog(MethodArgs&)
{
    return QString::fromStdString(ReadLog()).toStdWString();
}

QorVariant ObjectModel::log(MethodArgs& args)
{
    std::wstring text;
    if (!args.GetArg(0, text))
        return ThrowRequiredArgMissing(0, text);
    if (!text.empty())
        WriteLog(QString::fromStdWString(text).toStdString());
    return QorVariant();
}

QorVariant ObjectModel::copyTextToClipboard(MethodArgs& args)
{
    std::wstring text;
    if (!args.GetArg(0, text))
        return ThrowRequiredArgMissing(0, text);
    if (!text.empty())
        WriteToClipboard(text);
    return QorVariant();
}

QorVariant ObjectModel::createList(MethodArgs&)
{
    return QorVariant(static_cast<QorScriptable*>(CreateList()));
}

QorVariant ObjectModel::get_version()
{
    return std::wstring(L"4.0");
}

QorVariant ObjectModel::get_majorVersionNumber()
{
    return int32_t(4);
}

QorVariant ObjectModel::launchHelp(MethodArgs&)
{
    // Without the documentation folder there is no page to open.
    if (GetDocsDir().empty())
        return QorVariant();
    const std::wstring language = m_UI ? m_UI->GetLanguage() : std::wstring();
    OpenLocalPage(GetHelpUrl(GetDocsDir(), language, GetCurrentHelpTopic()));
    return QorVariant();
}

QorVariant ObjectModel::exit(MethodArgs& args)
{
    bool skipPrompt = false;
    args.GetArg(0, skipPrompt);
    if (QorMainWindow* window = GetMainWindow())
        window->Exit(skipPrompt);
    return QorVariant();
}

QorVariant ObjectModel::getExecutableCommandLineArgs(MethodArgs&)
{
    QorList* list = CreateList();
    for (const std::wstring& argument : g_CommandLineArgs)
        list->Items().emplace_back(argument);
    return QorVariant(static_cast<QorScriptable*>(list));
}

QorVariant ObjectModel::showEULA(MethodArgs&)
{
    OpenLocalPage(QUrl::fromLocalFile(QString::fromStdWString(GetProcessDir() + L"LicenseAgreement.rtf")));
    return QorVariant();
}
