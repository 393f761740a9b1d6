// The window on X screens of other depths than the usual 24 bits, each on a
// virtual X server of this test's own: the engine's window, drawn in bands
// of known colours and read back through the X server as a compositing
// manager reads it, with each channel scaled from the screen's bits and the
// alpha bits of a visual that has them.
#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Drawable.h"
#include "engine/support/GLTestWindow.h"
#include "support/ProgramRun.h"

// Last: the X headers' names (Window, None, Status) are not for the headers
// above.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace
{

// One band a colour, drawn over the white of the window's clear: red, green,
// blue, the configuration window's dark grey, a colour of three unlike
// channels and a half-transparent blue; the rest of the window is left as
// cleared.
const struct
{
    RGBAColor drawn;
    RGBAColor shown;
} Bands[] = {
    {{255, 0, 0, 255}, {255, 0, 0, 255}},    {{0, 255, 0, 255}, {0, 255, 0, 255}},
    {{0, 0, 255, 255}, {0, 0, 255, 255}},    {{15, 15, 15, 255}, {15, 15, 15, 255}},
    {{200, 100, 30, 255}, {200, 100, 30, 255}}, {{0, 0, 255, 128}, {127, 127, 255, 255}},
    {{0, 0, 0, 0}, {255, 255, 255, 255}},
};
constexpr int BandWidth = 80;

struct ScreenPixel
{
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255; // 255 where the visual has no alpha bits
};

int Scaled(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 255;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return static_cast<int>((((pixel & mask) >> shift) * 255 + top / 2) / top);
}

// The window's pixels as the X server holds them, x from the left and y
// from the top; empty when they cannot be read.
std::vector<ScreenPixel> ReadScreen(GLFWwindow* window, int& depth)
{
    Display* display = glfwGetX11Display();
    const ::Window native = glfwGetX11Window(window);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, native, &attributes) == 0)
        return {};
    depth = attributes.depth;
    XImage* image = XGetImage(display, native, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    const Visual& visual = *attributes.visual;
    const unsigned long colour = visual.red_mask | visual.green_mask | visual.blue_mask;
    const unsigned long alphaMask =
        attributes.depth > std::popcount(colour) ? ~colour & ((1ul << attributes.depth) - 1) : 0;
    std::vector<ScreenPixel> pixels;
    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels.push_back({Scaled(pixel, visual.red_mask), Scaled(pixel, visual.green_mask),
                              Scaled(pixel, visual.blue_mask), Scaled(pixel, alphaMask)});
        }
    }
    XDestroyImage(image);
    return pixels;
}

} // namespace

// Each band shows its colour, rounded to the screen's bits and no channel
// lost or swapped, and the window is opaque. On a 15- or 16-bit screen the
// window was made on the screen's 32-bit visual with a frame buffer of no
// alpha bits, so its pixels' alpha bits read 0 wherever the clear or a blend
// had written them: under a compositing manager the desktop showed through
// the window. Such a window is made through GLX; on a server without GLX the
// window of EGL's visual is still made and shows its colours.
TEST(ScreenDepths, TheWindowShowsItsColoursOpaqueOnScreensOfEachDepth)
{
    if (!EngineTest::DisplayAvailable())
        GTEST_SKIP() << "no X display";
    const struct
    {
        const char* name;
        std::vector<std::string> options;
        const char* screen; // appended to the display's name
        int tolerance;      // half a step of the screen's coarsest channel, and more
        bool opaque;
    } cases[] = {
        {"15 bits", {"-screen", "0", "1280x1024x15"}, "", 6, true},
        {"16 bits", {"-screen", "0", "1280x1024x16"}, "", 6, true},
        {"24 bits", {"-screen", "0", "1280x1024x24"}, "", 1, true},
        {"30 bits", {"-screen", "0", "1280x1024x30"}, "", 1, true},
        {"a second screen of 16 bits", {"-screen", "1", "800x600x16"}, ".1", 6, true},
        {"16 bits without GLX", {"-screen", "0", "1280x1024x16", "-extension", "GLX"}, "", 6, false},
    };
    const std::string before = std::getenv("DISPLAY");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string display;
        const pid_t server = apptest::StartOwnXServer(display, c.options);
        ASSERT_GT(server, 0) << "Xvfb did not start";
        setenv("DISPLAY", (display + c.screen).c_str(), 1);
        std::vector<ScreenPixel> pixels;
        int depth = 0;
        {
            EngineTest::GLTestWindow window;
            Quorin::RenderManager& renderer = window.Renderer();
            glfwShowWindow(renderer.m_window.m_handle);
            renderer.Begin();
            for (int i = 0; i + 1 < static_cast<int>(std::size(Bands)); ++i)
            {
                Quorin::Box band(glm::vec2(static_cast<float>(i * BandWidth), 0.0f), glm::ivec2(BandWidth, 480),
                                 Bands[i].drawn);
                band.Draw(window.Batch(), 0.0, glm::vec2(0.0f));
            }
            renderer.End();
            renderer.m_window.SwapBuffers();
            glfwPollEvents();
            pixels = ReadScreen(renderer.m_window.m_handle, depth);
        }
        setenv("DISPLAY", before.c_str(), 1);
        apptest::StopOwnXServer(server);

        ASSERT_EQ(pixels.size(), 640u * 480u) << "the window could not be read";
        for (int i = 0; i < static_cast<int>(std::size(Bands)); ++i)
        {
            SCOPED_TRACE("band " + std::to_string(i) + " on a window of depth " + std::to_string(depth));
            const ScreenPixel& shown = pixels[240 * 640 + i * BandWidth + BandWidth / 2];
            EXPECT_NEAR(shown.red, Bands[i].shown.r, c.tolerance);
            EXPECT_NEAR(shown.green, Bands[i].shown.g, c.tolerance);
            EXPECT_NEAR(shown.blue, Bands[i].shown.b, c.tolerance);
        }
        if (!c.opaque)
            continue;
        size_t translucent = 0;
        for (const ScreenPixel& pixel : pixels)
            translucent += pixel.alpha != 255 ? 1 : 0;
        EXPECT_EQ(translucent, 0u) << "of " << pixels.size() << " pixels on a window of depth " << depth;
    }
}
