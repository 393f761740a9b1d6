// The crawl scroller without a window: chunks and their offsets, the
// recycling of passed chunks through the ring, and the start over after the
// last chunk (a font with metrics only; textures are made when first drawn).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "presentation/CrawlScroller.h"
#include "support/TestFont.h"

using namespace PresentationTest;

namespace
{

constexpr double Tick = 1.0 / 32.0;
const glm::vec2 Velocity(-104.0f, 0.0f);
const glm::vec2 Start(0.0f, 398.0f);

class Crawl : public ::testing::Test
{
protected:
    void SetUp() override { LoadMetricsFont(m_font); }

    void Init(const std::string& text, float spacing = -1.0f)
    {
        m_crawl.Init(text, m_font, Velocity, spacing, DefaultTextColor, Start);
    }

    // Ticks for the given seconds, recycling once per tick as the frames do.
    void Run(double seconds)
    {
        const int ticks = static_cast<int>(std::lround(seconds / Tick));
        for (int i = 0; i < ticks; ++i)
        {
            m_crawl.Update(Tick);
            m_crawl.Recycle(0.0);
        }
    }

    bool AllMarked() const
    {
        for (const auto& texture : m_crawl.m_ring)
            if (!texture || !texture->m_needsRendering)
                return false;
        return true;
    }

    Quorin::SpriteFont m_font;
    CrawlScroller m_crawl;
};

} // namespace

TEST_F(Crawl, AnEmptyTextHasNoChunksAndDrawsNothing)
{
    Init("");
    EXPECT_FALSE(m_crawl.HasChunks());
    EXPECT_TRUE(m_crawl.m_offsets.empty());
    for (const auto& texture : m_crawl.m_ring)
        EXPECT_EQ(texture, nullptr);
    // Neither touches the render manager or the batch, which have no window.
    Quorin::RenderManager noWindow;
    Quorin::SpriteBatch batch;
    m_crawl.PreRender(noWindow, 0.0);
    m_crawl.Draw(batch, 0.0);
    EXPECT_EQ(batch.GetGlyphCount(), 0u);
    EXPECT_EQ(m_crawl.m_firstChunk, 0u);
}

TEST_F(Crawl, ChunksOfFortyCharactersWithMeasuredOffsets)
{
    const std::string text(81, 'A');
    Init(text);
    ASSERT_EQ(m_crawl.GetChunkCount(), 3u);
    EXPECT_EQ(m_crawl.m_chunks[0].size(), 40u);
    EXPECT_EQ(m_crawl.m_chunks[1].size(), 40u);
    EXPECT_EQ(m_crawl.m_chunks[2], "A");
    // 40 glyphs of 10 pixels at -1 spacing: 40 x 10 - 39 x 1 = 361.
    const float chunkWidth = m_font.GetStringWidth(std::string(40, 'A'), -1.0f);
    EXPECT_EQ(chunkWidth, 361.0f);
    EXPECT_EQ(m_crawl.m_offsets[0], glm::vec2(650.0f, 0.0f));
    EXPECT_EQ(m_crawl.m_offsets[1], glm::vec2(650.0f + chunkWidth, 0.0f));
    EXPECT_EQ(m_crawl.m_offsets[2], glm::vec2(650.0f + 2 * chunkWidth, 0.0f));
    EXPECT_EQ(m_crawl.m_textureSize, glm::vec2(700.0f, 26.0f));
    EXPECT_TRUE(AllMarked());
    EXPECT_EQ(m_crawl.m_position, Start);
}

TEST_F(Crawl, AChunkEndsBetweenCharacters)
{
    // A character of several bytes at a chunk's end goes whole into the next
    // chunk: cut in two, an en dash would crawl as three blanks ("-5" read
    // "5") and a degree sign as a blank and its glyph.
    const std::string cases[] = {"\xE2\x80\x93" "5", "\xC2\xB0" "F", "\xF0\x9F\x8C\xA7"};
    for (const std::string& character : cases)
    {
        Init(std::string(39, 'A') + character);
        ASSERT_EQ(m_crawl.GetChunkCount(), 2u) << character;
        EXPECT_EQ(m_crawl.m_chunks[0], std::string(39, 'A')) << character;
        EXPECT_EQ(m_crawl.m_chunks[1], character) << character;
    }
    // Bytes outside a well-formed sequence are characters of their own.
    Init(std::string(39, 'A') + "\xB0\xB0");
    EXPECT_EQ(m_crawl.m_chunks, (std::vector<std::string>{std::string(39, 'A') + "\xB0", "\xB0"}));
}

TEST_F(Crawl, EveryChunkFitsTheTexturesItIsRenderedInto)
{
    // A character the font has no glyph for (a control character, a star in
    // UTF-8) takes 20 pixels and has no height: a chunk of them is
    // wider than one of letters, and a first chunk of only them measures no
    // height at all.
    std::string stars;
    for (int i = 0; i < 14; ++i)
        stars += "\xE2\x98\x85";
    const std::string cases[] = {
        stars + "TORNADO WARNING FOR POLK COUNTY",
        std::string(40, '\t') + "TORNADO WARNING",
        std::string(35, '\x7f') + "TORNADO WARNING",
        // A later chunk, the first one of letters.
        std::string(40, 'A') + std::string(33, '\x01') + "TORNADO",
    };
    Init(std::string(81, 'A'));
    const float lettersHeight = m_crawl.m_textureSize.y;
    for (const std::string& text : cases)
    {
        Init(text);
        // The tallest glyph with room for its outline and shadow under it,
        // as for a text of letters.
        EXPECT_EQ(m_crawl.m_textureSize.y, lettersHeight) << text;
        // The last glyph's outline and shadow reach 3 pixels past its width.
        for (const std::string& chunk : m_crawl.m_chunks)
            EXPECT_GE(m_crawl.m_textureSize.x, m_font.GetStringWidth(chunk, -1.0f) + 3.0f) << text;
    }
}

