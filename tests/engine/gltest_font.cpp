// Bitmap fonts drawn for real: the outline and shadow variants rendered from
// a fixture font of white blocks, and a text line read back from the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <lodepng.h>

#include "engine/QuorinException.h"
#include "engine/RenderManager.h"
#include "engine/SpriteFont.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"
#include "support/TestColors.h"
#include "support/ThrownText.h"

using namespace Quorin;
using namespace EngineTest;

namespace
{

const RGBAColor Outline(20, 20, 20, 255);

// The fixture picture, 32 x 24, transparent but for two white blocks:
// 'A' has the cell (0, 0, 14, 16) with its block at x 3..8, y 3..10;
// 'B' has the cell (16, 0, 14, 16) with its block at x 19..22, y 3..10.
// The cells leave room for the outline (1 pixel) and the title shadow
// (5 pixels) inside them.
constexpr int PictureWidth = 32;
constexpr int PictureHeight = 24;

// halfClear: one texel of half-clear white beside the blocks, at (30, 22).
std::vector<uint8_t> FixturePng(bool halfClear = false)
{
    std::vector<uint8_t> pixels(PictureWidth * PictureHeight * 4, 0);
    auto block = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int k = 0; k < 4; ++k)
                    pixels[(y * PictureWidth + x) * 4 + k] = 255;
    };
    block(3, 3, 8, 10);
    block(19, 3, 22, 10);
    if (halfClear)
    {
        uint8_t* texel = &pixels[(22 * PictureWidth + 30) * 4];
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = 128;
    }
    std::vector<uint8_t> png;
    lodepng::encode(png, pixels, PictureWidth, PictureHeight);
    return png;
}

void Put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

std::vector<uint8_t> FixtureTable()
{
    std::vector<uint8_t> table;
    // code, advance, atlas x, atlas y, width, height, x offset, y offset
    for (const auto& r : std::vector<std::vector<int>>{{'A', 14, 0, 0, 14, 16, 1, 2},
                                                       {'B', 14, 16, 0, 14, 16, 1, 2}})
        for (int field : r)
            Put16(table, field);
    return table;
}

FontAsset FixtureAsset(const std::string& name, bool halfClear = false)
{
    FontAsset asset;
    asset.name = name;
    std::vector<uint8_t> png = FixturePng(halfClear);
    asset.pictureSize = png.size();
    asset.picture = std::make_shared<std::vector<uint8_t>>(std::move(png));
    std::vector<uint8_t> table = FixtureTable();
    asset.glyphTableSize = table.size();
    asset.glyphTable = std::make_shared<std::vector<uint8_t>>(std::move(table));
    return asset;
}

bool Opaque(const RGBAColor& c)
{
    return c == White;
}

class Font : public GLTest
{
protected:
    // Draws into a fresh transparent target of 128 x 64 and returns it.
    std::shared_ptr<GLTexture> DrawIntoTarget(const std::function<void(SpriteBatch&)>& draw)
    {
        auto target = std::make_shared<GLTexture>();
        target->InitEmpty(glm::ivec2(128, 64), false);
        Renderer().BeginFrameBuffer(glm::vec4(0, 0, 128, 64), *target);
        draw(*Renderer().m_currentBatch);
        Renderer().EndFrameBuffer();
        return target;
    }
};

} // namespace

