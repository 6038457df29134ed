#pragma once

#include "runtime/AppFolders.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "ui/UIPanel.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Test pages live in the application-data folder, served as qor://appdata/<name>.
inline void WriteAppDataPage(const char* name, const QByteArray& html)
{
    QFile file(QString::fromStdWString(GetAppDataDir()) + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(html);
}

// Loads the page into the panel and waits until it and its frames have loaded (at most 10 s).
inline void LoadAndWait(UIPanel& panel, const std::wstring& page)
{
    QEventLoop loop;
    QObject::connect(&panel, &QWebView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    panel.load(page);
    loop.exec();
}

// While it lives, page script errors fail the test instead of showing a box.
class ScriptErrorsFail
{
public:
    ScriptErrorsFail()
    {
        Errors().clear();
        SetScriptErrorDisplay(&Record);
    }
    ~ScriptErrorsFail()
    {
        for (const std::wstring& error : Errors())
            ADD_FAILURE() << QString::fromStdWString(error).toStdString();
        SetScriptErrorDisplay(nullptr);
    }

private:
    static std::vector<std::wstring>& Errors()
    {
        static std::vector<std::wstring> errors;
        return errors;
    }
    static void Record(const ScriptErrorInfo& info, const std::wstring&)
    {
        Errors().push_back(info.message + L" at " + info.source + L":" + std::to_wstring(info.line));
    }
};
