// Test helper for display tests: a hidden 3.3 core window (Mesa software GL
// under Xvfb) with the engine's render manager and shaders, and pixel reads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GLTexture.h"
#include "engine/RenderManager.h"
#include "foundation/Color.h"

namespace EngineTest
{

// True when an X display is there to open windows on.
bool DisplayAvailable();

// Makes Mesa give a software 3.3 core context (set before the window opens).
void UseSoftwareGL();

class GLTestWindow
{
public:
    static constexpr int DefaultWidth = 640;
    static constexpr int DefaultHeight = 480;

    // Starts log capture, then RenderManager::Init with the engine's shaders,
    // an opaque white clear colour and the given window size.
    explicit GLTestWindow(int width = DefaultWidth, int height = DefaultHeight);
    ~GLTestWindow();

    Quorin::RenderManager& Renderer() { return *m_renderer; }
    Quorin::SpriteBatch& Batch() { return *m_renderer->m_currentBatch; }

    // A pixel of the window's back buffer, x from the left, y from the top.
    RGBAColor WindowPixel(int x, int yFromTop);

private:
    std::unique_ptr<Quorin::RenderManager> m_renderer;
};

// The texel of a texture at (x, y) in its own storage: y = 0 is the bottom
// row (v = 0), as OpenGL keeps it.
RGBAColor TexelAt(const Quorin::GLTexture& texture, int x, int yFromBottom);

// A pixel of a texture as it shows on screen: y = 0 is the picture's top row.
RGBAColor PicturePixel(const Quorin::GLTexture& texture, int x, int yFromTop);

// RGBA pixels of the given size, all of one colour.
std::vector<uint8_t> SolidPixels(int width, int height, const RGBAColor& color);

// A texture of the given size filled with one colour (top row first input).
std::shared_ptr<Quorin::GLTexture> SolidTexture(int width, int height, const RGBAColor& color);

// A texture from top-row-first RGBA pixels, flipped as pictures are.
std::shared_ptr<Quorin::GLTexture> PictureTexture(int width, int height, std::vector<uint8_t> pixels);

} // namespace EngineTest
