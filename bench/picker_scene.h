#pragma once

// What the point picker's benchmarks share: the application on the X display (xvfb-run), settings in a
// folder of their own, the renderer, a view panel and an empty document, with a picker whose moves go to
// probe pixels.  The scene lives to the end of the process.

#include "database/GeometryDatabase.h"
#include "picking/PointPicker.h"
#include "render/RendererSetup.h"
#include "runtime/Settings.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <QApplication>
#include <QPoint>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

struct PickerScene
{
    QTemporaryDir settings;
    std::unique_ptr<ViewPanel> panel;
    CRefPtr<PointPicker> picker;
    std::vector<QPoint> probes;
};

// A new scene with an empty document, to which the caller adds its objects.
inline PickerScene* StartPickerScene(GeometryDatabase*& database)
{
    static int argc = 1;
    static char name[] = "bench_picker";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        new QApplication(argc, argv); // kept to the end of the process
    }
    auto* scene = new PickerScene;
    Settings.SetIniFile(scene->settings.filePath("qor.ini").toStdWString());
    InitializeBGFX();
    std::atexit([] { ShutdownBGFX(); });
    scene->panel.reset(ViewPanel::Create(nullptr));
    ReleaseDocumentGeometryDatabase();
    database = CreateDocumentGeometryDatabase();
    scene->picker = CreatePointPicker();
    return scene;
}

// The picker's calculation for the mouse at the probe (they are taken in turn).
inline void MoveToProbe(PickerScene& scene, Viewport* viewport, size_t probe)
{
    const QPoint p = scene.probes[probe % scene.probes.size()];
    scene.picker->recalcRequested = true;
    scene.picker->CalculatePoint(viewport, p.x(), p.y());
}
