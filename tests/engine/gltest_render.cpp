// Drawing for real: a hidden window with a software 3.3 core context, the
// engine's shaders, passes into textures and into the window, and pixels
// read back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include "engine/Drawable.h"
#include "engine/FrameChange.h"
#include "engine/QuorinException.h"
#include "engine/RenderManager.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"
#include "support/PngMaker.h"
#include "support/TestColors.h"
#include "support/ThrownText.h"

using namespace Quorin;
using namespace EngineTest;

namespace
{

// Fixture on GLTest whose two helpers give each test a fresh render target and the rectangle that
// covers it, the pair most tests hand to BeginFrameBuffer so that a pass spans the whole texture.
class Render : public GLTest
{
protected:
    // A render target of the given size.
    std::shared_ptr<GLTexture> Target(int width, int height)
    {
        // Every call makes a new texture, and making one counts as a texture write (the "made"
        // case in EveryWriteOfATexturesPixelsIsCounted relies on this).
        auto target = std::make_shared<GLTexture>();
        target->InitEmpty(glm::ivec2(width, height), false);
        return target;
    }

    // The rectangle is x, y, width, height from the top left, so a 256 x 64 target gives (0, 0,
    // 256, 64).
    glm::vec4 Whole(const GLTexture& t) { return glm::vec4(0, 0, t.m_width, t.m_height); }
};

} // namespace

// The fixture's renderer must come up with a 640 x 480 window, its own framebuffer object active,
// a white clear colour and this thread as the texture owner.
TEST_F(Render, WindowAndContextAreUp)
{
    EXPECT_NE(Renderer().m_window.m_handle, nullptr);
    EXPECT_EQ(Renderer().m_window.m_width, 640);
    EXPECT_EQ(Renderer().m_window.m_height, 480);
    EXPECT_TRUE(GLTexture::IsOwnerThread());
    EXPECT_NE(Renderer().m_frameBuffer, 0u);
    EXPECT_EQ(Renderer().m_activeFrameBuffer, &Renderer().m_frameBuffer);
    EXPECT_EQ(Renderer().m_clearColor, White);
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Folds the version into one number, so 3.3 gives 33 and 4.5 gives 45; this holds while the
    // minor version stays below 10.
    EXPECT_GE(major * 10 + minor, 33);
    // Each line must appear somewhere in the captured start-up log; their order is not checked.
    for (const char* line : {"Init rendermanager...", "Attempting to Initialize GLFW...", "GLFW initialized.",
                             "Initializing OpenGL...", "OpenGL initialized.", "Created window.",
                             "*** OpenGL version: ", "*** GLSL version: ",
                             "**** Switching to main context ****"})
        EXPECT_TRUE(LogContains(line)) << line;
    // Start-up must leave no window-library error on record, or later checks would fail on it.
    EXPECT_TRUE(GetGlfwErrorCodes().empty());
}

TEST_F(Render, WindowOperations)
{
    Window& window = Renderer().m_window;
    // Setting the same suffix twice must not append it twice: the title keeps a single copy.
    window.SetTitleSuffix("- Classic flavor");
    window.SetTitleSuffix("- Classic flavor");
    EXPECT_EQ(window.GetCurrentTitle(), "Engine test - Classic flavor");
    window.ResetTitle();
    EXPECT_EQ(window.GetCurrentTitle(), "Engine test");
    // A suffix set just before SetFullscreen(false) is expected to be gone afterwards, leaving the
    // bare title.
    window.SetTitleSuffix("- Other flavor");
    window.SetFullscreen(false);
    EXPECT_EQ(window.GetCurrentTitle(), "Engine test");

    window.SetVSync(false);
    // Each SwapBuffers adds exactly one to m_frameCount.
    const uint64_t before = window.m_frameCount;
    window.SwapBuffers();
    window.SwapBuffers();
    EXPECT_EQ(window.m_frameCount, before + 2);
    // CheckGLError throws when GL has an error pending, so no window call above may leave one
    // behind.
    EXPECT_NO_THROW(CheckGLError("after window operations"));
}

TEST_F(Render, FrameCountGoesOnPastTheRangeOfAnInt)
{
    // The program runs for months: 2^31 frames are 414 days at 60 Hz and 103
    // days at 240 Hz.
    Window& window = Renderer().m_window;
    // The real count is saved and put back so later tests still see the window's own count.
    const auto saved = window.m_frameCount;
    // 0x7FFFFFFF is 2^31 - 1, the largest signed 32-bit value; one swap must give 2^31, which such
    // an int could not hold.
    window.m_frameCount = 0x7FFFFFFF;
    window.SwapBuffers();
    const auto counted = window.m_frameCount;
    window.m_frameCount = saved;
    EXPECT_EQ(counted, uint64_t{1} << 31);
}

