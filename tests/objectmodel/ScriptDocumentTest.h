#pragma once

// A document with its script objects and command manager but without windows, for tests that drive the
// object model from scripts the way pages and commands do.  The settings file lives in a temporary
// folder; Restart() writes it at shutdown and reads it again, as a session of the program would.

#include "commands/CommandManager.h"
#include "commands/WaitableObjectManager.h"
#include "runtime/Document.h"
#include "runtime/DocumentComponents.h"
#include "runtime/Settings.h"
#include "script/PropertyChange.h"
#include "script/Variant.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// The names of the property-change notices received, in order.
class PropertyNotices : public PropertyChangeEventReceiver
{
public:
    void OnChanged(const std::wstring& name) override { names.push_back(name); }
    std::vector<std::wstring> names;
};

// The application of the object-model tests, made once and kept to the end of the process.
inline void EnsureObjectModelTestApplication()
{
    static int argc = 1;
    static char name[] = "test_objectmodel";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

class ScriptDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelTestApplication();
        ASSERT_TRUE(m_Dir.isValid());
        m_MainWindow = GetDocumentBuildStep(DocumentBuildStep::MainWindow);
        m_Layout = GetDocumentBuildStep(DocumentBuildStep::MainWindowLayout);
        SetDocumentBuildStep(DocumentBuildStep::MainWindow, nullptr);
        SetDocumentBuildStep(DocumentBuildStep::MainWindowLayout, nullptr);
        Start();
    }
    void TearDown() override
    {
        QorDocument::Destroy();
        SetDocumentBuildStep(DocumentBuildStep::MainWindow, m_MainWindow);
        SetDocumentBuildStep(DocumentBuildStep::MainWindowLayout, m_Layout);
        Settings.SetIniFile(L"");
    }

    std::wstring IniPath() const { return m_Dir.filePath("qor.ini").toStdWString(); }

    // A new session over a settings file of the given text.
    void StartWith(const std::string& ini)
    {
        QorDocument::Destroy();
        std::ofstream(m_Dir.filePath("qor.ini").toStdString(), std::ios::binary) << ini;
        Start();
    }
    // Ends the session (its settings are written to the file) and starts another over that file.
    void Restart()
    {
        QorDocument::Destroy();
        ASSERT_TRUE(Settings.WriteIniFile());
        Start();
    }

    // Runs the script text as a command text; the value the function returns comes back as text, an
    // exception as "threw: " and its text.
    static std::wstring Run(const std::wstring& script)
    {
        CommandManager* manager = GetCommandManager();
        manager->SetOption(L"out", QorVariant(std::wstring(L"<not run>")));
        manager->ExecCommand(L"script:try { var out = (function () { " + script +
                                 L" })(); qor.command.setOption('out', String(out)); } catch (e) { "
                                 L"qor.command.setOption('out', 'threw: ' + String(e)); }",
                             false, false);
        QorVariant out;
        manager->GetOption(L"out", out);
        return out.ToString();
    }
    static std::wstring Saved(const std::wstring& section, const std::wstring& key)
    {
        std::wstring value = L"<absent>";
        Settings.GetString(section, key, value);
        return value;
    }

    QTemporaryDir m_Dir;

private:
    void Start()
    {
        // Events queued while nothing waited (a script's cancel) belong to the session that made them.
        GetWaitableObjectManager().ClearWaitableObjectEvents();
        Settings.SetIniFile(IniPath());
        ASSERT_TRUE(QorDocument::Init(L"", L"", false));
    }

    DocumentBuildFunction m_MainWindow;
    DocumentBuildFunction m_Layout;
};
