// The sprite batch without a GL context: state machine, screen-to-batch
// coordinates, glyph storage growth and the building of draw calls.
#include <gtest/gtest.h>

#include <string>

#include "engine/SpriteBatch.h"
#include "support/FakeTexture.h"
#include "support/TestColors.h"
#include "support/ThrownText.h"

using namespace Quorin;
using EngineTest::FakeTexture;
using EngineTest::ThrownText;
using EngineTest::White;

namespace
{

void DrawWith(SpriteBatch& batch, uint32_t texture)
{
    batch.Draw(glm::vec4(0, 0, 8, 8), glm::vec4(0, 0, 1, 1), texture, White, 0.0f, 1.0f);
}

} // namespace

// The error text reports the state as a number: 0 before the first Begin (while GetState is Done),
// 1 after Begin and 2 after End. The messages are compared byte for byte, so any change to their
// wording breaks this test. A refused call throws and leaves the state where it was, as the checks
// of GetState after each group show.
TEST(SpriteBatchState, CallsOutOfOrderAreRefusedAndLeaveTheState)
{
    SpriteBatch batch;
    EXPECT_EQ(ThrownText([&] { DrawWith(batch, 1); }),
              "SpriteBatch::Draw: Incorrect state, must be in Begin state to call Draw!Current state is 0");
    EXPECT_EQ(ThrownText([&] { batch.End(); }),
              "SpriteBatch::End: Incorrect state, must be in Begin state to call End! Current state is 0");
    EXPECT_EQ(ThrownText([&] { batch.RenderBatches(); }),
              "SpriteBatch::RenderBatches: Incorrect state, must be in End state to call RenderBatches! "
              "Current state is 0");
    EXPECT_EQ(batch.GetState(), SpriteBatchState::Done);

    batch.Begin();
    // Only the prefix of the Begin error is compared, so the rest of that message may change
    // freely.
    EXPECT_EQ(ThrownText([&] { batch.Begin(); }).rfind("SpriteBatch::Begin: Incorrect state", 0), 0u);
    EXPECT_EQ(ThrownText([&] { batch.RenderBatches(); }),
              "SpriteBatch::RenderBatches: Incorrect state, must be in End state to call RenderBatches! "
              "Current state is 1");
    EXPECT_EQ(batch.GetState(), SpriteBatchState::Begin);

    batch.End();
    EXPECT_EQ(ThrownText([&] { DrawWith(batch, 1); }),
              "SpriteBatch::Draw: Incorrect state, must be in Begin state to call Draw!Current state is 2");
    EXPECT_EQ(ThrownText([&] { batch.End(); }),
              "SpriteBatch::End: Incorrect state, must be in Begin state to call End! Current state is 2");
    EXPECT_EQ(batch.GetState(), SpriteBatchState::End);
    // RenderBatches is the call that takes the batch from End back to Done, ready for the next
    // Begin.
    batch.RenderBatches();
    EXPECT_EQ(batch.GetState(), SpriteBatchState::Done);
}

// Begin followed straight by End is a legal pass: it builds zero batches, and RenderBatches still
// returns the batch to Done.
TEST(SpriteBatchState, EmptyPassBuildsNoBatchesAndReturnsToDone)
{
    SpriteBatch batch;
    batch.Begin();
    batch.End();
    EXPECT_EQ(batch.GetBatchCount(), 0u);
    batch.RenderBatches();
    EXPECT_EQ(batch.GetState(), SpriteBatchState::Done);
}

