/*
 * Opens a hidden GL window through the engine's render manager for display tests and reads colours
 * back from it. It also reads texels from textures and builds solid or picture textures from RGBA
 * bytes. Window pixels count y from the top, while TexelAt uses the texture's bottom-up storage,
 * and PicturePixel converts between the two.
 */
#include "support/GLTestWindow.h"

#include <algorithm>
#include <cstdlib>

#include <epoxy/gl.h>

#include "engine/Shaders.h"
#include "support/LogCapture.h"

namespace EngineTest
{

bool DisplayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    // A DISPLAY variable that is set but empty counts as no display.
    return display != nullptr && display[0] != '\0';
}

void UseSoftwareGL()
{
    // The last argument 0 keeps a value already in the environment, so a caller's own choice wins.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

GLTestWindow::GLTestWindow(int width, int height)
{
    // Capture starts before Init so the renderer's own startup messages are caught too, and
    // software GL is requested before the window opens.
    StartLogCapture();
    UseSoftwareGL();
    Quorin::ResetGlfwErrorRecord();
    m_renderer = std::make_unique<Quorin::RenderManager>();
    m_renderer->Init("Engine test", width, height, Quorin::DefaultVertexShaderSource,
                     Quorin::DefaultFragmentShaderSource, 0xFFFFFFFFu);
}

GLTestWindow::~GLTestWindow()
{
    m_renderer.reset();
    Quorin::ResetGlfwErrorRecord();
}

RGBAColor GLTestWindow::WindowPixel(int x, int yFromTop)
{
    // Reads from the default framebuffer's back buffer, where the frame drawn but not yet swapped
    // lies.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows count from the bottom, so the row is flipped: with a height of 480, yFromTop 0 reads
    // GL row 479.
    glReadPixels(x, m_renderer->m_height - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return RGBAColor(p[0], p[1], p[2], p[3]);
}

RGBAColor TexelAt(const Quorin::GLTexture& texture, int x, int yFromBottom)
{
    // Each call reads the whole texture back, with the bottom row first, so a loop over many
    // texels repeats the full read.
    std::vector<uint8_t> pixels = texture.ReadPixels();
    // The offset is (row * width + x) * 4 bytes; for a 2-wide texture, texel (1, 2) starts at byte
    // (2 * 2 + 1) * 4 = 20.
    const uint8_t* p = &pixels[(static_cast<size_t>(yFromBottom) * texture.m_width + x) * 4];
    return RGBAColor(p[0], p[1], p[2], p[3]);
}

RGBAColor PicturePixel(const Quorin::GLTexture& texture, int x, int yFromTop)
{
    // For a height of 3, the picture's top row (yFromTop 0) is storage row 2.
    return TexelAt(texture, x, texture.m_height - 1 - yFromTop);
}

std::vector<uint8_t> SolidPixels(int width, int height, const RGBAColor& color)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = color.r;
        pixels[i + 1] = color.g;
        pixels[i + 2] = color.b;
        pixels[i + 3] = color.a;
    }
    return pixels;
}

std::shared_ptr<Quorin::GLTexture> SolidTexture(int width, int height, const RGBAColor& color)
{
    return PictureTexture(width, height, SolidPixels(width, height, color));
}

std::shared_ptr<Quorin::GLTexture> PictureTexture(int width, int height, std::vector<uint8_t> pixels)
{
    auto texture = std::make_shared<Quorin::GLTexture>();
    texture->InitFromPixels(width, height, pixels, true);
    return texture;
}

} // namespace EngineTest
