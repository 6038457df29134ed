#include "render/QorCallback.h"

#include "render/RendererSetup.h"
#include "runtime/Log.h"
#include "runtime/ModalState.h"

#include <QString>

void QorCallback::fatal(uint16_t code, const char* message)
{
    if (code != uint16_t(bgfx::Fatal::DebugCheck) && !IsBGFXInitialized())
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
