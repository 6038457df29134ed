#include "objectmodel/HelpPages.h"

#include "commands/CommandInfo.h"
#include "commands/CommandManager.h"
#include "runtime/FileUtils.h"
#include "ui/Dialog.h"

#include <QDesktopServices>
#include <QString>

namespace
{
LocalPageOpener& Opener()
{
    static LocalPageOpener opener;
    return opener;
}
} // namespace

std::wstring GetHelpTopic(const std::wstring& focusedDialogUrl, const std::wstring& runningCommand)
{
    struct DialogTopic
    {
        const wchar_t* page;
        const wchar_t* topic;
    };
    static const DialogTopic dialogs[] = {
        {L"MeshDialog.htm", L"MeshDialog"},
        {L"Options.htm", L"Options"},
        {L"ObjectPropertiesDialog.htm", L"ObjectProperties"},
    };
    std::wstring topic;
    for (const DialogTopic& dialog : dialogs)
        if (focusedDialogUrl.find(dialog.page) != std::wstring::npos)
        {
            topic = dialog.topic;
            break;
        }
    if (topic.empty())
        topic = runningCommand;
    return QString::fromStdWString(topic).toLower().toStdWString();
}

std::wstring GetCurrentHelpTopic()
{
    std::wstring dialogUrl, command;
    if (const Dialog* dialog = GetDialogWithFocus())
        dialogUrl = dialog->GetUrl();
    if (CommandManager* manager = GetCommandManager())
        if (const CommandInfo* running = manager->GetRunningCommand())
            command = running->name;
    return GetHelpTopic(dialogUrl, command);
}

QUrl GetHelpUrl(const std::wstring& docsDir, const std::wstring& language, const std::wstring& topic)
{
    const std::wstring base = docsDir + (topic.empty() ? L"qor_help" : L"qor_command_reference");
    std::wstring page = base + L"_" + language + L".htm";
    if (language.empty() || !FileExists(page))
        page = base + L".htm";
    QUrl url = QUrl::fromLocalFile(QString::fromStdWString(page));
    if (!topic.empty())
        url.setFragment(QString::fromStdWString(topic));
    return url;
}

void SetLocalPageOpener(LocalPageOpener opener)
{
    Opener() = std::move(opener);
}

void OpenLocalPage(const QUrl& url)
{
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
}