// A pass into a texture resizes the camera and the batch to the target, and EndFrameBuffer gives
// them the window's 640 x 480 back.
TEST_F(Render, TexturePassSizesCameraAndBatchThenRestores)
{
    auto target = Target(256, 64);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    EXPECT_EQ(Renderer().m_camera.m_width, 256);
    EXPECT_EQ(Renderer().m_camera.m_height, 64);
    EXPECT_EQ(m_window->Batch().GetTargetHeight(), 64);
    m_window->Batch().DrawRect(glm::vec4(10, 5, 20, 10), Red, 0.0f);
    Renderer().EndFrameBuffer();
    EXPECT_EQ(Renderer().m_camera.m_width, 640);
    EXPECT_EQ(Renderer().m_camera.m_height, 480);
    EXPECT_EQ(m_window->Batch().GetTargetWidth(), 640);
    EXPECT_EQ(m_window->Batch().GetTargetHeight(), 480);

    // Drawing coordinates run from the top left of the target.
    EXPECT_EQ(PicturePixel(*target, 15, 8), Red);
    // The rectangle (10, 5, 20, 10) covers x 10..29 and y 5..14, so its top-left corner is drawn.
    EXPECT_EQ(PicturePixel(*target, 10, 5), Red);
    // The bottom-right pixel inside the rectangle, (29, 14), is drawn as well.
    EXPECT_EQ(PicturePixel(*target, 29, 14), Red);
    // One pixel past the right edge (x 30) and, below, one past the bottom (y 15) stay
    // transparent.
    EXPECT_EQ(PicturePixel(*target, 30, 8), Clear);
    EXPECT_EQ(PicturePixel(*target, 15, 15), Clear);
    // Far below the rectangle the target stays transparent too, so the pass cleared it first.
    EXPECT_EQ(PicturePixel(*target, 15, 60), Clear);
}

// The window's size changes between passes (the program's size callback sets
// m_width and m_height): a pass into the window draws in its size then, also
// when no pass into a texture came between to set the camera back.
TEST_F(Render, AWindowPassDrawsInTheWindowsSizeAfterItChanged)
{
    // One run per case: the renderer's size for a texture pass, then a different window size for
    // the window pass after it.
    struct Case
    {
        glm::ivec2 before; // the size of the last pass into a texture
        glm::ivec2 after;  // the window's size at the next pass into it
    };
    // One case grows the window and the other shrinks it, so neither the larger nor the smaller
    // size can pass by chance.
    for (const Case& c : {Case{{320, 240}, {640, 480}}, Case{{640, 480}, {320, 240}}})
    {
        SCOPED_TRACE(std::to_string(c.before.x) + " to " + std::to_string(c.after.x));
        // Set before the texture pass, so EndFrameBuffer sets the camera back to this older size.
        Renderer().m_width = c.before.x;
        Renderer().m_height = c.before.y;
        auto target = Target(64, 16);
        Renderer().BeginFrameBuffer(Whole(*target), *target);
        Renderer().EndFrameBuffer();

        // The size changes with no texture pass after it; Begin itself must pick up the new size.
        Renderer().m_width = c.after.x;
        Renderer().m_height = c.after.y;
        Renderer().Begin();
        m_window->Batch().DrawRect(glm::vec4(0, 0, 10, 10), Green, 0.0f);
        // A 20 x 20 square in the bottom-right corner of the new size; drawn in the old size, it
        // would land elsewhere or off the window.
        m_window->Batch().DrawRect(glm::vec4(c.after.x - 20, c.after.y - 20, 20, 20), Red, 0.0f);
        Renderer().End();
        EXPECT_EQ(m_window->WindowPixel(5, 5), Green);
        EXPECT_EQ(m_window->WindowPixel(c.after.x - 10, c.after.y - 10), Red);
        // The middle stays the clear colour, so neither square was stretched over it.
        EXPECT_EQ(m_window->WindowPixel(c.after.x / 2, c.after.y / 2), White);
        EXPECT_EQ(Renderer().m_camera.m_width, c.after.x);
        EXPECT_EQ(m_window->Batch().GetTargetHeight(), c.after.y);
    }
}

// Beginning a pass clears all of its target, not only the rectangle given to BeginFrameBuffer.
TEST_F(Render, SmallerRectStillClearsTheWholeTexture)
{
    auto target = Target(128, 64);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    m_window->Batch().DrawRect(glm::vec4(0, 0, 128, 64), Blue, 0.0f);
    Renderer().EndFrameBuffer();
    ASSERT_EQ(PicturePixel(*target, 100, 50), Blue);

    // Only a 16 x 16 rectangle, yet (100, 50), far outside it, must end up transparent.
    Renderer().BeginFrameBuffer(glm::vec4(0, 0, 16, 16), *target);
    Renderer().EndFrameBuffer();
    EXPECT_EQ(PicturePixel(*target, 100, 50), Clear);
    EXPECT_EQ(PicturePixel(*target, 5, 5), Clear);
}

