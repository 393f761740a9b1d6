// Drawables without a GL context: what they put into a sprite batch, and
// the animation stepping of sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Drawable.h"
#include "engine/FrameChange.h"
#include "support/FakeTexture.h"

using namespace Quorin;
using EngineTest::FakeTexture;

namespace
{

// Opaque white, used as the sprite tint throughout; a default Box also takes this colour.
const RGBAColor White(255, 255, 255, 255);
// One update step of 1/32 s. At 7.7 frames per second, four steps make 0.9625 of a frame and the
// fifth makes 1.203.
constexpr double Tick = 1.0 / 32.0;

// Top-left corner in screen coordinates of glyph i of a 480-high target.
glm::vec2 ScreenTopLeft(const SpriteBatch& batch, size_t i)
{
    const Glyph& g = batch.GetGlyph(i);
    return glm::vec2(g.topLeft.x, 480.0f - g.topLeft.y);
}

// The fake texture carries only an id and a size, which is enough for sizes and texture
// coordinates without a GL context.
std::shared_ptr<GLTexture> Fake(uint32_t id, int width, int height)
{
    return std::make_shared<FakeTexture>(id, width, height);
}

} // namespace

// The texture is assigned directly rather than through SetTexture, so no tile grid is set and Draw
// emits no glyph.
TEST(Background, WithPositionOnlyDrawsNothing)
{
    Background background(glm::vec2(10, 20));
    background.m_texture = Fake(1, 40, 30);
    SpriteBatch batch;
    batch.Begin();
    background.Draw(batch, Tick, glm::vec2(0, 0));
    EXPECT_EQ(batch.GetGlyphCount(), 0u);
}

// A 3 x 2 grid of 40 x 30 tiles is drawn one column at a time, top to bottom. Tile (c, r) lands at
// (10 + 40c, 20 + 30r), so the second glyph is (10, 50).
TEST(Background, TilesColumnsThenRowsFromPositionPlusOffset)
{
    Background background(glm::vec2(10, 20));
    background.SetTexture(Fake(1, 40, 30), glm::ivec2(3, 2));
    SpriteBatch batch;
    batch.Begin();
    background.Draw(batch, Tick, glm::vec2(0, 0));
    ASSERT_EQ(batch.GetGlyphCount(), 6u);
    const glm::vec2 expected[6] = {{10, 20}, {10, 50}, {50, 20}, {50, 50}, {90, 20}, {90, 50}};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(ScreenTopLeft(batch, i), expected[i]) << i;

    // Ending and rendering the batch and then beginning again empties it, so the count of zero
    // below comes from the hidden draw alone.
    batch.End();
    batch.RenderBatches();
    batch.Begin();
    background.m_visible = false;
    background.Draw(batch, Tick, glm::vec2(0, 0));
    EXPECT_EQ(batch.GetGlyphCount(), 0u);
}

TEST(Background, DefaultIsOneTileAndInitMovesIt)
{
    Background background;
    EXPECT_EQ(background.m_columns, 1);
    EXPECT_EQ(background.m_rows, 1);
    // Init sets the texture, the position and the grid in one call.
    background.Init(Fake(2, 8, 8), glm::vec2(5, 6), glm::ivec2(1, 1));
    SpriteBatch batch;
    batch.Begin();
    // The draw offset is added to the position: (100, 200) + (5, 6) = (105, 206).
    background.Draw(batch, Tick, glm::vec2(100, 200));
    ASSERT_EQ(batch.GetGlyphCount(), 1u);
    EXPECT_EQ(ScreenTopLeft(batch, 0), glm::vec2(105, 206));
    EXPECT_EQ(background.GetSize(), glm::vec2(8, 8));
}