TEST(SpriteBatchCoordinates, DrawTextureRoundsAndFlipsToBottomLeft)
{
    SpriteBatch batch; // 640x480 target
    FakeTexture texture(5, 32, 16);
    batch.Begin();
    // The position is rounded and then flipped against the default 480-high target: x 10.4 becomes
    // 10, and y 20.6 becomes 21. The bottom edge is 480 - 21 - 16 = 443, the top is 443 + 16 = 459
    // and the right edge is 10 + 32 = 42.
    batch.DrawTexture(texture, White, glm::vec2(10.4f, 20.6f), 0.0f, 1.0f);
    const Glyph& g = batch.GetGlyph(0);
    EXPECT_EQ(g.texture, 5u);
    // Destination (10, 443, 32, 16), texture coordinates (0, 0, 1, 1).
    EXPECT_FLOAT_EQ(g.bottomLeft.x, 10.0f);
    EXPECT_FLOAT_EQ(g.bottomLeft.y, 443.0f);
    EXPECT_FLOAT_EQ(g.topRight.x, 42.0f);
    EXPECT_FLOAT_EQ(g.topRight.y, 459.0f);
    EXPECT_FLOAT_EQ(g.bottomLeft.u, 0.0f);
    EXPECT_FLOAT_EQ(g.bottomLeft.v, 0.0f);
    EXPECT_FLOAT_EQ(g.topRight.u, 1.0f);
    EXPECT_FLOAT_EQ(g.topRight.v, 1.0f);
    EXPECT_FLOAT_EQ(g.topLeft.x, 10.0f);
    EXPECT_FLOAT_EQ(g.topLeft.v, 1.0f);
    EXPECT_FLOAT_EQ(g.bottomRight.x, 42.0f);
    EXPECT_FLOAT_EQ(g.bottomRight.v, 0.0f);
}

