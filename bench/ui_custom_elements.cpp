// links: qor_lib
// A command page with 200 custom elements (check buttons with their template),
// from the start of its load to its first display, next to the same page
// written with the plain HTML those elements expand to.
#include "runtime/AppFolders.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebFrame>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int c_Elements = 200;

QApplication& App()
{
    static QTemporaryDir config;
    static int argc = 1;
    static char name[] = "bench_ui_custom_elements";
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

// Writes the page into the application-data folder; returns its URL.
std::wstring WritePage(const char* fileName, bool custom)
{
    QString body;
    for (int i = 0; i < c_Elements; ++i)
    {
        const QString id = QStringLiteral("option%1").arg(i);
        body += custom ? QStringLiteral("<qor:CheckButton for=\"%1\">Option %2</qor:CheckButton>\n").arg(id).arg(i)
                       : QStringLiteral("<div class=\"CheckButtonBlock\"><label class=\"CheckButton\"><input "
                                        "type=\"checkbox\" class=\"CheckButtonBox\" id=\"%1\"><span "
                                        "class=\"CheckButtonLabel\">Option %2</span></label></div>\n")
                             .arg(id)
                             .arg(i);
    }
    QFile file(QString::fromStdWString(GetAppDataDir()) + QString::fromLatin1(fileName));
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
                   .arg(body)
                   .toUtf8());
    return L"qor://appdata/" + QString::fromLatin1(fileName).toStdWString();
}

void LoadAndDisplay(benchmark::State& state, const char* fileName, bool custom)
{
    App();
    const std::wstring url = WritePage(fileName, custom);
    QImage image(300, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
    {
        std::unique_ptr<UIPanel> panel(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 600)));
        panel->resize(300, 600);
        QEventLoop loop;
        QObject::connect(panel.get(), &QWebView::loadFinished, &loop, &QEventLoop::quit);
        panel->load(url);
        loop.exec();
        QPainter painter(&image);
        panel->page()->mainFrame()->render(&painter);
        painter.end();
        state.PauseTiming();
        const int found = panel->page()->mainFrame()->evaluateJavaScript(
                                  QStringLiteral("document.querySelectorAll('.CheckButtonBox').length"))
                              .toInt();
        if (found != c_Elements)
            state.SkipWithError("the page did not get all its check boxes");
        panel.reset();
        state.ResumeTiming();
    }
}

void BM_PageWith200CustomElements(benchmark::State& state)
{
    LoadAndDisplay(state, "bench_custom.htm", true);
}
BENCHMARK(BM_PageWith200CustomElements)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageWith200PlainElements(benchmark::State& state)
{
    LoadAndDisplay(state, "bench_plain.htm", false);
}
BENCHMARK(BM_PageWith200PlainElements)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
