// The base of the display tests' fixtures: a test is skipped when there is no
// X display, and otherwise has a test window (GLTestWindow) of its own.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/RenderManager.h"
#include "support/GLTestWindow.h"

namespace EngineTest
{

class GLTest : public ::testing::Test
{
protected:
    explicit GLTest(int width = GLTestWindow::DefaultWidth, int height = GLTestWindow::DefaultHeight)
        : m_width(width), m_height(height)
    {
    }

    // A fixture that does more in SetUp calls this first and returns when
    // IsSkipped().
    void SetUp() override
    {
        if (!DisplayAvailable())
            GTEST_SKIP() << "no X display";
        m_window = std::make_unique<GLTestWindow>(m_width, m_height);
    }

    Quorin::RenderManager& Renderer() { return m_window->Renderer(); }

    std::unique_ptr<GLTestWindow> m_window;

private:
    int m_width;
    int m_height;
};

} // namespace EngineTest