TEST_F(Crawl, AChunkLeavesOnlyOnceTheWholeOfItHasLeftTheScreen)
{
    // Chunks of bytes without a glyph are wider than the 650 pixels a chunk
    // of letters has passed when its left edge is 650 pixels off the screen:
    // a first chunk, a middle one and a last one.
    const std::string cases[] = {
        std::string(40, '\t') + "TORNADO WARNING",
        std::string(40, 'A') + std::string(33, '\x01') + "TORNADO" + std::string(40, 'A'),
        std::string(40, 'A') + std::string(40, '\x01'),
    };
    for (const std::string& text : cases)
    {
        Init(text);
        const uint32_t n = static_cast<uint32_t>(m_crawl.GetChunkCount());
        for (int tick = 0; tick < 100000 && m_crawl.m_firstChunk < n; ++tick)
        {
            const uint32_t first = m_crawl.m_firstChunk;
            Run(Tick);
            if (m_crawl.m_firstChunk == first)
                continue;
            // Its right edge, 0 being the left edge of the screen.
            const float right = m_crawl.m_position.x + m_crawl.m_offsets[first].x +
                                m_font.GetStringWidth(m_crawl.m_chunks[first], -1.0f);
            EXPECT_LE(right, 0.0f) << "chunk " << first << " of " << text;
        }
        EXPECT_EQ(m_crawl.m_firstChunk, n) << text;
    }
}

TEST_F(Crawl, TheFirstChunkLeavesAfterTwelveAndAHalfSeconds)
{
    Init(std::string(81, 'A'));
    for (auto& texture : m_crawl.m_ring)
        texture->m_needsRendering = false;
    // Its left edge starts at 650 and passes -650 after 1300 / 104 s.
    Run(12.5);
    EXPECT_FLOAT_EQ(m_crawl.m_position.x, -1300.0f);
    EXPECT_EQ(m_crawl.m_firstChunk, 0u);
    Run(Tick);
    EXPECT_EQ(m_crawl.m_firstChunk, 1u);
    EXPECT_EQ(m_crawl.m_ringIndex, 1u);
    // The slot of the chunk that left is rendered again, with chunk 3 mod 3.
    EXPECT_TRUE(m_crawl.m_ring[0]->m_needsRendering);
    EXPECT_FALSE(m_crawl.m_ring[1]->m_needsRendering);
    EXPECT_FALSE(m_crawl.m_ring[2]->m_needsRendering);
}

TEST_F(Crawl, AfterTheLastChunkTheCrawlStartsOver)
{
    Init(std::string(81, 'A'));
    const float lastOffset = m_crawl.m_offsets[2].x;
    // Chunks leave one by one; the last one when position + its offset passes -650.
    int ticks = 0;
    while (m_crawl.m_firstChunk < 3 && ticks < 100000)
    {
        m_crawl.Update(Tick);
        m_crawl.Recycle(0.0);
        ++ticks;
    }
    ASSERT_EQ(m_crawl.m_firstChunk, 3u);
    EXPECT_LT(m_crawl.m_position.x + lastOffset, -650.0f);
    EXPECT_EQ(m_crawl.m_ringIndex, 0u);
    for (auto& texture : m_crawl.m_ring)
        texture->m_needsRendering = false;

    m_crawl.Recycle(0.0);
    EXPECT_EQ(m_crawl.m_firstChunk, 0u);
    EXPECT_EQ(m_crawl.m_position, Start);
    EXPECT_TRUE(AllMarked());
}

TEST_F(Crawl, ResetTwiceIsResetOnce)
{
    Init(std::string(100, 'B'));
    Run(20.0);
    m_crawl.Reset();
    const glm::vec2 position = m_crawl.m_position;
    const uint32_t first = m_crawl.m_firstChunk;
    const uint32_t ring = m_crawl.m_ringIndex;
    m_crawl.Reset();
    EXPECT_EQ(m_crawl.m_position, position);
    EXPECT_EQ(m_crawl.m_firstChunk, first);
    EXPECT_EQ(m_crawl.m_ringIndex, ring);
    EXPECT_EQ(ring, 0u);
    EXPECT_EQ(position, Start);
}

TEST_F(Crawl, APassAfterAStallBeginsWithTheFirstChunk)
{
    Init(std::string(81, 'A'));
    while (m_crawl.m_firstChunk < 2)
        Run(Tick);
    // A stall of 30 s while the last chunk shows: the ticks all run before
    // the next frame, so the crawl is far past its end when frames resume.
    for (int i = 0; i < 30 * 32; ++i)
        m_crawl.Update(Tick);
    while (m_crawl.m_firstChunk != 3)
        Run(Tick);
    Run(Tick);
    // Back at the start, the first chunk has not even come in yet.
    EXPECT_FLOAT_EQ(m_crawl.m_position.x + m_crawl.m_offsets[0].x, 650.0f);
    EXPECT_EQ(m_crawl.m_firstChunk, 0u);
    EXPECT_EQ(m_crawl.m_ringIndex, 0u);
    EXPECT_TRUE(AllMarked());
    // It leaves as in any other pass, after 12.5 s.
    Run(12.5);
    EXPECT_EQ(m_crawl.m_firstChunk, 0u);
    Run(2 * Tick);
    EXPECT_EQ(m_crawl.m_firstChunk, 1u);
}