TEST_F(Render, AlphaZeroTexelsAreDiscardedOthersBlended)
{
    // A 2 x 1 texture stretched over 16 x 4: texel 0 fills the left half and texel 1 the right, so
    // (3, 1) and (12, 1) each sample a single texel.
    auto target = Target(16, 4);
    // Texel 0 fully transparent, texel 1 nearly so, both red.
    auto texture = PictureTexture(2, 1, {255, 0, 0, 0, 255, 0, 0, 1});
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    m_window->Batch().DrawRect(glm::vec4(0, 0, 16, 4), Green, 0.0f);
    m_window->Batch().DrawTextureStretched(texture->m_id, White, glm::vec2(0, 0), glm::vec2(16, 4), 0.0f,
                                           1.0f);
    Renderer().EndFrameBuffer();

    const RGBAColor untouched = PicturePixel(*target, 3, 1);
    EXPECT_EQ(untouched, Green);
    // Alpha blending over green with alpha 1/255 gives red 255 * 1/255 = 1 and green 255 * 254/255
    // = 254.
    const RGBAColor blended = PicturePixel(*target, 12, 1);
    EXPECT_EQ(blended.r, 1);
    EXPECT_EQ(blended.g, 254);
    EXPECT_EQ(blended.b, 0);

    // Blending alone would hide a missing discard: without it, only the
    // discard keeps the transparent texel off the target.
    glDisable(GL_BLEND);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    m_window->Batch().DrawRect(glm::vec4(0, 0, 16, 4), Green, 0.0f);
    m_window->Batch().DrawTextureStretched(texture->m_id, White, glm::vec2(0, 0), glm::vec2(16, 4), 0.0f,
                                           1.0f);
    Renderer().EndFrameBuffer();
    // Blending is turned back on before the checks, so a failing check cannot leave it off for
    // later tests.
    glEnable(GL_BLEND);
    EXPECT_EQ(PicturePixel(*target, 3, 1), Green);
    // The nearly clear texel is now written unblended, exactly as stored.
    EXPECT_EQ(PicturePixel(*target, 12, 1), RGBAColor(255, 0, 0, 1));
}

TEST_F(Render, RectsHaveExactlyTheirColour)
{
    auto target = Target(32, 32);
    // Odd channel values make any rounding or scaling in the colour path show up as a mismatch.
    const RGBAColor odd(13, 77, 201, 255);
    // An 8 x 8 box at (4, 4) covers x and y 4..11, so (6, 6) lies inside it and (2, 2) outside.
    Box box(glm::vec2(4, 4), glm::ivec2(8, 8), odd);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    box.Draw(m_window->Batch(), 0.0, glm::vec2(0, 0));
    Renderer().EndFrameBuffer();
    EXPECT_EQ(PicturePixel(*target, 6, 6), odd);
    EXPECT_EQ(PicturePixel(*target, 2, 2), Clear);
}

TEST_F(Render, PictureTopRowEndsUpOnTop)
{
    // First row red, last row blue.
    std::vector<uint8_t> png = MakePng(4, 4, {Red, Green, Green, Blue});
    std::shared_ptr<GLTexture> picture;
    // The PNG goes through the texture cache under the given name; the result's success flag must
    // be set before the texels are looked at.
    ASSERT_TRUE(TextureCache::GetTexture("Test/TopRow", picture, png.data(), png.size()).success);
    // The texture is stored bottom-up: its row 0 (v = 0) holds the picture's last, blue row, and
    // row 3 holds the first, red one.
    EXPECT_EQ(TexelAt(*picture, 1, 0), Blue); // v = 0
    EXPECT_EQ(TexelAt(*picture, 1, 3), Red);  // v = 1

    // Into a texture and onto the screen, the top row is on top.
    auto target = Target(640, 480);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    // Drawn at (100, 50), picture row 0 lands on y 50 and row 3 on y 53.
    m_window->Batch().DrawTexture(picture, White, glm::vec2(100, 50), 0.0f, 1.0f);
    Renderer().EndFrameBuffer();
    EXPECT_EQ(PicturePixel(*target, 101, 50), Red);
    EXPECT_EQ(PicturePixel(*target, 101, 53), Blue);

    // The application's window pass: the 640x480 target stretched to the window.
    Renderer().Begin();
    // Stretches the whole target over the window with texture coordinates 0..1, as an
    // application's final pass would.
    m_window->Batch().Draw(glm::vec4(0, 0, Renderer().m_width, Renderer().m_height), glm::vec4(0, 0, 1, 1),
                           target->m_id, White, 1.0f, 1.0f);
    Renderer().End();
    EXPECT_EQ(m_window->WindowPixel(101, 50), Red);
    EXPECT_EQ(m_window->WindowPixel(101, 53), Blue);
    EXPECT_EQ(m_window->WindowPixel(5, 5), White); // cleared to the clear colour, then target's
                                                   // transparent texels discarded
}