TEST_F(Font, InitRendersTheThreeVariants)
{
    SpriteFont font;
    font.Init(FixtureAsset("fixture-variants"), Renderer());
    ASSERT_NE(font.GetTexture(), nullptr);
    ASSERT_NE(font.GetOutlineTexture(), nullptr);
    ASSERT_NE(font.GetShadowTexture(), nullptr);
    ASSERT_NE(font.GetTitleShadowTexture(), nullptr);
    EXPECT_EQ(font.GetLineHeight(), 16);
    EXPECT_EQ(font.GetMinYOffset(), 2);
    EXPECT_TRUE(LogContains("SpriteFont::Init: fixture-variants, frame 0"));
    EXPECT_TRUE(LogContains("END SpriteFont::Init"));

    const GLTexture& outline = *font.GetOutlineTexture();
    const GLTexture& shadow = *font.GetShadowTexture();
    const GLTexture& title = *font.GetTitleShadowTexture();
    EXPECT_EQ(outline.m_width, PictureWidth);
    EXPECT_EQ(outline.m_height, PictureHeight);

    // Outline: block 'A' (3..8, 3..10) grown by one pixel each way.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x)
        {
            const bool inside = x >= 2 && x <= 9 && y >= 2 && y <= 11;
            EXPECT_EQ(Opaque(PicturePixel(outline, x, y)), inside) << "outline " << x << "," << y;
        }
    // Shadow: the block shifted by (2, 2) and (3, 3).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 14; ++x)
        {
            const bool by2 = x >= 5 && x <= 10 && y >= 5 && y <= 12;
            const bool by3 = x >= 6 && x <= 11 && y >= 6 && y <= 13;
            EXPECT_EQ(Opaque(PicturePixel(shadow, x, y)), by2 || by3) << "shadow " << x << "," << y;
        }
    // Title shadow: the shadow again at (2, 2) and (0, 0), so shifts 2 to 5.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 15; ++x)
        {
            bool any = false;
            for (int s : {2, 3, 4, 5})
                any = any || (x >= 3 + s && x <= 8 + s && y >= 3 + s && y <= 10 + s);
            EXPECT_EQ(Opaque(PicturePixel(title, x, y)), any) << "title " << x << "," << y;
        }
    // The corners tell the shifts apart.
    EXPECT_EQ(PicturePixel(shadow, 5, 12), White);  // by 2, bottom-left
    EXPECT_EQ(PicturePixel(shadow, 5, 13), Clear);
    EXPECT_EQ(PicturePixel(title, 13, 15), White);  // by 5, bottom-right
}

// A font of opaque white on clear keeps its outline and shadows in one byte
// a texel, a quarter of the memory; they draw the same pixels (the variants'
// pixels above, the text in the window below). A half-clear texel would not
// blend the same from one byte, so such a font keeps four.
TEST_F(Font, VariantsOfAWhiteFontKeepOneByteATexel)
{
    struct Case
    {
        const char* name;
        bool halfClear;
        GLint format;
    };
    for (const Case& c : {Case{"fixture-masks", false, GL_R8}, Case{"fixture-half-clear", true, GL_RGBA}})
    {
        SCOPED_TRACE(c.name);
        SpriteFont font;
        font.Init(FixtureAsset(c.name, c.halfClear), Renderer());
        EXPECT_FALSE(font.GetTexture()->m_mask);
        for (const GLTexture* variant :
             {font.GetOutlineTexture().get(), font.GetShadowTexture().get(), font.GetTitleShadowTexture().get()})
        {
            GLint format = 0;
            glBindTexture(GL_TEXTURE_2D, variant->m_id);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            glBindTexture(GL_TEXTURE_2D, 0);
            EXPECT_EQ(format, c.format);
            EXPECT_EQ(variant->m_mask, c.format == GL_R8);
        }
        // The outline of 'A' grown by one pixel, and clear beyond it.
        EXPECT_EQ(PicturePixel(*font.GetOutlineTexture(), 2, 2), White);
        EXPECT_EQ(PicturePixel(*font.GetOutlineTexture(), 1, 1), Clear);
        EXPECT_EQ(PicturePixel(*font.GetTitleShadowTexture(), 13, 15), White);
    }
}

TEST_F(Font, VariantsAreRenderedOncePerName)
{
    SpriteFont font;
    font.Init(FixtureAsset("fixture-once"), Renderer());
    const std::string created = "Dynamic texture 'fonts/fixture-once_Outline' not found";
    EXPECT_EQ(LogCount(created), 1u);

    font.Init(FixtureAsset("fixture-once"), Renderer()); // returns at once
    EXPECT_EQ(LogCount("SpriteFont::Init: fixture-once"), 1u);

    SpriteFont copy(font);
    EXPECT_EQ(copy.GetShadowTexture(), nullptr);
    copy.Init(FixtureAsset("fixture-once"), Renderer());
    EXPECT_EQ(LogCount(created), 1u); // taken from the cache, not drawn again
    EXPECT_EQ(copy.GetOutlineTexture(), font.GetOutlineTexture());
    EXPECT_EQ(copy.GetTitleShadowTexture(), font.GetTitleShadowTexture());
    EXPECT_EQ(copy.GetTexture(), font.GetTexture());
    EXPECT_EQ(copy.GetLineHeight(), 16);

    copy.ReleaseTextures();
    EXPECT_EQ(copy.GetTexture(), nullptr);
    EXPECT_EQ(copy.GetStringWidth("AB", 0.0f), 28.0f);
}