TEST(SpriteBatchCoordinates, HalvesRoundAwayFromZero)
{
    SpriteBatch batch;
    FakeTexture texture(5, 4, 4);
    batch.Begin();
    // Rounding takes halves away from zero, so 2.5 becomes 3 and -1.5 becomes -2. The bottom edge
    // is then 480 - 4 - (-2) = 478.
    batch.DrawTexture(texture, White, glm::vec2(2.5f, -1.5f), 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(batch.GetGlyph(0).bottomLeft.x, 3.0f);
    EXPECT_FLOAT_EQ(batch.GetGlyph(0).bottomLeft.y, 480.0f - 4.0f + 2.0f);
}

TEST(SpriteBatchCoordinates, DrawTextureRegionTexCoords)
{
    SpriteBatch batch;
    FakeTexture texture(9, 64, 32);
    batch.Begin();
    // Texture coordinates are the source pixels divided by the picture size: u runs from 16/64 =
    // 0.25 to 32/64 = 0.5. Source row 0 is the top row, so v is flipped to run from 1 - 16/32 =
    // 0.5 up to 1.
    batch.DrawTextureRegion(glm::vec4(16, 0, 16, 16), texture, White, glm::vec2(0, 0), 0.0f, 1.0f);
    const Glyph& g = batch.GetGlyph(0);
    // (0.25, 0.5, 0.25, 0.5): the top half of the picture is v 0.5 .. 1.
    EXPECT_FLOAT_EQ(g.bottomLeft.u, 0.25f);
    EXPECT_FLOAT_EQ(g.bottomLeft.v, 0.5f);
    EXPECT_FLOAT_EQ(g.topRight.u, 0.5f);
    EXPECT_FLOAT_EQ(g.topRight.v, 1.0f);
    EXPECT_FLOAT_EQ(g.bottomLeft.y, 480.0f - 16.0f);
}

TEST(SpriteBatchCoordinates, SourceBelowOnePixelDrawsNothing)
{
    SpriteBatch batch;
    FakeTexture texture(9, 64, 32);
    batch.Begin();
    // One source rect is only half a pixel tall and the other half a pixel wide; neither adds a
    // glyph.
    batch.DrawTextureRegion(glm::vec4(0, 0, 16, 0.5f), texture, White, glm::vec2(0, 0), 0.0f, 1.0f);
    batch.DrawTextureRegion(glm::vec4(0, 0, 0.5f, 16), texture, White, glm::vec2(0, 0), 0.0f, 1.0f);
    EXPECT_EQ(batch.GetGlyphCount(), 0u);
}

TEST(SpriteBatchCoordinates, ScaleGrowsUpAndRightFromBottomLeft)
{
    SpriteBatch batch;
    FakeTexture texture(3, 10, 20);
    batch.Begin();
    // The bottom edge is placed with the unscaled height, 480 - 100 - 20 = 360. Scale 2 then
    // extends the quad from that corner to x 100 + 2*10 = 120 and y 360 + 2*20 = 400.
    batch.DrawTexture(texture, White, glm::vec2(100, 100), 0.0f, 2.0f);
    const Glyph& g = batch.GetGlyph(0);
    EXPECT_FLOAT_EQ(g.bottomLeft.x, 100.0f);
    EXPECT_FLOAT_EQ(g.bottomLeft.y, 360.0f);
    EXPECT_FLOAT_EQ(g.topRight.x, 120.0f);
    EXPECT_FLOAT_EQ(g.topRight.y, 400.0f);
}

TEST(SpriteBatchCoordinates, StretchedRectAndOriginUseTheTargetHeight)
{
    SpriteBatch batch;
    // Every vertical flip in this test uses this 64-pixel target height instead of the default
    // 480.
    batch.SetTargetSize(256, 64);
    FakeTexture texture(4, 256, 64);
    batch.Begin();
    batch.DrawTextureAtOrigin(texture);
    // The texture is passed by id alone, and the given size replaces the texture's own size. The
    // bottom edge is 64 - 20 - 5 = 39 and the right edge is 10 + 100 = 110.
    batch.DrawTextureStretched(4, White, glm::vec2(10, 5), glm::vec2(100, 20), 0.5f, 1.0f);
    const RGBAColor red(200, 10, 20, 128);
    batch.DrawRect(glm::vec4(3.7f, 4.2f, 10, 6), red, 0.25f);

    const Glyph& origin = batch.GetGlyph(0);
    EXPECT_FLOAT_EQ(origin.bottomLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(origin.bottomLeft.y, 0.0f);
    EXPECT_FLOAT_EQ(origin.topRight.y, 64.0f);
    EXPECT_EQ(origin.topLeft.color, White);

    const Glyph& stretched = batch.GetGlyph(1);
    EXPECT_FLOAT_EQ(stretched.bottomLeft.y, 64.0f - 20.0f - 5.0f);
    EXPECT_FLOAT_EQ(stretched.topRight.x, 110.0f);
    EXPECT_FLOAT_EQ(stretched.depth, 0.5f);

    // The rectangle is not rounded, and is drawn with the white texture.
    const Glyph& rect = batch.GetGlyph(2);
    EXPECT_FLOAT_EQ(rect.bottomLeft.x, 3.7f);
    // The bottom edge here is 64 - 6 - 4.2 = 53.8, with the fraction kept.
    EXPECT_FLOAT_EQ(rect.bottomLeft.y, 64.0f - 6.0f - 4.2f);
    EXPECT_EQ(rect.texture, batch.GetWhiteTextureId());
    EXPECT_EQ(rect.bottomRight.color, red);
    EXPECT_FLOAT_EQ(rect.depth, 0.25f);
}

TEST(SpriteBatchBuild, RunsOfOneTextureShareADrawCall)
{
    SpriteBatch batch;
    batch.Begin();
    // All four quads cover the same 8x8 square. The last texture-10 glyph therefore cannot move
    // back past the texture-20 glyph, which gives three runs.
    for (uint32_t texture : {10u, 10u, 20u, 10u})
        DrawWith(batch, texture);
    batch.End();

    // Each glyph takes 6 indices, so the runs hold 12, 6 and 6 indices. Each firstIndex is the sum
    // of the counts before it: 0, 12 and 18.
    ASSERT_EQ(batch.GetBatchCount(), 3u);
    const auto& b = batch.GetBatches();
    EXPECT_EQ(b[0].indexCount, 12u);
    EXPECT_EQ(b[1].indexCount, 6u);
    EXPECT_EQ(b[2].indexCount, 6u);
    EXPECT_EQ(b[0].firstIndex, 0u);
    EXPECT_EQ(b[1].firstIndex, 12u);
    EXPECT_EQ(b[2].firstIndex, 18u);
    EXPECT_EQ(b[0].texture, 10u);
    EXPECT_EQ(b[1].texture, 20u);
    EXPECT_EQ(b[2].texture, 10u);
    batch.RenderBatches();

    // A later, shorter pass reuses the entries and counts only its own.
    batch.Begin();
    DrawWith(batch, 30);
    batch.End();
    // The batch list is reused across passes, and GetBatchCount reports only the entries the
    // current pass built.
    EXPECT_EQ(batch.GetBatchCount(), 1u);
    EXPECT_EQ(batch.GetBatches()[0].texture, 30u);
    EXPECT_EQ(batch.GetBatches()[0].indexCount, 6u);
}

// A text as the fonts draw it: each character's shadow then its outline,
// characters side by side, then the letters over them all.
TEST(SpriteBatchBuild, ShadowsAndOutlinesOfAPassGatherIntoOneDrawCallEach)
{
    constexpr uint32_t Shadow = 31;
    constexpr uint32_t Outline = 32;
    constexpr uint32_t Letters = 30;
    SpriteBatch batch;
    batch.Begin();
    for (int c = 0; c < 10; ++c)
    {
        // Cells are 10 wide at x = 10c, so neighbouring cells touch but share no pixel. Within a
        // cell, the outline covers its own shadow.
        const glm::vec4 cell(10.0f * static_cast<float>(c), 0, 10, 16);
        batch.Draw(cell, glm::vec4(0, 0, 1, 1), Shadow, White, 0.0f, 1.0f);
        batch.Draw(cell, glm::vec4(0, 0, 1, 1), Outline, White, 0.0f, 1.0f);
    }
    for (int c = 0; c < 10; ++c)
        batch.Draw(glm::vec4(10.0f * static_cast<float>(c), 0, 9, 15), glm::vec4(0, 0, 1, 1), Letters,
                   White, 0.0f, 1.0f);
    batch.End();

    // Each shadow moves back past the outlines of the other cells, so all 10 shadows form one run.
    // The same holds for the outlines and then the letters: 3 runs of 10 glyphs x 6 = 60 indices
    // each.
    ASSERT_EQ(batch.GetBatchCount(), 3u);
    const auto& b = batch.GetBatches();
    EXPECT_EQ(b[0].texture, Shadow);
    EXPECT_EQ(b[1].texture, Outline);
    EXPECT_EQ(b[2].texture, Letters);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(b[i].indexCount, 60u) << i;
    // Each run keeps its glyphs in the order they were drawn.
    for (size_t k = 0; k < 30; ++k)
        EXPECT_FLOAT_EQ(batch.GetGlyph(k).bottomLeft.x, 10.0f * static_cast<float>(k % 10)) << k;
    batch.RenderBatches();
}

// A glyph only moves back past glyphs it shares no pixel with; quads that
// merely touch along an edge share none.
TEST(SpriteBatchBuild, GlyphsThatShareAPixelKeepTheirOrder)
{
    // Three quads use textures 1, 2 and 1. The expected count is 2 when the third glyph can move
    // back beside the first, and 3 when it must stay behind the second.
    struct Case
    {
        const char* name;
        glm::vec4 first;  // texture 1
        glm::vec4 second; // texture 2
        glm::vec4 third;  // texture 1
        size_t batches;
    };
    const Case cases[] = {
        {"third apart from second", {0, 0, 8, 8}, {20, 0, 8, 8}, {40, 0, 8, 8}, 2},
        {"third touches second's edge", {0, 0, 8, 8}, {20, 0, 8, 8}, {28, 0, 8, 8}, 2},
        {"third overlaps second by a pixel", {0, 0, 8, 8}, {20, 0, 8, 8}, {27, 0, 8, 8}, 3},
        {"third over second, first apart", {0, 0, 8, 8}, {20, 20, 8, 8}, {24, 24, 8, 8}, 3},
        {"all in one place", {0, 0, 8, 8}, {0, 0, 8, 8}, {0, 0, 8, 8}, 3},
    };
    for (const Case& c : cases)
    {
        SpriteBatch batch;
        batch.Begin();
        batch.Draw(c.first, glm::vec4(0, 0, 1, 1), 1, White, 0.0f, 1.0f);
        batch.Draw(c.second, glm::vec4(0, 0, 1, 1), 2, White, 0.0f, 1.0f);
        batch.Draw(c.third, glm::vec4(0, 0, 1, 1), 1, White, 0.0f, 1.0f);
        batch.End();
        EXPECT_EQ(batch.GetBatchCount(), c.batches) << c.name;
        if (c.batches == 2)
        {
            // When the runs merge, the third glyph is moved to slot 1 and the texture-2 glyph is
            // pushed to slot 2.
            EXPECT_FLOAT_EQ(batch.GetGlyph(1).bottomLeft.x, c.third.x) << c.name;
            EXPECT_EQ(batch.GetGlyph(2).texture, 2u) << c.name;
        }
        else
        {
            EXPECT_FLOAT_EQ(batch.GetGlyph(2).bottomLeft.x, c.third.x) << c.name;
        }
        batch.RenderBatches();
    }
}

TEST(SpriteBatchBuild, VerticesAndIndicesOfTwoGlyphs)
{
    SpriteBatch batch;
    batch.Begin();
    // Draw takes its rect as batch coordinates and does no flip: y 2 with height 4 gives a bottom
    // edge of 2 and a top edge of 6.
    batch.Draw(glm::vec4(1, 2, 3, 4), glm::vec4(0, 0, 1, 1), 7, White, 0.0f, 1.0f);
    batch.Draw(glm::vec4(10, 20, 30, 40), glm::vec4(0, 0, 1, 1), 7, White, 0.0f, 1.0f);
    batch.End();

    const auto& v = batch.GetVertexData();
    // Buffer order: top-left, bottom-left, bottom-right, top-right.
    EXPECT_FLOAT_EQ(v[0].x, 1.0f);
    EXPECT_FLOAT_EQ(v[0].y, 6.0f);
    EXPECT_FLOAT_EQ(v[1].y, 2.0f);
    EXPECT_FLOAT_EQ(v[2].x, 4.0f);
    EXPECT_FLOAT_EQ(v[2].y, 2.0f);
    EXPECT_FLOAT_EQ(v[3].x, 4.0f);
    EXPECT_FLOAT_EQ(v[3].y, 6.0f);
    // The second glyph's vertices start at index 4, and its top-left corner is (10, 20 + 40).
    EXPECT_FLOAT_EQ(v[4].x, 10.0f);
    EXPECT_FLOAT_EQ(v[4].y, 60.0f);

    const auto& i = batch.GetIndexData();
    // Each quad is drawn as two triangles, 0-1-2 and 2-3-0, over its four vertices. Each later
    // quad adds 4 to every index.
    const std::vector<uint16_t> expected{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    EXPECT_EQ(std::vector<uint16_t>(i.begin(), i.begin() + 12), expected);
}

TEST(SpriteBatchBuild, StorageDoublesKeepingEarlierGlyphs)
{
    SpriteBatch batch;
    batch.Begin();
    for (int k = 0; k < 100; ++k)
        batch.Draw(glm::vec4(k, 0, 1, 1), glm::vec4(0, 0, 1, 1), 1, White, 0.0f, 1.0f);
    const size_t before = batch.GetCapacity();
    ASSERT_GE(before, 100u);
    // Storage is filled exactly to capacity so that the next Draw is the first one that cannot
    // fit.
    while (batch.GetGlyphCount() < before)
        DrawWith(batch, 1);
    const size_t filled = batch.GetGlyphCount();
    DrawWith(batch, 1); // the one that does not fit
    // Growth doubles the count the storage held when it was full, and the glyphs already stored
    // keep their places and contents.
    EXPECT_EQ(batch.GetCapacity(), 2 * filled);
    for (int k = 0; k < 100; ++k)
        ASSERT_FLOAT_EQ(batch.GetGlyph(k).bottomLeft.x, static_cast<float>(k));
    batch.End();
    batch.RenderBatches();
    EXPECT_EQ(batch.GetCapacity(), 2 * filled); // storage never shrinks
}

TEST(SpriteBatchBuild, FullBatchDrawsWhatItHoldsAndGoesOn)
{
    // A text of a few thousand letters passes the 16-bit index limit; the
    // batch draws the part it holds and keeps collecting.
    SpriteBatch batch;
    batch.Begin();
    for (size_t k = 0; k < MaxGlyphsPerBatch; ++k)
        DrawWith(batch, 1);
    EXPECT_EQ(batch.GetFlushCount(), 0u);
    // This Draw arrives while the batch holds MaxGlyphsPerBatch glyphs. It first flushes the
    // stored glyphs, then stores itself as the only glyph, and the state stays Begin.
    batch.Draw(glm::vec4(5, 6, 8, 8), glm::vec4(0, 0, 1, 1), 2, White, 0.0f, 1.0f);
    EXPECT_EQ(batch.GetFlushCount(), 1u);
    EXPECT_EQ(batch.GetState(), SpriteBatchState::Begin);
    ASSERT_EQ(batch.GetGlyphCount(), 1u);
    EXPECT_EQ(batch.GetGlyph(0).texture, 2u);
    EXPECT_FLOAT_EQ(batch.GetGlyph(0).bottomLeft.x, 5.0f);
    // After this loop the current part has taken 2 * MaxGlyphsPerBatch glyphs in all. Glyph
    // MaxGlyphsPerBatch + 1 triggers the second flush and becomes glyph 1 of the third part. The
    // remaining MaxGlyphsPerBatch - 1 glyphs fill that part exactly, so no third flush happens.
    for (size_t k = 1; k < 2 * MaxGlyphsPerBatch; ++k)
        DrawWith(batch, 1);
    EXPECT_EQ(batch.GetFlushCount(), 2u);
    batch.End();
    EXPECT_EQ(batch.GetGlyphCount(), MaxGlyphsPerBatch); // the third part, full again
    batch.RenderBatches();
    EXPECT_EQ(batch.GetState(), SpriteBatchState::Done);
}

TEST(SpriteBatchBuild, SortModesOrderGlyphsAndSurviveGrowth)
{
    SpriteBatch batch;
    batch.Begin(SpriteSortMode::DepthDescending);
    for (float depth : {0.1f, 0.9f, 0.5f})
        batch.Draw(glm::vec4(depth * 10, 0, 1, 1), glm::vec4(0, 0, 1, 1), 1, White, depth, 1.0f);
    batch.End();
    // Sorting happens in End: the glyphs were drawn with depths 0.1, 0.9, 0.5 and are read back
    // highest first.
    EXPECT_FLOAT_EQ(batch.GetGlyph(0).depth, 0.9f);
    EXPECT_FLOAT_EQ(batch.GetGlyph(2).depth, 0.1f);
    batch.RenderBatches();

    // The next pass grows storage after a sorted pass: its glyphs keep
    // their contents.
    batch.Begin(SpriteSortMode::Texture);
    const size_t capacity = batch.GetCapacity();
    // Drawing capacity + 1 glyphs forces growth in a pass that follows a sorted one.
    for (size_t k = 0; k <= capacity; ++k)
        batch.Draw(glm::vec4(static_cast<float>(k), 0, 1, 1), glm::vec4(0, 0, 1, 1),
                   static_cast<uint32_t>(100 - k), White, 0.0f, 1.0f);
    // Before End the glyphs are still in drawing order, even across the growth.
    for (size_t k = 0; k <= capacity; ++k)
        ASSERT_FLOAT_EQ(batch.GetGlyph(k).bottomLeft.x, static_cast<float>(k));
    batch.End();
    // After End, with the Texture sort mode, the first glyph is expected to carry the id given to
    // the last glyph drawn.
    EXPECT_EQ(batch.GetGlyph(0).texture, static_cast<uint32_t>(100 - capacity));
}
