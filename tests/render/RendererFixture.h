#pragma once

// Starts the renderer for a test and stops it afterwards.

#include "../platform/renderer/GlTestApp.h"

#include "platform/renderer/Renderer.h"
#include "render/RendererSetup.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class RendererFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_DISPLAY();
        // A settings file of the test's own, absent until written.
        ASSERT_TRUE(m_SettingsDir.isValid());
        Settings.SetIniFile(m_SettingsDir.filePath("qor.ini").toStdWString());
        InitializeBGFX();
        // The renderer logs why it could not start.
        ASSERT_TRUE(IsBGFXInitialized()) << ReadLog();
    }
    void TearDown() override
    {
        ShutdownBGFX();
        EXPECT_FALSE(IsBGFXInitialized());
    }

    QTemporaryDir m_SettingsDir;

    static uint64_t DrawCalls() { return bgfx::getStats()->drawCalls; }
    static uint64_t DrawnElements() { return bgfx::getStats()->drawnElements; }
};