TEST(Box, DrawsItsRectangleUnlessHidden)
{
    const RGBAColor blue(0, 0, 200, 255);
    // Box at (3, 4), 20 x 10. Drawn with offset (1, 1), its corner lands at (4, 5).
    Box box(glm::vec2(3, 4), glm::ivec2(20, 10), blue);
    EXPECT_EQ(box.GetSize(), glm::vec2(20, 10));
    SpriteBatch batch;
    batch.Begin();
    box.Draw(batch, Tick, glm::vec2(1, 1));
    ASSERT_EQ(batch.GetGlyphCount(), 1u);
    EXPECT_EQ(ScreenTopLeft(batch, 0), glm::vec2(4, 5));
    EXPECT_EQ(batch.GetGlyph(0).topLeft.color, blue);

    // The batch is not restarted here, so a count still at one shows that the hidden box added
    // nothing.
    box.m_visible = false;
    box.Draw(batch, Tick, glm::vec2(1, 1));
    EXPECT_EQ(batch.GetGlyphCount(), 1u);

    Box plain;
    EXPECT_EQ(plain.GetSize(), glm::vec2(1, 1));
    EXPECT_EQ(plain.m_color, White);
}

TEST(Drawable, SizeOfATextureOrNone)
{
    Box box;
    Background background;
    // With no texture, the size is (0, 0). Once a texture is set, the size follows it.
    EXPECT_EQ(background.GetSize(), glm::vec2(0, 0));
    background.m_texture = Fake(4, 12, 7);
    EXPECT_EQ(background.GetSize(), glm::vec2(12, 7));
    background.SetPosition(glm::vec2(9, 8));
    EXPECT_EQ(background.m_position, glm::vec2(9, 8));
}

TEST(Sprite, StripOfSevenAtWeatherIconSpeed)
{
    Sprite icon;
    // 280 pixels split into 7 frames gives cells 40 wide. Passing true to InitStrip makes the
    // strip animate.
    icon.InitStrip(true, Fake(1, 7 * 40, 32), 7, White, 7.7f, glm::vec2(0), glm::vec2(0));
    EXPECT_EQ(icon.GetSize(), glm::vec2(40, 32));
    for (int tick = 1; tick <= 4; ++tick)
    {
        icon.Update(Tick);
        ASSERT_EQ(icon.m_anim.frame, 0) << tick;
    }
    icon.Update(Tick);
    EXPECT_EQ(icon.m_anim.frame, 1);
    // The accumulator holds what is left in frames, not seconds: 5/32 × 7.7 = 1.203, and one whole
    // frame is taken off.
    EXPECT_NEAR(icon.m_anim.accumulator, 0.2031, 1e-3);
    // sourceX is the frame number times the cell width: 1 × 40.
    EXPECT_FLOAT_EQ(icon.m_anim.sourceX, 40.0f);
}

TEST(Sprite, StripWraps)
{
    Sprite icon;
    // 7 frames at 1 frame per second: seven 1-second steps go round to frame 0, and the eighth
    // step shows frame 1.
    icon.InitStrip(true, Fake(1, 70, 10), 7, White, 1.0f, glm::vec2(0), glm::vec2(0));
    for (int i = 0; i < 7; ++i)
        icon.Update(1.0);
    EXPECT_EQ(icon.m_anim.frame, 0);
    icon.Update(1.0);
    EXPECT_EQ(icon.m_anim.frame, 1);
}

TEST(Sprite, NotAnimatedStripIsOneFrame)
{
    Sprite icon;
    // A strip that does not animate is one still frame that covers the whole texture, and updates
    // never move it.
    icon.InitStrip(false, Fake(1, 70, 10), 7, White, 1.0f, glm::vec2(0), glm::vec2(0));
    EXPECT_FALSE(icon.m_playing);
    EXPECT_EQ(icon.m_frameCount, 1);
    EXPECT_EQ(icon.GetSize(), glm::vec2(70, 10));
    icon.Update(5.0);
    EXPECT_EQ(icon.m_anim.frame, 0);
}

