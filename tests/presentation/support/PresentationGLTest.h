// The base of the presentation's display tests: a 640x480 test window, the
// Data.000 that the build packs (opened once per test suite), a locale and a
// profile behind Segment's static pointers, and frames rendered as the main
// loop renders them, read back and written as PNG files into the test's
// working directory (the build tree) to be looked at.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lodepng.h>

#include "engine/GLTexture.h"
#include "engine/RenderManager.h"
#include "foundation/DataManager.h"
#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "presentation/Segment.h"
#include "support/GLTest.h"
#include "support/GLTestWindow.h"
#include "support/Shot.h"

namespace PresentationTest
{

using EngineTest::Shot;

// The main loop's clear colour of the frame target after the intro.
constexpr RGBAColor FrameClear{14, 14, 14, 255};

class PresentationGLTest : public EngineTest::GLTest
{
protected:
    static void SetUpTestSuite()
    {
        s_archiveError = DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/");
    }

    static void TearDownTestSuite() { DataManager::Close(); }

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(s_archiveError, "");
        Segment::Config = &m_config;
        Segment::Profile = &m_profile;
        Segment::GlobalTime = 0.0;
        m_frame.InitEmpty(glm::ivec2(640, 480), false);
    }

    void TearDown() override
    {
        // Statics outlive the test's window: their GPU objects go with it.
        ReleaseStatics();
        Segment::Config = nullptr;
        Segment::Profile = nullptr;
        Segment::Audio = nullptr;
        Segment::NarrationSettings = nullptr;
    }

    // Fixtures that use more statics release them here as well.
    virtual void ReleaseStatics() { Segment::DeleteTextTexture(); }

    // One frame as the main loop draws it: the segment's passes into
    // textures, then its Draw into the 640x480 frame target; with a name the
    // frame is written to presentation_<name>.png.
    Shot RenderFrame(Segment& segment, double t, const std::string& name = std::string(),
                     const std::function<void(Quorin::RenderManager&)>& drawAfter = nullptr)
    {
        Quorin::RenderManager& rm = Renderer();
        segment.PreRender(rm, t);
        segment.RenderText(rm);
        segment.EndRenderText(rm);
        rm.BeginFrameBuffer(glm::vec4(0, 0, 640, 480), m_frame, nullptr, FrameClear);
        segment.Draw(rm, t);
        if (drawAfter)
            drawAfter(rm);
        rm.EndFrameBuffer();
        return Read(m_frame, name);
    }

    // A texture read back top row first; with a name also written as PNG.
    static Shot Read(const Quorin::GLTexture& texture, const std::string& name = std::string())
    {
        Shot shot;
        shot.width = texture.m_width;
        shot.height = texture.m_height;
        shot.pixels = texture.ReadPixels();
        Quorin::FlipRows(shot.pixels, shot.width, shot.height);
        if (!name.empty())
        {
            const std::string file = "presentation_" + name + ".png";
            EXPECT_EQ(lodepng::encode(file, shot.pixels, static_cast<unsigned>(shot.width),
                                      static_cast<unsigned>(shot.height)),
                      0u)
                << file;
            std::printf("wrote %s\n", file.c_str());
        }
        return shot;
    }

    ConfigData m_config;
    ProfileData m_profile;
    Quorin::GLTexture m_frame;

private:
    static inline std::string s_archiveError;
};

} // namespace PresentationTest