TEST_F(Font, BadPictureIsFatal)
{
    FontAsset asset = FixtureAsset("fixture-bad");
    asset.picture = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4});
    asset.pictureSize = 4;
    SpriteFont font;
    const std::string message = ThrownText([&] { font.Init(asset, Renderer()); });
    EXPECT_EQ(message.rfind("Could not load spritefont fixture-bad: Decoding PNG failed: ", 0), 0u)
        << message;
    EXPECT_TRUE(LogContains("Fatal Error: Could not load spritefont fixture-bad: "));
}

TEST_F(Font, TextLineWithShadowAndOutlineInTheWindow)
{
    SpriteFont font;
    font.Init(FixtureAsset("fixture-line"), Renderer());

    // Pen (20, 30): 'A' is placed at (21, 32), so atlas (ax, ay) lands at
    // (21 + ax, 32 + ay). 'B' follows one advance (14) later.
    Renderer().Begin();
    font.DrawString(*Renderer().m_currentBatch, "AB", glm::vec2(20, 30), 0.0f, Red, false, false,
                    Blue);
    Renderer().End();

    auto pixel = [&](int x, int y) { return m_window->WindowPixel(x, y); };
    // Glyph 'A': block 3..8 x 3..10.
    EXPECT_EQ(pixel(24, 35), Red);
    EXPECT_EQ(pixel(29, 42), Red);
    // Its outline: one pixel around the block.
    EXPECT_EQ(pixel(23, 34), Outline);
    EXPECT_EQ(pixel(30, 38), Outline);
    EXPECT_EQ(pixel(26, 43), Outline);
    // Its shadow below and right of the outline, 2 and 3 pixels down.
    EXPECT_EQ(pixel(31, 40), Blue);
    EXPECT_EQ(pixel(32, 45), Blue);
    EXPECT_EQ(pixel(26, 44), Blue);
    EXPECT_EQ(pixel(25, 44), White); // the shadow starts 2 pixels right of the block
    EXPECT_EQ(pixel(33, 45), White);
    EXPECT_EQ(pixel(32, 46), White);
    // Glyph 'B' one advance later: block 19..22 of its cell at 16 -> 3..6.
    EXPECT_EQ(pixel(38, 35), Red);
    EXPECT_EQ(pixel(41, 42), Red);
    EXPECT_EQ(pixel(42, 38), Outline);
    EXPECT_EQ(pixel(37, 38), Outline);
    EXPECT_EQ(pixel(36, 38), White);
    // Nothing above or left of the text.
    EXPECT_EQ(pixel(22, 33), White);
}

