#include "render/QorCallback.h"

#include "render/RendererSetup.h"
#include "runtime/Log.h"
#include "runtime/ModalState.h"

#include <QGuiApplication>
#include <QString>

namespace
{
// Headless platforms have neither OpenGL nor a screen to show a message on,
// and a modal box there could never be dismissed.
bool HasScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

void QorCallback::fatal(uint16_t code, const char* message)
{
    if (code != uint16_t(bgfx::Fatal::DebugCheck) && !IsBGFXInitialized() && HasScreen())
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
