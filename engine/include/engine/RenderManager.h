// Owner of everything the engine draws with: window, shader program, camera,
// one framebuffer object for drawing into textures, and the sprite batch.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "foundation/Color.h"
#include "engine/GLTexture.h"
#include "engine/Shaders.h"
#include "engine/SpriteBatch.h"
#include "engine/Window.h"

namespace Quorin
{

// A pass draws to the window (Begin ... End) or into a texture
// (BeginFrameBuffer ... EndFrameBuffer); between them callers draw into
// *m_currentBatch. Passes never nest.
class RenderManager
{
public:
    RenderManager() = default;
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // clearColor: lowest byte red, then green, blue, alpha.
    void Init(const std::string& title, int width, int height, const std::string& vertexSource,
              const std::string& fragmentSource, uint32_t clearColor);
    void InitShaders(const std::string& vertexSource, const std::string& fragmentSource);
    // Before Init: Init keeps the shaders' sources instead of compiling
    // them, which costs a software renderer much of a first frame; they are
    // made by MakeShaders or, at the latest, just before a pass first draws
    // anything. A pass that draws nothing presents its clear without them.
    void MakeShadersLater() { m_shadersPending = true; }
    // Compiles and links the shaders that Init kept; nothing when made.
    void MakeShaders();
    bool ShadersMade() const { return !m_shadersPending; }
    void SwitchToMainContext();
    void ClearScreen();
    // viewport is (x, y, width, height) or null for the whole window; batch
    // null means m_currentBatch. Without clear the target keeps its pixels
    // until the caller clears it (ClearScreen before End).
    void Begin(const glm::vec4* viewport = nullptr, SpriteBatch* batch = nullptr, bool clear = true);
    void End();
    // rect is (x, y, width, height); every caller passes the target's size.
    void BeginFrameBuffer(const glm::vec4& rect, GLTexture& target, SpriteBatch* batch = nullptr,
                          const RGBAColor& clear = RGBAColor(0, 0, 0, 0));
    void EndFrameBuffer(SpriteBatch* batch = nullptr);
    // Ends the pass begun without drawing what was drawn into its batch:
    // the window or the target keeps what it showed (a texture's pass has
    // cleared it already).
    void Discard();
    void DiscardFrameBuffer();

    int m_width = 640;
    int m_height = 480;
    Window m_window;
    GLSLProgram m_shaders;
    OrthoCamera m_camera;
    RGBAColor m_clearColor{0, 0, 0, 0};
    uint32_t m_frameBuffer = 0;
    uint32_t* m_activeFrameBuffer = nullptr;
    SpriteBatch m_spriteBatch;
    SpriteBatch* m_currentBatch = &m_spriteBatch;

private:
    // Back to the window after a pass into a texture.
    void LeaveFrameBuffer();
    // The program in use, with the sampler and this pass's projection.
    void UseShaders();

    // Locations of "tSampler" and "pm" in m_shaders; -1 until the first pass.
    int m_samplerUniform = -1;
    int m_projectionUniform = -1;
    // MakeShadersLater: the sources Init kept, until MakeShaders.
    bool m_shadersPending = false;
    std::string m_vertexSource;
    std::string m_fragmentSource;
};

} // namespace Quorin