TEST(Sprite, NullStripStoresSettingsOnly)
{
    Sprite icon;
    // With a null texture no sheets are kept, but the settings are still stored. The last vector
    // becomes m_position.
    icon.InitStrip(true, nullptr, 7, White, 3.0f, glm::vec2(1, 2), glm::vec2(3, 4));
    EXPECT_TRUE(icon.m_sheets.empty());
    EXPECT_EQ(icon.m_position, glm::vec2(3, 4));
    SpriteBatch batch;
    batch.Begin();
    icon.Draw(batch, Tick, glm::vec2(0));
    EXPECT_EQ(batch.GetGlyphCount(), 0u);
}

TEST(Sprite, ExactWholeFrameLeavesEmptyAccumulator)
{
    Sprite sprite;
    sprite.InitStrip(true, Fake(1, 40, 10), 4, White, 4.0f, glm::vec2(0), glm::vec2(0));
    // 0.25 s at 4 frames per second is exactly one frame, so nothing is left over.
    sprite.Update(0.25);
    EXPECT_EQ(sprite.m_anim.frame, 1);
    EXPECT_FLOAT_EQ(sprite.m_anim.accumulator, 0.0f);
}

TEST(Sprite, RateFactorShortensAFrame)
{
    // Frame 0 at rate 2 lasts 0.5 s at 1 frame per second; frame 1 lasts 1 s.
    std::vector<float> rates{2.0f, 1.0f};
    Sprite sprite;
    // One row of 3 columns with 3 frames. A rate of 2 halves the time frame 0 is shown, so 0.5 s
    // moves to frame 1. Frame 1 then needs a full second, reached after two more steps of 0.5.
    sprite.InitSheets(false, {Fake(1, 30, 10)}, 1, 3, 3, 1.0f, glm::vec2(0), glm::vec2(0), White, &rates);
    sprite.Update(0.5);
    EXPECT_EQ(sprite.m_anim.frame, 1);
    sprite.Update(0.5);
    EXPECT_EQ(sprite.m_anim.frame, 1);
    sprite.Update(0.5);
    EXPECT_EQ(sprite.m_anim.frame, 2);
}

TEST(Sprite, PlayOnceStopsOnTheLastFrame)
{
    // 20 frames on one 5 x 4 sheet of 500 x 320 pixels.
    Sprite intro;
    // For InitSheets the first argument true makes the animation play once. 4 rows × 5 columns on
    // 500 × 320 gives cells of 100 × 80.
    intro.InitSheets(true, {Fake(1, 500, 320)}, 4, 5, 20, 30.0f, glm::vec2(0), glm::vec2(0), White,
                     nullptr);
    EXPECT_EQ(intro.GetSize(), glm::vec2(100, 80));
    // Forty steps are 1.25 s, or 37.5 frames at 30 frames per second. That is past the last frame,
    // so the sprite holds at frame 19, column 4 and row 3, giving (400, 240).
    for (int i = 0; i < 40; ++i)
        intro.Update(Tick);
    EXPECT_EQ(intro.m_anim.frame, 19);
    EXPECT_FLOAT_EQ(intro.m_anim.sourceX, 400.0f);
    EXPECT_FLOAT_EQ(intro.m_anim.sourceY, 240.0f);
    const SpriteAnimState stopped = intro.m_anim;
    // Once stopped, updates change neither the frame nor the leftover accumulator.
    intro.Update(1.0);
    EXPECT_EQ(intro.m_anim.frame, 19);
    EXPECT_FLOAT_EQ(intro.m_anim.accumulator, stopped.accumulator);

    SpriteBatch batch;
    batch.Begin();
    intro.Draw(batch, 1.0, glm::vec2(0));
    ASSERT_EQ(batch.GetGlyphCount(), 1u);
    // Frame 19: bottom-right cell, texture coordinates (0.8, 0, 0.2, 0.25).
    EXPECT_FLOAT_EQ(batch.GetGlyph(0).bottomLeft.u, 0.8f);
    EXPECT_FLOAT_EQ(batch.GetGlyph(0).bottomLeft.v, 0.0f);
}

