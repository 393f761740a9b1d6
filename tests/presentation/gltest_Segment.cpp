// The segment under a real window: Init with the archive's pictures and
// fonts, the title area drawn as layers, and the text pass into the shared
// text texture (frames written as presentation_segment_*.png).
#include <gtest/gtest.h>

#include <string>

#include "engine/Sound.h"
#include "engine/SpriteBatch.h"
#include "engine/SpriteFont.h"
#include "foundation/Exceptions.h"
#include "presentation/Segment.h"
#include "support/PresentationGLTest.h"
#include "support/TestSegment.h"

using namespace PresentationTest;

namespace
{

constexpr RGBAColor Transparent{0, 0, 0, 0};

class SegmentGL : public PresentationGLTest
{
protected:
    // The frame with the shared text texture painted over the layers, as the
    // concrete screens draw it.
    Shot FrameWithText(Segment& segment, const std::string& name)
    {
        return RenderFrame(segment, 0.0, name, [](Quorin::RenderManager& rm) {
            rm.m_currentBatch->DrawTextureAtOrigin(Segment::TextTexture);
        });
    }
};

} // namespace

TEST_F(SegmentGL, InitNeedsLocaleAndProfile)
{
    TestSegment s;
    Segment::Profile = nullptr;
    try
    {
        s.Init(Renderer(), false);
        FAIL() << "no exception";
    }
    catch (const ZephraException& e)
    {
        EXPECT_STREQ(e.what(),
                     "Segment::Init: One or both of the static pointers Config and Profile is not initialized!");
    }
}

TEST_F(SegmentGL, NarrationNeedsASoundEngineButNoNarrationDoesNot)
{
    TestSegment quiet;
    EXPECT_NO_THROW(quiet.Init(Renderer(), false));
    EXPECT_EQ(quiet.m_narrationSound, nullptr);

    TestSegment narrated;
    narrated.m_narration = "_92_K_CC";
    try
    {
        narrated.Init(Renderer(), false);
        FAIL() << "no exception";
    }
    catch (const SegmentException& e)
    {
        EXPECT_STREQ(e.what(), "Narration specified but Sound engine pointer not initialized!");
    }
}

TEST_F(SegmentGL, InitLoadsTheNarrationFromTheArchiveEachShowing)
{
    SoundEngine engine(Quorin::Audio::OutputMode::Manual);
    engine.Init();
    Segment::Audio = &engine;
    TestSegment s;
    s.m_narration = "_92_K_CC";
    s.Init(Renderer(), false);
    ASSERT_NE(s.m_narrationSound, nullptr);
    EXPECT_GT(s.m_narrationSound->GetLength(), 500u);
    const Sound* first = s.m_narrationSound.get();
    s.Init(Renderer(), false);
    EXPECT_NE(s.m_narrationSound.get(), first);
    s.m_narrationSound.reset();
}

TEST_F(SegmentGL, TitleAreaAndTitlesAtTheirPlaces)
{
    TestSegment s("Current", "Conditions");
    s.m_elapsed = 3.0;
    s.m_textDone = true;
    s.Init(Renderer(), false);
    EXPECT_EQ(s.m_elapsed, 0.0);
    EXPECT_FALSE(s.m_textDone);
    ASSERT_NE(s.m_font, nullptr);
    EXPECT_EQ(s.m_titleFont[0], s.m_font);
    EXPECT_EQ(s.m_titleFont[1], s.m_font);
    EXPECT_EQ(s.m_font->GetName(), "tarnixp");
    EXPECT_EQ(s.m_titleBox.m_size, glm::ivec2(640, 90));
    EXPECT_EQ(s.m_gradient.m_position, glm::vec2(0.0f, 16.0f));
    EXPECT_EQ(s.m_banner.m_position, glm::vec2(0.0f, 30.0f));

    const Shot frame = FrameWithText(s, "segment_title_area");
    EXPECT_TRUE(s.m_textDone);
    EXPECT_FALSE(s.m_textBegun);

    // The title box shows above the banner and right of its stripe; the
    // gradient fills the rest of the screen (no clear colour shows).
    EXPECT_EQ(frame.At(5, 5), Segment::TitleBoxColor);
    EXPECT_EQ(frame.At(630, 60), Segment::TitleBoxColor);
    EXPECT_EQ(frame.Count(FrameClear, 0, 90, 640, 480), 0);
    EXPECT_NE(frame.At(5, 50), Segment::TitleBoxColor); // the banner stripe

    // Title lines from (168,23) and (168,50), in the title colour.
    EXPECT_GT(frame.Count(Segment::TitleColor, 168, 23, 400, 50), 100);
    EXPECT_GT(frame.Count(Segment::TitleColor, 168, 50, 400, 80), 100);
    EXPECT_EQ(frame.Count(Segment::TitleColor, 0, 0, 160, 90), 0);
    EXPECT_EQ(frame.Count(Segment::TitleColor, 0, 90, 640, 480), 0);
}

TEST_F(SegmentGL, EachShowingRendersItsTextOnceAndClearsTheSharedTexture)
{
    TestSegment first("AAAAAAAAAA", "");
    first.m_titlePos[0] = glm::vec2(20.0f, 200.0f);
    first.Init(Renderer(), false);
    RenderFrame(first, 0.0);
    EXPECT_GT(Read(Segment::TextTexture).CountOther(Transparent, 0, 180, 640, 260), 0);

    // Later frames draw no text: the texture is what the first frame left.
    TestSegment second("", "BBBB");
    second.m_titlePos[1] = glm::vec2(20.0f, 300.0f);
    second.Init(Renderer(), false);
    RenderFrame(second, 0.0);
    const Shot text = Read(Segment::TextTexture, "segment_second_showing_text");
    EXPECT_EQ(text.CountOther(Transparent, 0, 180, 640, 260), 0);
    EXPECT_GT(text.CountOther(Transparent, 0, 280, 640, 360), 0);

    // A second showing of the first segment renders again.
    first.Init(Renderer(), false);
    EXPECT_FALSE(first.m_textDone);
    RenderFrame(first, 0.0);
    const Shot again = Read(Segment::TextTexture);
    EXPECT_GT(again.CountOther(Transparent, 0, 180, 640, 260), 0);
    EXPECT_EQ(again.CountOther(Transparent, 0, 280, 640, 360), 0);
}

TEST_F(SegmentGL, AHiddenSegmentLeavesTheTextTextureAlone)
{
    TestSegment shown("Shown", "");
    shown.Init(Renderer(), false);
    RenderFrame(shown, 0.0);
    const Shot before = Read(Segment::TextTexture);

    TestSegment hidden("Hidden", "Titles");
    hidden.m_hidden = true;
    hidden.Init(Renderer(), false);
    RenderFrame(hidden, 0.0);
    EXPECT_FALSE(hidden.m_textBegun);
    EXPECT_FALSE(hidden.m_textDone);
    EXPECT_EQ(Read(Segment::TextTexture).pixels, before.pixels);
}
