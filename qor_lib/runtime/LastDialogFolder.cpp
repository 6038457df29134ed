#include "runtime/LastDialogFolder.h"

#include "runtime/DocumentComponents.h"
#include "runtime/FileUtils.h"
#include "runtime/Settings.h"

namespace
{
std::wstring s_LastFileDialogDirectory;

const std::wstring c_Section = L"Settings";
const std::wstring c_LastFolderKey = L"LastFileDialogDirectory";
const std::wstring c_StartupFolderKey = L"StartupWorkingDirectory";
const std::wstring c_SaveAtExitKey = L"SaveWorkingDirectoryAtExit";

bool BuildStartupWorkingDirectory(const QorDocumentStartInfo&)
{
    InitStartupWorkingDirectory();
    // The object model writes the start-up folder among its settings; until it is there, this is all there
    // is to write.
    if (!GetDocumentTeardownStep(DocumentTeardownStep::SaveSettings))
        SetDocumentTeardownStep(DocumentTeardownStep::SaveSettings, &SaveStartupWorkingDirectory);
    return true;
}

const bool s_StepInstalled = []
{
    SetDocumentBuildStep(DocumentBuildStep::StartupWorkingDirectory, &BuildStartupWorkingDirectory);
    return true;
}();
} // namespace

void SetLastFileDialogDirectory(const std::wstring& folder)
{
    s_LastFileDialogDirectory = folder;
}

const std::wstring& GetLastFileDialogDirectory()
{
    return s_LastFileDialogDirectory;
}

void InitStartupWorkingDirectory()
{
    std::wstring startup;
    if (Settings.GetValue(c_Section, c_StartupFolderKey, startup) && DirExists(startup))
        QorSetCurrentDirectory(startup);
    if (s_LastFileDialogDirectory.empty())
        Settings.GetValue(c_Section, c_LastFolderKey, s_LastFileDialogDirectory);
}

void SaveStartupWorkingDirectory()
{
    bool saveAtExit = false;
    Settings.GetValue(c_Section, c_SaveAtExitKey, saveAtExit);
    if (saveAtExit)
    {
        Settings.SetString(c_Section, c_StartupFolderKey,
                           s_LastFileDialogDirectory.empty() ? QorGetCurrentDirectory()
                                                             : s_LastFileDialogDirectory);
    }
    else
    {
        Settings.SetValue(c_Section, c_SaveAtExitKey, false);
        Settings.AddBlankKeyIfNotPresent(c_Section, c_StartupFolderKey);
    }
    if (!s_LastFileDialogDirectory.empty())
        Settings.SetString(c_Section, c_LastFolderKey, s_LastFileDialogDirectory);
}