TEST(Sprite, LongStepOfAPlayOnceSpriteEndsOnTheLastFrame)
{
    // 12 s at 30 frames per second: 360 frames, past 255.
    Sprite intro;
    // Two sheets of 20 cells hold 39 frames. Frames 20 to 38 are on the second sheet, so the last
    // one is on sheet 1.
    intro.InitSheets(true, {Fake(1, 500, 320), Fake(2, 500, 320)}, 4, 5, 39, 30.0f, glm::vec2(0),
                     glm::vec2(0), White, nullptr);
    intro.Update(12.0);
    EXPECT_EQ(intro.m_anim.frame, 38);
    EXPECT_EQ(intro.m_anim.sheet, 1u);

    Sprite late;
    late.InitSheets(true, {Fake(1, 500, 320), Fake(2, 500, 320)}, 4, 5, 39, 30.0f, glm::vec2(0),
                    glm::vec2(0), White, nullptr);
    late.Update(1.0); // frame 30
    ASSERT_EQ(late.m_anim.frame, 30);
    late.Update(230.0 / 30.0); // 30 + 230 would wrap to 4 in 8 bits
    EXPECT_EQ(late.m_anim.frame, 38);
}

TEST(Sprite, FramesRunAcrossRowsThenOntoTheNextSheet)
{
    Sprite sprite;
    // Each 40 × 20 sheet holds 2 × 2 cells of 20 × 10. Frames go along a row, then down, then onto
    // the next sheet. Because this one does not play once, it loops after frame 7.
    sprite.InitSheets(false, {Fake(1, 40, 20), Fake(2, 40, 20)}, 2, 2, 8, 1.0f, glm::vec2(0),
                      glm::vec2(0), White, nullptr);
    struct Expect
    {
        int frame;
        uint32_t sheet;
        float x, y;
    };
    const Expect table[] = {{1, 0, 20, 0}, {2, 0, 0, 10}, {3, 0, 20, 10}, {4, 1, 0, 0},
                            {5, 1, 20, 0}, {6, 1, 0, 10}, {7, 1, 20, 10}, {0, 0, 0, 0}};
    for (const Expect& e : table)
    {
        sprite.Update(1.0);
        EXPECT_EQ(sprite.m_anim.frame, e.frame);
        EXPECT_EQ(sprite.m_anim.sheet, e.sheet) << e.frame;
        EXPECT_FLOAT_EQ(sprite.m_anim.sourceX, e.x) << e.frame;
        EXPECT_FLOAT_EQ(sprite.m_anim.sourceY, e.y) << e.frame;
    }
}

TEST(Sprite, DrawStepsACopyAndIgnoresVisibility)
{
    Sprite sprite;
    sprite.InitStrip(true, Fake(6, 40, 10), 4, White, 1.0f, glm::vec2(2, 3), glm::vec2(10, 20));
    sprite.m_visible = false;
    SpriteBatch batch;
    batch.Begin();
    // Draw steps a copy of the animation by its time argument. A Sprite also draws while m_visible
    // is false, unlike Background and Box.
    sprite.Draw(batch, 1.0, glm::vec2(100, 100));
    ASSERT_EQ(batch.GetGlyphCount(), 1u);
    EXPECT_EQ(sprite.m_anim.frame, 0); // stored state untouched
    // u 0.25 is 10/40, the second of four cells, so frame 1 is shown after the one-second step.
    EXPECT_FLOAT_EQ(batch.GetGlyph(0).bottomLeft.u, 0.25f); // frame 1 drawn
    // The draw offset, the position and the first vector are added together: 100 + 10 + 2 = 112,
    // and 100 + 20 + 3 = 123.
    EXPECT_EQ(ScreenTopLeft(batch, 0), glm::vec2(112, 123));
}

TEST(Sprite, OpacitySetsAlphaAtInit)
{
    Sprite sprite;
    // Opacity has to be set before InitStrip, which folds it into the alpha: 255 × 0.5 = 127.5,
    // which becomes 127.
    sprite.m_opacity = 0.5f;
    sprite.InitStrip(true, Fake(1, 10, 10), 1, RGBAColor(10, 20, 30, 255), 1.0f, glm::vec2(0),
                     glm::vec2(0));
    EXPECT_EQ(sprite.m_color, RGBAColor(10, 20, 30, 127));
}

