// Weather icons under a real window: pictures from the packed Data.000, the
// seven-frame strips stepping at 7.7 frames per second, still pictures whole,
// and pictures the archive lacks drawing nothing instead of failing.
#include <gtest/gtest.h>

#include <string>

#include "engine/SpriteBatch.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "segments/WeatherIcon.h"
#include "support/ScreenGLTest.h"

using namespace ScreenTest;

namespace
{

class WeatherIconGL : public ScreenGLTest
{
protected:
    // The icon alone on the cleared 640x480 target.
    Shot DrawIcon(WeatherIcon& icon, const std::string& name = std::string())
    {
        Quorin::RenderManager& rm = Renderer();
        rm.BeginFrameBuffer(glm::vec4(0, 0, 640, 480), m_frame, nullptr, FrameClear);
        icon.Draw(*rm.m_currentBatch, 0.0, glm::vec2(0.0f));
        rm.EndFrameBuffer();
        const Shot shot = Read(m_frame);
        if (!name.empty())
            Write(shot, name);
        return shot;
    }
};

} // namespace

TEST_F(WeatherIconGL, AnAnimatedStripShowsSevenFramesInTurnAndLoops)
{
    // "Mix" is a strip 700 px wide: seven frames of 100 px.
    const Shot picture = ArchivePicture("CurrentConditionsIcons/Mix");
    ASSERT_EQ(picture.width, 700);
    WeatherIcon icon;
    icon.Set("CurrentConditionsIcons/Mix", true, glm::vec2(100.0f, 150.0f), glm::vec2(8.0f, 2.0f));
    icon.Load();
    EXPECT_EQ(icon.GetSize(), glm::vec2(100.0f, static_cast<float>(picture.height)));
    EXPECT_TRUE(icon.m_playing);

    for (int frame = 0; frame < 7; ++frame)
    {
        EXPECT_EQ(icon.m_anim.frame, frame);
        const Shot shot = DrawIcon(icon, frame == 3 ? "weathericon_mix_frame3" : "");
        const auto [same, opaque] = Matching(shot, 108, 152, picture, 100 * frame, 0, 100, picture.height);
        EXPECT_GT(opaque, 500) << frame;
        EXPECT_EQ(same, opaque) << frame;
        // Nothing left of the position plus the offset.
        EXPECT_EQ(shot.CountOther(FrameClear, 0, 0, 108, 480), 0) << frame;
        icon.Update(1.0 / 7.7 + 1e-4);
    }
    // After seven frames (about 0.909 s) the strip is at its first frame again.
    EXPECT_EQ(icon.m_anim.frame, 0);
    WeatherIcon timed;
    timed.Set("CurrentConditionsIcons/Mix", true, glm::vec2(0.0f), glm::vec2(0.0f));
    timed.Load();
    for (int tick = 0; tick < 29; ++tick) // 29/32 s = 0.906 s: still the last frame
        timed.Update(Tick);
    EXPECT_EQ(timed.m_anim.frame, 6);
    timed.Update(Tick);
    EXPECT_EQ(timed.m_anim.frame, 0);
}

TEST_F(WeatherIconGL, AStillIconShowsItsWholePictureAndStaysPut)
{
    const Shot picture = ArchivePicture("CurrentConditionsIcons/Cloudy");
    WeatherIcon icon;
    icon.Set("CurrentConditionsIcons/Cloudy", false, glm::vec2(135.0f, 168.0f), glm::vec2(0.0f));
    icon.Load();
    EXPECT_EQ(icon.GetSize(), glm::vec2(static_cast<float>(picture.width), static_cast<float>(picture.height)));
    icon.Update(2.0);
    EXPECT_EQ(icon.m_anim.frame, 0);
    const Shot shot = DrawIcon(icon, "weathericon_cloudy");
    const auto [same, opaque] = Matching(shot, 135, 168, picture, 0, 0, picture.width, picture.height);
    EXPECT_GT(opaque, 500);
    EXPECT_EQ(same, opaque);
}

TEST_F(WeatherIconGL, AnIconWithoutPictureDrawsNothing)
{
    WeatherIcon icon;
    icon.SetAnimated(true, glm::vec2(5.0f, 5.0f));
    icon.Load();
    EXPECT_EQ(icon.GetSize(), glm::vec2(0.0f));
    EXPECT_EQ(icon.m_drawOffset, glm::vec2(0.0f));
    icon.Update(1.0);
    EXPECT_EQ(DrawIcon(icon).CountOther(FrameClear, 0, 0, 640, 480), 0);
}

TEST_F(WeatherIconGL, APictureTheArchiveLacksIsLoggedAndDrawsNothing)
{
    WeatherIcon icon;
    icon.Set("ExtendedIcons/9209/WindySnow", false, glm::vec2(10.0f), glm::vec2(0.0f));
    EXPECT_THROW(icon.Load(), ZephraException);

    LogToMemory() = true;
    LogClearMemory();
    WeatherIcon tried;
    tried.Set("ExtendedIcons/9209/WindySnow", false, glm::vec2(10.0f), glm::vec2(0.0f));
    EXPECT_FALSE(tried.TryLoad("Test screen"));
    const std::vector<std::string> lines = LogMemoryLines();
    LogToMemory() = false;
    int logged = 0;
    for (const std::string& line : lines)
        logged += line.find("Test screen: weather picture \"ExtendedIcons/9209/WindySnow\" not available") !=
                  std::string::npos;
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(DrawIcon(tried).CountOther(FrameClear, 0, 0, 640, 480), 0);

    // Loading a picture that exists afterwards shows that picture alone.
    tried.m_picture = "CurrentConditionsIcons/Snow";
    EXPECT_TRUE(tried.TryLoad("Test screen"));
    EXPECT_EQ(tried.m_sheets.size(), 1u);
    EXPECT_GT(DrawIcon(tried).CountOther(FrameClear, 0, 0, 640, 480), 500);
}