TEST_F(Render, BatchWithSeveralTextures)
{
    // Two textures interleaved: red, red, green, red, then an untextured rectangle.
    auto red = SolidTexture(8, 8, Red);
    auto green = SolidTexture(8, 8, Green);
    auto target = Target(64, 16);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    SpriteBatch& batch = m_window->Batch();
    batch.DrawTexture(red, White, glm::vec2(0, 0), 0.0f, 1.0f);
    batch.DrawTexture(red, White, glm::vec2(10, 0), 0.0f, 1.0f);
    batch.DrawTexture(green, White, glm::vec2(20, 0), 0.0f, 1.0f);
    // Written out as RGBA but the same colour as White, so this quad only differs from the first
    // two in its position.
    batch.DrawTexture(red, RGBAColor(255, 255, 255, 255), glm::vec2(30, 0), 0.0f, 1.0f);
    batch.DrawRect(glm::vec4(40, 0, 8, 8), Blue, 0.0f);
    Renderer().EndFrameBuffer();
    // The third red quad shares no pixel with the green one: it joins the
    // first two, and the picture is the same.
    EXPECT_EQ(batch.GetBatchCount(), 3u);
    // After the pass ends the batch is back in its Done state, ready for the next Begin.
    EXPECT_EQ(batch.GetState(), SpriteBatchState::Done);
    EXPECT_EQ(PicturePixel(*target, 4, 4), Red);
    EXPECT_EQ(PicturePixel(*target, 14, 4), Red);
    EXPECT_EQ(PicturePixel(*target, 24, 4), Green);
    EXPECT_EQ(PicturePixel(*target, 34, 4), Red);
    EXPECT_EQ(PicturePixel(*target, 44, 4), Blue);
    // Each red quad is 8 x 8, so x 8 is just past the first one and y 12 is below the row.
    EXPECT_EQ(PicturePixel(*target, 8, 4), Clear);
    EXPECT_EQ(PicturePixel(*target, 4, 12), Clear);
}

TEST_F(Render, PassBeyondOneBatchDrawsEveryPart)
{
    // Three parts' worth of quads, the first red, then green, the last blue:
    // all three show, in draw order, and the pass ends normally.
    auto target = Target(64, 16);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    SpriteBatch& batch = m_window->Batch();
    // Flushes are counted from here, so those of earlier passes do not count.
    const size_t flushesBefore = batch.GetFlushCount();
    batch.DrawRect(glm::vec4(0, 0, 8, 8), Red, 0.0f);
    // With the red one before and the two blue ones after, the pass holds 2 * MaxGlyphsPerBatch +
    // 3 quads.
    for (size_t k = 0; k < 2 * MaxGlyphsPerBatch; ++k)
        batch.DrawRect(glm::vec4(20, 0, 8, 8), Green, 0.0f);
    batch.DrawRect(glm::vec4(40, 0, 8, 8), Blue, 0.0f);
    // Added after all the green quads; showing blue at x 26 proves the parts reach the target in
    // draw order.
    batch.DrawRect(glm::vec4(24, 0, 4, 8), Blue, 0.0f); // over the green, after it
    Renderer().EndFrameBuffer();
    // Filling the batch during the pass must flush it twice; the last part is drawn when the pass
    // ends.
    EXPECT_EQ(batch.GetFlushCount() - flushesBefore, 2u);
    EXPECT_EQ(batch.GetState(), SpriteBatchState::Done);
    EXPECT_EQ(PicturePixel(*target, 4, 4), Red);
    // The green square covers x 20..27 and the blue one x 24..27, so x 22 shows green and x 26
    // blue.
    EXPECT_EQ(PicturePixel(*target, 22, 4), Green);
    EXPECT_EQ(PicturePixel(*target, 26, 4), Blue);
    EXPECT_EQ(PicturePixel(*target, 44, 4), Blue);
}

TEST_F(Render, TintMultipliesTheTexture)
{
    // Tinting (200, 100, 50) by (255, 0, 255) multiplies channel by channel over 255, giving (200,
    // 0, 50).
    auto grey = SolidTexture(4, 4, RGBAColor(200, 100, 50, 255));
    auto target = Target(8, 8);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    m_window->Batch().DrawTexture(grey, RGBAColor(255, 0, 255, 255), glm::vec2(0, 0), 0.0f, 1.0f);
    Renderer().EndFrameBuffer();
    EXPECT_EQ(PicturePixel(*target, 1, 1), RGBAColor(200, 0, 50, 255));
}