TEST(Sprite, CopiesAreIndependent)
{
    Sprite a;
    a.InitStrip(true, Fake(1, 40, 10), 4, White, 1.0f, glm::vec2(0), glm::vec2(0));
    // The copy has its own animation state, so stepping b leaves a on frame 0.
    Sprite b = a;
    b.Update(1.0);
    EXPECT_EQ(a.m_anim.frame, 0);
    EXPECT_EQ(b.m_anim.frame, 1);
}

TEST(Sprite, CountsThatWouldDivideByZeroAreRejected)
{
    struct Case
    {
        unsigned rows, columns;
        uint8_t frames;
        std::string text;
    };
    // Counts are passed as rows then columns, but the messages print columns x rows. A frame count
    // of zero, or a grid of 0 or more than 255 cells, is rejected. That includes 16 × 16 = 256 and
    // a product too large to fit, which are reported with the counts as given.
    const Case cases[] = {
        {1, 1, 0, "Sprite::InitSheets: frameCount cannot be zero"},
        {16, 16, 10, "Sprite::InitSheets: columns x rows must be between 1 and 255, is 16 x 16"},
        {0, 5, 10, "Sprite::InitSheets: columns x rows must be between 1 and 255, is 5 x 0"},
        {1, 0, 10, "Sprite::InitSheets: columns x rows must be between 1 and 255, is 0 x 1"},
        {65536, 65536, 10,
         "Sprite::InitSheets: columns x rows must be between 1 and 255, is 65536 x 65536"},
    };
    for (const Case& c : cases)
    {
        Sprite sprite;
        try
        {
            sprite.InitSheets(false, {Fake(1, 64, 64)}, c.rows, c.columns, c.frames, 1.0f,
                              glm::vec2(0), glm::vec2(0), White, nullptr);
            ADD_FAILURE() << "accepted " << c.rows << " x " << c.columns;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        // After a rejected init the sprite stays a default that does not play, and updating it
        // does nothing.
        EXPECT_FALSE(sprite.m_playing);
        sprite.Update(1.0); // still a harmless default sprite
    }

    Sprite strip;
    EXPECT_THROW(strip.InitStrip(true, Fake(1, 64, 8), 0, White, 1.0f, glm::vec2(0), glm::vec2(0)),
                 std::invalid_argument);
    try
    {
        strip.InitStrip(true, Fake(1, 64, 8), 0, White, 1.0f, glm::vec2(0), glm::vec2(0));
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_EQ(std::string(e.what()), "Sprite::InitStrip: frameCount cannot be zero");
    }
    // Not animated, a count of 0 means one still frame.
    strip.InitStrip(false, Fake(1, 64, 8), 0, White, 1.0f, glm::vec2(0), glm::vec2(0));
    EXPECT_EQ(strip.m_frameCount, 1);

    // The largest valid grid works: 255 frames on 15 x 17.
    Sprite big;
    // 17 rows × 15 columns is exactly 255 cells of 10 × 10. Frame 254 is column 14 and row 16,
    // which gives (140, 160).
    big.InitSheets(false, {Fake(1, 150, 170)}, 17, 15, 255, 1.0f, glm::vec2(0), glm::vec2(0), White,
                   nullptr);
    big.Update(254.0);
    EXPECT_EQ(big.m_anim.frame, 254);
    EXPECT_FLOAT_EQ(big.m_anim.sourceX, 140.0f);
    EXPECT_FLOAT_EQ(big.m_anim.sourceY, 160.0f);
}

// The moment a sprite's drawn frame changes next, after the moment drawn:
// before it every later moment draws the same frame, just after it another.
TEST(Sprite, NextFrameChangeIsWhenDrawShowsAnotherFrame)
{
    std::vector<float> rates{2.0f, 1.0f, 1.0f};
    struct Case
    {
        const char* name;
        std::function<void(Sprite&)> make;
        bool changes; // within the moments tried
    };
    const Case cases[] = {
        {"weather icon speed, mid frame",
         [](Sprite& s) {
             s.InitStrip(true, Fake(1, 7 * 40, 32), 7, White, 7.7f, glm::vec2(0), glm::vec2(0));
             for (int i = 0; i < 5; ++i)
                 s.Update(Tick);
         },
         true},
        {"two frames a tick",
         [](Sprite& s) { s.InitStrip(true, Fake(1, 40, 10), 4, White, 64.0f, glm::vec2(0), glm::vec2(0)); }, true},
        {"rate factor of the frame shown",
         [&rates](Sprite& s) {
             // At 16 frames per second with rate 2, frame 0 lasts 1/32 s, one tick.
             s.InitSheets(false, {Fake(1, 30, 10)}, 1, 3, 3, 16.0f, glm::vec2(0), glm::vec2(0), White, &rates);
         },
         true},
        {"play once, one frame before the last",
         [](Sprite& s) {
             s.InitSheets(true, {Fake(1, 500, 320)}, 4, 5, 20, 30.0f, glm::vec2(0), glm::vec2(0), White, nullptr);
             // 18.5 frames in, frame 18 is shown and the next change comes half a frame later, at
             // 1/60 s.
             s.Update(18.5 / 30.0);
         },
         true},
        {"play once, on the last frame",
         [](Sprite& s) {
             s.InitSheets(true, {Fake(1, 500, 320)}, 4, 5, 20, 30.0f, glm::vec2(0), glm::vec2(0), White, nullptr);
             // Two seconds is 60 frames, past frame 19, so the sprite has stopped and never
             // changes again.
             s.Update(2.0);
         },
         false},
        {"not animated",
         [](Sprite& s) { s.InitStrip(false, Fake(1, 70, 10), 7, White, 1.0f, glm::vec2(0), glm::vec2(0)); }, false},
        {"speed 0",
         [](Sprite& s) { s.InitStrip(true, Fake(1, 40, 10), 4, White, 0.0f, glm::vec2(0), glm::vec2(0)); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sprite sprite;
        c.make(sprite);
        // frameAt steps a copy of the stored state by t, which is the frame Draw would show at
        // that moment.
        auto frameAt = [&sprite](double t) {
            SpriteAnimState shown = sprite.m_anim;
            sprite.Step(shown, t);
            return shown.frame;
        };
        bool changed = false;
        // The moments tried are eighths of one tick.
        for (double t = 0.0; t < Tick; t += Tick / 8.0)
        {
            const double change = sprite.NextFrameChange(t);
            // A non-finite answer means no change: the frame must stay the same up to four ticks
            // ahead.
            if (!std::isfinite(change))
            {
                for (double later = t; later < 4.0 * Tick; later += Tick / 64.0)
                    EXPECT_EQ(frameAt(later), frameAt(t)) << t << " " << later;
                continue;
            }
            changed = true;
            EXPECT_GT(change, t);
            // Sixteen moments before the reported change all show the current frame. Just after
            // the change, another frame is shown.
            for (double later = t; later < change - 1e-6; later += (change - t) / 16.0)
                EXPECT_EQ(frameAt(later), frameAt(t)) << t << " " << later;
            EXPECT_NE(frameAt(change + 1e-6), frameAt(t)) << t;

            // Drawing tells the main loop the same moment.
            SpriteBatch batch;
            batch.Begin();
            // Begin resets the moment recorded. With only this sprite drawn, Until gives back
            // exactly its next change.
            FrameChange::Begin();
            sprite.Draw(batch, t, glm::vec2(0));
            EXPECT_DOUBLE_EQ(FrameChange::Until(), change);
        }
        EXPECT_EQ(changed, c.changes);
    }
    // With nothing drawn since Begin, no change is pending and Until is infinite.
    FrameChange::Begin();
    EXPECT_TRUE(std::isinf(FrameChange::Until()));
}
