#include "render/QorCallback.h"

#include "render/RendererSetup.h"
#include "runtime/Log.h"
#include "runtime/ModalState.h"

#include <QApplication>
#include <QString>

namespace
{
// A message box needs widgets and a screen. A process with a GUI application
// but no widget application cannot make one (the toolkit ends the process at
// the first widget), and headless platforms have neither OpenGL nor a screen
// to show a message on: a modal box there could never be dismissed.
bool CanShowMessageBox()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

void QorCallback::fatal(uint16_t code, const char* message)
{
    if (code != uint16_t(bgfx::Fatal::DebugCheck) && !IsBGFXInitialized() && CanShowMessageBox())
    {
        QtMessageBox(QString::fromLocal8Bit(message).toStdWString(), L"Video card initialization failure");
        return;
    }
    QOR_LOG("Renderer: " << message);
}

void QorCallback::trace(const char* message)
{
    QOR_LOG(message);
}