TEST_F(Render, SpriteSheetShowsTheFrameOfItsTick)
{
    // A strip of 4 frames, 8 pixels each: red, green, blue, white.
    std::vector<uint8_t> pixels(32 * 8 * 4);
    const RGBAColor frames[4] = {Red, Green, Blue, White};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const RGBAColor c = frames[x / 8];
            uint8_t* p = &pixels[(y * 32 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    auto strip = PictureTexture(32, 8, pixels);
    Sprite sprite;
    // The table below shows the frame changing every 4 ticks of 1/32 s, 0.125 s, and wrapping from
    // the fourth frame back to the first.
    sprite.InitStrip(true, strip, 4, White, 8.0f, glm::vec2(0), glm::vec2(2, 2));
    auto target = Target(16, 16);

    const struct
    {
        int ticks;
        RGBAColor shown;
    } table[] = {{0, Red}, {3, Red}, {1, Green}, {4, Blue}, {4, White}, {4, Red}};
    for (const auto& step : table)
    {
        for (int t = 0; t < step.ticks; ++t)
            sprite.Update(1.0 / 32.0);
        Renderer().BeginFrameBuffer(Whole(*target), *target);
        sprite.Draw(m_window->Batch(), 0.0, glm::vec2(0, 0));
        Renderer().EndFrameBuffer();
        // A failure also prints the sprite's current frame number.
        EXPECT_EQ(PicturePixel(*target, 5, 5), step.shown) << int(sprite.m_anim.frame);
        // Pixel (1, 1) must stay clear at every step.
        EXPECT_EQ(PicturePixel(*target, 1, 1), Clear);
    }
}

TEST_F(Render, SpriteSheetsRunOnToTheNextSheet)
{
    // Two 2 x 1 sheets: frames red, green | blue, white.
    auto first = PictureTexture(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    auto second = PictureTexture(2, 1, {0, 0, 255, 255, 255, 255, 255, 255});
    Sprite sprite;
    // Set before InitSheets so the sprite draws one texel per pixel.
    sprite.m_drawScale = 1.0f;
    sprite.InitSheets(false, {first, second}, 1, 2, 4, 1.0f, glm::vec2(0), glm::vec2(0), White, nullptr);
    auto target = Target(4, 4);
    sprite.Update(2.0); // frame 2: the first frame of the second sheet
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    sprite.Draw(m_window->Batch(), 0.0, glm::vec2(0, 0));
    Renderer().EndFrameBuffer();
    EXPECT_EQ(PicturePixel(*target, 0, 0), Blue);
    // Only one 1-pixel frame is drawn, so the pixel to its right stays clear.
    EXPECT_EQ(PicturePixel(*target, 1, 0), Clear);
}

TEST_F(Render, BackgroundTilesFillTheArea)
{
    // A 2 x 2 tile: top row red, green; bottom row blue, white.
    auto tile = PictureTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    Background background;
    // By the checks below, position (1, 1) and 3 x 2 tiles of 2 pixels fill x 1..6 and y 1..4,
    // tile pixel ((x - 1) % 2, (y - 1) % 2): (6, 2) gives (1, 1), white, and (5, 4) gives (0, 1),
    // blue.
    background.Init(tile, glm::vec2(1, 1), glm::ivec2(3, 2));
    auto target = Target(8, 8);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    background.Draw(m_window->Batch(), 0.0, glm::vec2(0, 0));
    Renderer().EndFrameBuffer();
    // Picture pixels: top row red, green; bottom row blue, white.
    EXPECT_EQ(PicturePixel(*target, 1, 1), Red);
    EXPECT_EQ(PicturePixel(*target, 6, 1), Green);
    EXPECT_EQ(PicturePixel(*target, 6, 2), White);
    EXPECT_EQ(PicturePixel(*target, 5, 4), Blue);
    EXPECT_EQ(PicturePixel(*target, 7, 4), Clear);
    EXPECT_EQ(PicturePixel(*target, 1, 5), Clear);
}

TEST_F(Render, BeginTwiceFailsInTheSpriteBatch)
{
    Renderer().Begin();
    // State 1 in the message is the batch's Begin state, which a second Begin does not accept.
    EXPECT_EQ(ThrownText([&] { Renderer().Begin(); }),
              "SpriteBatch::Begin: Incorrect state, must be in Done state to call Begin! Current state is 1");
    // Ends the first pass so the fixture's batch is left Done.
    Renderer().End();
}

// A pass ended by Discard draws none of its quads; one begun without a clear
// keeps what its target showed until it is cleared.
TEST_F(Render, DiscardedPassesAndPassesBegunWithoutAClear)
{
    Renderer().Begin();
    m_window->Batch().DrawRect(glm::vec4(10, 10, 20, 20), Red, 0.0f);
    Renderer().End();
    ASSERT_EQ(m_window->WindowPixel(15, 15), Red);

    // The third argument false begins the pass without clearing, so the red square from the pass
    // before stays.
    Renderer().Begin(nullptr, nullptr, false);
    m_window->Batch().DrawRect(glm::vec4(100, 10, 20, 20), Blue, 0.0f);
    // Discard drops the queued blue square and returns the batch to Done without drawing it.
    Renderer().Discard();
    EXPECT_EQ(m_window->Batch().GetState(), SpriteBatchState::Done);
    EXPECT_EQ(m_window->WindowPixel(15, 15), Red);
    EXPECT_EQ(m_window->WindowPixel(105, 15), White);

    Renderer().Begin(nullptr, nullptr, false);
    m_window->Batch().DrawRect(glm::vec4(100, 10, 20, 20), Blue, 0.0f);
    Renderer().End();
    EXPECT_EQ(m_window->WindowPixel(15, 15), Red);
    EXPECT_EQ(m_window->WindowPixel(105, 15), Blue);

    Renderer().Begin(nullptr, nullptr, false);
    m_window->Batch().DrawRect(glm::vec4(200, 10, 20, 20), Green, 0.0f);
    // ClearScreen in the middle of a pass wipes the red from earlier, yet the green queued before
    // it still shows, so queued quads reach the window only at End, after the clear.
    Renderer().ClearScreen();
    Renderer().End();
    EXPECT_EQ(m_window->WindowPixel(15, 15), White);
    EXPECT_EQ(m_window->WindowPixel(205, 15), Green);

    // Into a texture: the pass is left as EndFrameBuffer leaves it.
    auto target = Target(64, 16);
    Renderer().BeginFrameBuffer(Whole(*target), *target);
    m_window->Batch().DrawRect(glm::vec4(0, 0, 8, 8), Red, 0.0f);
    // Drops the red square, yet restores the camera, batch size and default framebuffer binding
    // just as EndFrameBuffer would.
    Renderer().DiscardFrameBuffer();
    EXPECT_EQ(PicturePixel(*target, 4, 4), Clear);
    EXPECT_EQ(Renderer().m_camera.m_width, 640);
    EXPECT_EQ(Renderer().m_camera.m_height, 480);
    EXPECT_EQ(m_window->Batch().GetTargetHeight(), 480);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // The batch is Done (state 0) after that, so a further Discard throws.
    EXPECT_EQ(ThrownText([&] { Renderer().Discard(); }),
              "SpriteBatch::Discard: Incorrect state, must be in Begin state to call Discard! Current state is 0");
}

// Whatever writes a texture's pixels is counted: a frame of the same quads
// shows other pixels after any of them.
TEST_F(Render, EveryWriteOfATexturesPixelsIsCounted)
{
    auto target = Target(8, 8);
    const std::vector<uint8_t> row = SolidPixels(8, 1, Red);
    // Each entry writes a texture's pixels in a different way, and each must raise the counter.
    const std::vector<std::pair<std::string, std::function<void()>>> writes{
        {"made", [&] { Target(4, 4); }},
        {"rows replaced", [&] { target->UploadRows(2, 1, row.data()); }},
        {"drawn into", [&] {
             Renderer().BeginFrameBuffer(Whole(*target), *target);
             Renderer().EndFrameBuffer();
         }},
        {"drawn into, the pass discarded", [&] {
             Renderer().BeginFrameBuffer(Whole(*target), *target);
             Renderer().DiscardFrameBuffer();
         }},
    };
    for (const auto& [name, write] : writes)
    {
        SCOPED_TRACE(name);
        // Read per entry, so every write is checked on its own.
        const uint64_t before = FrameChange::TextureWrites();
        write();
        EXPECT_GT(FrameChange::TextureWrites(), before);
    }
    // Drawing into the window writes no texture.
    const uint64_t before = FrameChange::TextureWrites();
    // A window pass that only samples the texture must leave the counter where it was.
    Renderer().Begin();
    m_window->Batch().DrawTexture(target, White, glm::vec2(0, 0), 0.0f, 1.0f);
    Renderer().End();
    EXPECT_EQ(FrameChange::TextureWrites(), before);
}

TEST_F(Render, EmptyClipboardPasteIsNotFatal)
{
    // Nothing owns the selection on a fresh virtual display.
    const char* text = glfwGetClipboardString(Renderer().m_window.m_handle);
    // The library yields null for an empty selection.
    EXPECT_EQ(text, nullptr);
    // The library's error reaches the log, yet nothing is put on the error record, so the passes
    // after it run without throwing.
    EXPECT_TRUE(LogContains("65545: "));
    EXPECT_TRUE(GetGlfwErrorCodes().empty());
    auto target = Target(8, 8);
    EXPECT_NO_THROW({
        Renderer().BeginFrameBuffer(Whole(*target), *target);
        Renderer().EndFrameBuffer();
        Renderer().Begin();
        Renderer().End();
    });
}

TEST_F(Render, WindowLibraryErrorDuringGLWorkIsFatalAtTheNextCheck)
{
    // With no context current, the next window call makes the library report an error.
    glfwMakeContextCurrent(nullptr);
    Renderer().m_window.SetVSync(true); // no current context: the library reports it
    // Makes the main context current again, so GL calls work and only the recorded library error
    // is left pending.
    Renderer().SwitchToMainContext();
    ASSERT_FALSE(GetGlfwErrorCodes().empty());
    const std::string text = ThrownText([&] { Renderer().Begin(); });
    // rfind at 0 returning 0 means the text starts with this prefix; the recorded code appears
    // twice in it.
    EXPECT_EQ(text.rfind("Fatal OpenGL error at RenderManager::ClearScreen c:\n" +
                             std::to_string(GetGlfwErrorCodes()[0]) + ": " +
                             std::to_string(GetGlfwErrorCodes()[0]) + ": ",
                         0),
              0u)
        << text;
    EXPECT_TRUE(LogContains("Fatal Error: Fatal OpenGL error at RenderManager::ClearScreen c:"));
}

TEST_F(Render, PassIntoATextureNeedsTheFramebufferObject)
{
    // A framebuffer id of zero, so the renderer finds no framebuffer to draw into.
    uint32_t none = 0;
    Renderer().m_activeFrameBuffer = &none;
    auto target = Target(4, 4);
    EXPECT_EQ(ThrownText([&] { Renderer().BeginFrameBuffer(Whole(*target), *target); }),
              "RenderManage::BeginFrameBuffer: There is no active framebuffer created!");
    EXPECT_TRUE(LogContains("Fatal Error: RenderManage::BeginFrameBuffer: There is no active framebuffer created!"));
    // Points m_activeFrameBuffer back at the renderer's own framebuffer; without it the pointer
    // would be left on the local none after the test, and later passes would fail.
    Renderer().SwitchToMainContext();
    EXPECT_EQ(Renderer().m_activeFrameBuffer, &Renderer().m_frameBuffer);
}

namespace
{

// Positions pass straight through, with no pm uniform for the renderer to find.
const char* const VertexWithoutPm = R"(#version 150
in vec2 vPos;
in vec4 vColor;
in vec2 vUV;
out vec4 fColor;
out vec2 fUV;
void main()
{
    gl_Position = vec4(vPos, 0.0, 1.0);
    fColor = vColor;
    fUV = vUV;
}
)";

// Outputs the vertex colour alone and never declares tSampler.
const char* const FragmentWithoutSampler = R"(#version 150
in vec4 fColor;
in vec2 fUV;
out vec4 color;
void main()
{
    color = fColor;
}
)";

// Builds its own 64 x 64 renderer from the given sources, runs Init and a first Begin, and returns
// the exception text, or an empty string when neither throws.
std::string BeginWith(const char* vertex, const char* fragment)
{
    // A fresh log capture, software GL and a cleared error record for this renderer alone, so
    // nothing left by an earlier one leaks into the result.
    StartLogCapture();
    UseSoftwareGL();
    ResetGlfwErrorRecord();
    RenderManager renderer;
    std::string text;
    try
    {
        renderer.Init("Shader test", 64, 64, vertex, fragment, 0xFFFFFFFFu);
        renderer.Begin();
    }
    catch (const QuorinException& e)
    {
        text = e.what();
    }
    return text;
}

} // namespace

TEST(RenderShaders, MissingUniformsFailTheFirstBegin)
{
    // These tests open their own window, so they are skipped without a display.
    if (!DisplayAvailable())
        GTEST_SKIP() << "no X display";
    // Each missing uniform must be reported by name.
    EXPECT_EQ(BeginWith(VertexWithoutPm, DefaultFragmentShaderSource), "Uniform pm was not found in shader!");
    EXPECT_EQ(BeginWith(DefaultVertexShaderSource, FragmentWithoutSampler),
              "Uniform tSampler was not found in shader!");
}

TEST(RenderShaders, CompileFailureNamesTheShader)
{
    if (!DisplayAvailable())
        GTEST_SKIP() << "no X display";
    // Broken fragment source, whether it fails at Init or at Begin, the text is caught.
    const std::string text = BeginWith(DefaultVertexShaderSource, "#version 150\nthis is not glsl\n");
    EXPECT_EQ(text.rfind("Shader id ", 0), 0u) << text;
    EXPECT_NE(text.find(" failed to compile - "), std::string::npos) << text;
    EXPECT_TRUE(LogContains("Fatal Error: Shader id "));
}

namespace
{

// A pixel of the window's back buffer, y from the top.
RGBAColor BackPixel(const RenderManager& renderer, int x, int yFromTop)
{
    // Reads from the default framebuffer's back buffer, where a pass draws before the buffers are
    // swapped.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    uint8_t p[4] = {0, 0, 0, 0};
    // Packing alignment 1 so the single RGBA pixel is read with no row padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom: on a 64-pixel-high window, yFromTop 5 reads row 58.
    glReadPixels(x, renderer.m_height - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return RGBAColor(p[0], p[1], p[2], p[3]);
}

} // namespace

// Shaders left for later: a pass that draws nothing, into the window or into
// a texture, presents its clear without them; the first pass that draws
// makes them before its first draw call, also where a full batch draws part
// of the pass before its end; and a shader the pass cannot use fails there.
TEST(RenderShaders, ShadersLeftForLaterAreMadeAtTheFirstDraw)
{
    if (!DisplayAvailable())
        GTEST_SKIP() << "no X display";
    StartLogCapture();
    UseSoftwareGL();
    ResetGlfwErrorRecord();
    {
        // This scope ends the first renderer before the second one is made below.
        RenderManager renderer;
        // Called before Init, so Init leaves the shaders unmade.
        renderer.MakeShadersLater();
        renderer.Init("Shader test", 64, 64, DefaultVertexShaderSource, DefaultFragmentShaderSource, 0xFFFFFFFFu);
        EXPECT_FALSE(renderer.ShadersMade());
        GLTexture target;
        target.InitEmpty(glm::ivec2(16, 16), false);
        // The fourth argument is this pass's clear colour: the target ends red at (5, 5) though
        // nothing is drawn.
        renderer.BeginFrameBuffer(glm::vec4(0, 0, 16, 16), target, nullptr, Red);
        renderer.EndFrameBuffer();
        renderer.Begin();
        renderer.End();
        EXPECT_FALSE(renderer.ShadersMade());
        EXPECT_EQ(BackPixel(renderer, 5, 5), White);
        EXPECT_EQ(PicturePixel(target, 5, 5), Red);

        renderer.Begin();
        SpriteBatch& batch = *renderer.m_currentBatch;
        batch.DrawRect(glm::vec4(0, 0, 8, 8), Red, 0.0f);
        // With the red one before and the blue one after, the pass holds MaxGlyphsPerBatch + 2
        // quads, so a full batch is drawn mid-pass and the shaders must exist by then.
        for (size_t k = 0; k < MaxGlyphsPerBatch; ++k)
            batch.DrawRect(glm::vec4(20, 0, 8, 8), Green, 0.0f);
        batch.DrawRect(glm::vec4(40, 0, 8, 8), Blue, 0.0f);
        renderer.End();
        EXPECT_EQ(batch.GetFlushCount(), 1u);
        EXPECT_TRUE(renderer.ShadersMade());
        EXPECT_EQ(BackPixel(renderer, 4, 4), Red);
        EXPECT_EQ(BackPixel(renderer, 22, 4), Green);
        EXPECT_EQ(BackPixel(renderer, 44, 4), Blue);
        EXPECT_EQ(BackPixel(renderer, 44, 30), White);

        // Made once: later passes draw with the same program.
        const uint32_t program = renderer.m_shaders.m_program;
        renderer.MakeShaders();
        renderer.Begin();
        batch.DrawRect(glm::vec4(0, 30, 8, 8), Green, 0.0f);
        renderer.End();
        EXPECT_EQ(renderer.m_shaders.m_program, program);
        EXPECT_EQ(BackPixel(renderer, 4, 34), Green);
    }

    // A second renderer with a vertex shader that lacks pm.
    RenderManager renderer;
    renderer.MakeShadersLater();
    renderer.Init("Shader test", 64, 64, VertexWithoutPm, DefaultFragmentShaderSource, 0xFFFFFFFFu);
    // A pass that draws nothing never makes the shaders, so the bad shader goes unnoticed here.
    renderer.Begin();
    renderer.End();
    renderer.Begin();
    renderer.m_currentBatch->DrawRect(glm::vec4(0, 0, 8, 8), Red, 0.0f);
    // The first pass that draws makes the shaders when it ends, and the missing uniform fails
    // there.
    EXPECT_EQ(ThrownText([&] { renderer.End(); }), "Uniform pm was not found in shader!");
}