// Letters pulled together until each one's shadow meets the outline of the
// next: a shadow in the outline's colour is drawn with all the text's
// shadows, then all its outlines, then its letters, three draws for the text,
// and the picture is the one drawn character by character (shadow, outline),
// as it is with a shadow of its own colour.
TEST_F(Font, ShadowsInTheOutlineColourAreDrawnInOneRunPerLayer)
{
    SpriteFont font;
    font.Init(FixtureAsset("fixture-layers"), Renderer());
    const std::string text = "ABABAB";
    const glm::vec2 position(2.0f, 30.0f);
    const float spacing = -10.0f;

    struct Case
    {
        const char* name;
        RGBAColor shadow;
    };
    for (const Case& c : {Case{"outline colour", Outline}, Case{"own colour", Blue}})
    {
        auto drawn = DrawIntoTarget([&](SpriteBatch& batch) {
            font.DrawString(batch, text, position, spacing, Red, false, false, c.shadow);
        });
        const size_t batches = Renderer().m_currentBatch->GetBatchCount();
        // Each character's shadow and then its outline, then the letters.
        auto expected = DrawIntoTarget([&](SpriteBatch& batch) {
            glm::vec2 pen = position;
            float carry = spacing;
            for (char character : text)
            {
                glm::vec4 source;
                const glm::vec2 at = font.PlaceGlyph(character, pen, &source, carry, spacing, false);
                source.z += 1.0f;
                source.w += 1.0f;
                batch.DrawTextureRegion(source, *font.GetShadowTexture(), c.shadow, at, 0.0f, 1.0f);
                batch.DrawTextureRegion(source, *font.GetOutlineTexture(), Outline, at, 0.0f, 1.0f);
            }
            pen = position;
            carry = spacing;
            for (char character : text)
            {
                glm::vec4 source;
                const glm::vec2 at = font.PlaceGlyph(character, pen, &source, carry, spacing, false);
                batch.DrawTextureRegion(source, *font.GetTexture(), Red, at, 0.0f, 1.0f);
            }
        });
        int differing = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                differing += PicturePixel(*drawn, x, y) == PicturePixel(*expected, x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << c.name;
        // The shadow of an 'A' reaches x 14, where the outline of the 'B' after it begins.
        EXPECT_EQ(PicturePixel(*drawn, 14, 40), Outline) << c.name;
        EXPECT_EQ(PicturePixel(*drawn, 13, 40), c.shadow) << c.name;
        if (c.shadow == Outline)
        {
            EXPECT_EQ(batches, 3u) << c.name;
        }
    }
}

TEST_F(Font, TitleShadowAlignTopAlphaAndMissingCharacters)
{
    SpriteFont font;
    font.Init(FixtureAsset("fixture-flags"), Renderer());

    // Title shadow reaches 5 pixels down and right of the block.
    auto plain = DrawIntoTarget([&](SpriteBatch& batch) {
        font.DrawString(batch, "A", glm::vec2(20, 30), 0.0f, Red, false, false, Blue);
    });
    auto title = DrawIntoTarget([&](SpriteBatch& batch) {
        font.DrawString(batch, "A", glm::vec2(20, 30), 0.0f, Red, true, false, Blue);
    });
    EXPECT_EQ(PicturePixel(*plain, 34, 47), Clear);
    EXPECT_EQ(PicturePixel(*title, 34, 47), Blue);
    EXPECT_EQ(PicturePixel(*plain, 24, 35), Red);
    EXPECT_EQ(PicturePixel(*title, 24, 35), Red);

    // Align top lifts the text by the smallest y offset (2).
    auto top = DrawIntoTarget([&](SpriteBatch& batch) {
        font.DrawString(batch, "A", glm::vec2(20, 30), 0.0f, Red, false, true, Blue);
    });
    EXPECT_EQ(PicturePixel(*top, 24, 33), Red);
    EXPECT_EQ(PicturePixel(*top, 24, 40), Red);
    EXPECT_EQ(PicturePixel(*top, 24, 41), Outline);

    // Fading touches only the glyphs: half-transparent red over the outline.
    auto faded = DrawIntoTarget([&](SpriteBatch& batch) {
        font.DrawStringAlpha(batch, "A", glm::vec2(20, 30), 0.0f, Red, 0.5f, false, false);
    });
    const RGBAColor mixed = PicturePixel(*faded, 24, 35);
    EXPECT_NEAR(mixed.r, 127 + 10, 3);
    EXPECT_NEAR(mixed.g, 10, 3);
    EXPECT_EQ(PicturePixel(*faded, 23, 34), Outline);
    EXPECT_EQ(PicturePixel(*faded, 32, 45), RGBAColor(20, 20, 20, 255)); // shadow colour

    // A character the font lacks advances 20 and draws nothing; an empty
    // text draws nothing at all.
    testing::internal::CaptureStderr();
    auto missing = DrawIntoTarget([&](SpriteBatch& batch) {
        font.DrawString(batch, "A#B", glm::vec2(20, 30), 0.0f, Red, false, false, Blue);
        font.DrawString(batch, "", glm::vec2(0, 0), 0.0f, Red, false, false, Blue);
        // Shadow and outline for all three characters, glyphs only for the two
        // the font has (the sprite batch skips the empty region).
        EXPECT_EQ(batch.GetGlyphCount(), 8u);
    });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "WARNING: Character '#' (#35) does not exist in fixture-flags\n");
    EXPECT_EQ(PicturePixel(*missing, 24 + 34, 35), Red); // 'B' at 20 + 14 + 20 + 1
    EXPECT_EQ(PicturePixel(*missing, 24 + 14, 35), Clear);
    EXPECT_EQ(PicturePixel(*missing, 20, 30), Clear);
}
