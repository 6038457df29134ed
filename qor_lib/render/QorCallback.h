#pragma once

// Receives the renderer's reports: a failure to start is shown to the user in
// a widget application with a screen, else logged; reports after start-up and
// diagnostics go to the log.

#include "platform/renderer/Renderer.h"

class QorCallback : public bgfx::CallbackI
{
public:
    void fatal(uint16_t code, const char* message) override;
    void trace(const char* message) override;
};
