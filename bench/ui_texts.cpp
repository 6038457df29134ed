// links: qor_lib
// The interface's texts: a 10,000-key string table loaded and every key looked
// up, and a language switch that refreshes a page of 1,000 qor:Text elements.
#include "runtime/AppFolders.h"
#include "ui/StringTables.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QWebFrame>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int c_Keys = 10000;
constexpr int c_Elements = 1000;

QApplication& App()
{
    static QTemporaryDir config;
    static int argc = 1;
    static char name[] = "bench_ui_texts";
    static char* argv[] = {name, nullptr};
    static QApplication* app = []
    {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        InitWebKit();
        return made;
    }();
    return *app;
}

std::wstring Key(int i)
{
    return L"Benchmark text number " + std::to_wstring(i);
}

void BM_LoadTableAndLookUpEveryKey(benchmark::State& state)
{
    std::wstring text;
    for (int i = 0; i < c_Keys; ++i)
        text += Key(i) + L"=The text of entry " + std::to_wstring(i) + L"\r\n";
    for (auto _ : state)
    {
        StringTable table;
        table.PopulateFromString(text);
        size_t found = 0;
        for (int i = 0; i < c_Keys; ++i)
            found += table.Find(Key(i)) != nullptr;
        if (found != c_Keys)
            state.SkipWithError("a key was not found");
    }
}
BENCHMARK(BM_LoadTableAndLookUpEveryKey)->Unit(benchmark::kMillisecond);

// The language table lies beside the program, where tables are looked for after the UI folder.
void BM_LanguageSwitchRefreshes1000Texts(benchmark::State& state)
{
    App();
    const QString table = QString::fromStdWString(GetProcessDir()) + QStringLiteral("BenchlandStrings.txt");
    QFile file(table);
    file.open(QIODevice::WriteOnly);
    file.write("Save As=Speichern unter\nExport=Exportieren\n");
    file.close();
    QString body;
    for (int i = 0; i < c_Elements; ++i)
        body += QStringLiteral("<p><qor:Text textid=\"%1\"></qor:Text></p>").arg(i % 2 ? "Save As" : "Export");
    QFile page(QString::fromStdWString(GetAppDataDir()) + QStringLiteral("bench_texts.htm"));
    page.open(QIODevice::WriteOnly);
    page.write(QStringLiteral("<!DOCTYPE html><html><body>%1</body></html>").arg(body).toUtf8());
    page.close();
    std::unique_ptr<UIPanel> panel(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 600)));
    QEventLoop loop;
    QObject::connect(panel.get(), &QWebView::loadFinished, &loop, &QEventLoop::quit);
    panel->load(L"qor://appdata/bench_texts.htm");
    loop.exec();
    bool german = false;
    for (auto _ : state)
    {
        german = !german;
        UpdateLanguage(german ? L"Benchland" : L"English");
    }
    UpdateLanguage(L"English");
    const QString shown = panel->page()->mainFrame()->evaluateJavaScript(
                                   QStringLiteral("document.querySelector('qor\\\\:Text').innerHTML"))
                              .toString();
    if (shown != QStringLiteral("Export"))
        state.SkipWithError("the texts did not follow the language");
    QFile::remove(table);
}
BENCHMARK(BM_LanguageSwitchRefreshes1000Texts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
