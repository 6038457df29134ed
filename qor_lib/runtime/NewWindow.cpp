/*
 * Starts another process for a new window once the document's save-settings step has run and the
 * settings file is written; a failed start is only logged and returned as false.
 */
#include "runtime/NewWindow.h"

#include "runtime/DocumentComponents.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"

#include "platform/os/NewWindowProcess.h"

#include <QString>

bool OpenNewWindowOSX(const std::vector<std::wstring>& args)
{
    // An empty step is skipped; the file is still written.
    if (const DocumentTeardownFunction& saveSettings =
            GetDocumentTeardownStep(DocumentTeardownStep::SaveSettings))
        saveSettings();
    Settings.WriteIniFile();

    QStringList arguments;
    for (const std::wstring& arg : args)
        arguments << QString::fromStdWString(arg);
    if (StartNewWindowProcess(arguments))
        return true;
    QOR_LOG("Could not start a process for a new window");
    return false;
}

void OnNewWindowTriggered(bool /*checked*/)
{
    OpenNewWindowOSX({});
}
