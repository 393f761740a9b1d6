// The stage of the benchmarks that play a screen: a 640x480 window with the
// engine's shaders, the build's Data.000, a locale and a profile behind
// Segment's static pointers, a 640x480 frame target, and one tick and frame
// of a segment as the main loop spends them. Without an X display, or without
// the archive, `error` says why and nothing else is set up: the benchmark
// then skips with that text.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "engine/GLTexture.h"
#include "engine/RenderManager.h"
#include "engine/Shaders.h"
#include "engine/SpriteBatch.h"
#include "foundation/DataManager.h"
#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "presentation/Segment.h"

namespace bench
{

inline const std::string RuntimeDir = ZEPHRA_RUNTIME_DIR "/";
constexpr double Tick = 1.0 / 32.0;

// What one frame cost in drawing work.
struct FrameCounts
{
    bool textPass = false; // the segment's static text was rendered in it
    size_t quads = 0;
    size_t drawCalls = 0;
};

struct ScreenStage
{
    // First: it goes last, after the locale's and the frame's textures.
    std::unique_ptr<Quorin::RenderManager> renderer;
    ConfigData config;
    ProfileData profile;
    Quorin::GLTexture frame;
    std::string error;

    ScreenStage()
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
        {
            error = "no X display (run under xvfb-run)";
            return;
        }
        error = DataManager::Open(RuntimeDir);
        if (!error.empty())
            return;
        renderer = std::make_unique<Quorin::RenderManager>();
        renderer->Init("Zephra benchmark", 640, 480, Quorin::DefaultVertexShaderSource,
                       Quorin::DefaultFragmentShaderSource, 0xFFFFFFFFu);
        Segment::Config = &config;
        Segment::Profile = &profile;
        frame.InitEmpty(glm::ivec2(640, 480), false);
    }

    ~ScreenStage()
    {
        if (!renderer)
            return;
        frame.Delete();
        Segment::DeleteTextTexture();
        Segment::Config = nullptr;
        Segment::Profile = nullptr;
        DataManager::Close();
    }

    ScreenStage(const ScreenStage&) = delete;
    ScreenStage& operator=(const ScreenStage&) = delete;

    // One fixed tick, then the passes into textures and the draw into the
    // frame target.
    FrameCounts TickAndFrame(Segment& segment)
    {
        Quorin::RenderManager& rm = *renderer;
        segment.Update(Tick);
        segment.UpdateShared(Tick);

        FrameCounts counts;
        segment.PreRender(rm, 0.0);
        counts.textPass = !segment.m_textDone;
        segment.RenderText(rm);
        segment.EndRenderText(rm);
        rm.BeginFrameBuffer(glm::vec4(0, 0, 640, 480), frame, nullptr, RGBAColor(14, 14, 14, 255));
        segment.Draw(rm, 0.0);
        counts.quads = rm.m_currentBatch->GetGlyphCount();
        rm.EndFrameBuffer();
        counts.drawCalls = rm.m_currentBatch->GetBatchCount();
        // The driver works on the frame in threads of its own and after the
        // calls return: the frame's cost is counted once the driver is done.
        glFinish();
        return counts;
    }
};

} // namespace bench
