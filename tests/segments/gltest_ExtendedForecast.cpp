// The extended forecast under a real window: the preview's sample days, a
// forecast with an unknown icon and one shown with a substitute picture, a
// day that names no icon, and the unavailable form of a bad or short
// forecast. Every frame is written as
// segments_ef_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Text.h"
#include "segments/ExtendedForecast.h"
#include "support/ForecastDay.h"
#include "support/ForecastScreenTest.h"

using namespace SegmentsTest;
using namespace ExtendedForecastLayout;

namespace
{

class ExtendedForecastScreen : public ForecastScreenTest
{
protected:
    void SetUp() override
    {
        ForecastScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_box = ArchivePicture(BoxPicture);
        SetTitle("Des Moines Area");
    }

    void SetTitle(const std::string& title)
    {
        CopyStringToBuffer(title, m_config.m_extendedForecastTitle, sizeof m_config.m_extendedForecastTitle);
    }

    WeatherForecast& Forecast() { return m_config.m_home.m_forecast; }

    // Pixels of the box-relative rectangle of box i that differ from the
    // box picture.
    int ChangedInBox(const Shot& frame, size_t i, int x0, int y0, int x1, int y1) const
    {
        const glm::ivec2 origin(BoxPosition(i));
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += !(frame.At(origin.x + x, origin.y + y) == m_box.At(x, y));
        return n;
    }

    static int CountInBox(const Shot& frame, size_t i, const RGBAColor& color, int x0, int y0, int x1, int y1)
    {
        const glm::ivec2 origin(BoxPosition(i));
        return frame.Count(color, origin.x + x0, origin.y + y0, origin.x + x1, origin.y + y1);
    }

    // The box picture where neither icon nor text stands, in every box.
    void ExpectBoxesDrawn(const Shot& frame) const
    {
        for (size_t i = 0; i < DayCount; ++i)
        {
            EXPECT_EQ(ChangedInBox(frame, i, 2, 250, 20, 290), 0) << i;
            EXPECT_EQ(ChangedInBox(frame, i, 2, 40, 6, 110), 0) << i;
        }
    }

    Shot m_box;
};

// The icon's place in a box (box-relative), above the condition lines.
constexpr int IconTop = 45;
constexpr int IconBottom = 135;

} // namespace

TEST_F(ExtendedForecastScreen, PreviewShowsTheDaysAfterTomorrow)
{
    ExtendedForecast9209 screen;
    screen.Init(Renderer(), true);
    EXPECT_FALSE(screen.m_noData);
    ASSERT_EQ(screen.m_boxes.size(), DayCount);
    const char* days[] = {"THU", "FRI", "SAT"};
    const char* icons[] = {"Clear1", "PartlyCloudy1", "Clear1"};
    for (size_t i = 0; i < DayCount; ++i)
    {
        const auto& box = *screen.m_boxes[i];
        EXPECT_EQ(box.m_position, BoxPosition(i));
        ASSERT_FALSE(box.m_texts.empty());
        EXPECT_EQ(box.m_texts[0].line.text, days[i]);
        EXPECT_EQ(box.m_icon.m_picture, std::string(IconFolder) + icons[i]);
        EXPECT_EQ(box.m_iconError, "");
        EXPECT_EQ(box.m_icon.m_position, BoxPosition(i));
    }
    // The boxes lie between the title box and the banner.
    const auto& layers = screen.GetLayers();
    EXPECT_EQ((*std::next(layers.begin(), 2))->m_name, "ef day box 0");
    EXPECT_EQ((*std::next(layers.begin(), 4))->m_name, "ef day box 2");
    EXPECT_EQ(*std::next(layers.begin(), 5), &screen.m_banner);

    Play(screen, 0.5);
    const Shot frame = Frame(screen, "ef_preview", 0.0);
    ExpectBoxesDrawn(frame);
    for (size_t i = 0; i < DayCount; ++i)
    {
        EXPECT_GT(ChangedInBox(frame, i, 10, IconTop, 160, IconBottom), 1000) << i;
        // Day name, labels and values.
        EXPECT_GT(CountInBox(frame, i, Segment::TitleColor, 62, 3, 120, 35), 60) << i;
        EXPECT_GT(CountInBox(frame, i, LowLabelColor, 34, 213, 70, 245), 20) << i;
        EXPECT_GT(CountInBox(frame, i, Segment::TitleColor, 111, 213, 150, 245), 20) << i;
        EXPECT_GT(CountInBox(frame, i, DefaultTextColor, 10, 248, 150, 292), 100) << i;
    }
    // The locale's title in the body colour on the first line.
    EXPECT_GT(frame.Count(DefaultTextColor, 155, 23, 400, 48), 100);
}

TEST_F(ExtendedForecastScreen, ForecastWithSubstituteAndUnknownIcons)
{
    SetTitle("");
    Forecast().m_days = {
        ForecastDay("Thursday", "Rain", "Rain Likely", "38", "100"),
        ForecastDay("Friday", "WindySnow", "Windy and Snowy", "20", "31"),
        ForecastDay("Saturday", "Clear0", "Clear", "12", "25"),
        ForecastDay("Sunday", "Cloudy", "Cloudy", "15", "30"),
    };
    ExtendedForecast9209 screen;
    screen.Init(Renderer(), false);
    EXPECT_FALSE(screen.m_noData);

    const auto& rain = *screen.m_boxes[0];
    EXPECT_EQ(rain.m_icon.m_picture, "ExtendedIcons/9209/Rain");
    EXPECT_TRUE(rain.m_icon.m_playing);
    EXPECT_EQ(rain.m_icon.m_drawOffset, glm::vec2(40.0f, 50.0f));
    const auto& snow = *screen.m_boxes[1];
    EXPECT_EQ(snow.m_icon.m_picture, "ExtendedIcons/9209/Snow");
    EXPECT_EQ(snow.m_iconError, "");
    const auto& unknown = *screen.m_boxes[2];
    EXPECT_EQ(unknown.m_iconError, IconErrorText);
    EXPECT_EQ(LogCount("no weather icon named \"Clear0\""), 1);
    EXPECT_EQ(LogCount("showing \"Snow\" instead"), 1);

    Play(screen, 0.5);
    const Shot frame = Frame(screen, "ef_fixture", 0.0);
    ExpectBoxesDrawn(frame);
    // The rain strip's frame (90 x 80) at (40, 50) of the first box.
    EXPECT_GT(ChangedInBox(frame, 0, 40, 50, 130, 130), 500);
    EXPECT_EQ(ChangedInBox(frame, 0, 10, 50, 38, 130), 0);
    // The snow picture in the second box; the error text in the third.
    EXPECT_GT(ChangedInBox(frame, 1, 10, IconTop, 160, IconBottom), 500);
    EXPECT_GT(CountInBox(frame, 2, DefaultTextColor, 10, IconTop, 160, IconBottom), 150);
    // "100" ends at x 144 of its box (outline and shadow may pass it by a pixel or two).
    const glm::ivec2 origin(BoxPosition(0));
    int rightmost = 0;
    for (int y = origin.y + 248; y < origin.y + 292; ++y)
        for (int x = origin.x + 90; x < origin.x + 168; ++x)
            if (frame.At(x, y) == DefaultTextColor)
                rightmost = std::max(rightmost, x - origin.x);
    EXPECT_GE(rightmost, 140);
    EXPECT_LE(rightmost, 144);
    // An empty first title line draws nothing; "Extended Forecast" still shows.
    EXPECT_EQ(frame.Count(DefaultTextColor, 150, 20, 400, 48), 0);
    EXPECT_GT(frame.Count(Segment::TitleColor, 156, 50, 400, 80), 100);

    // A second showing logs the substitute no more.
    ExtendedForecast9209 again;
    again.Init(Renderer(), false);
    EXPECT_EQ(LogCount("showing \"Snow\" instead"), 1);
}

TEST_F(ExtendedForecastScreen, ADayThatNamesNoIconShowsWithoutAPicture)
{
    // A day without an icon name is no error: its box shows every text of the
    // day and nothing where the icon would stand, as the regional maps show a
    // city without one.
    Forecast().m_days = {
        ForecastDay("Thursday", "Rain", "Rain Likely", "38", "50"),
        ForecastDay("Friday", "", "Breezy", "20", "31"),
        ForecastDay("Saturday", "Cloudy", "Cloudy", "12", "25"),
    };
    ExtendedForecast9209 screen;
    screen.Init(Renderer(), false);
    const auto& box = *screen.m_boxes[1];
    EXPECT_EQ(box.m_iconError, "");
    EXPECT_TRUE(box.m_icon.m_sheets.empty());
    for (const BoxText& text : box.m_texts)
        EXPECT_NE(text.line.text, IconErrorText);
    EXPECT_EQ(LogCount("no weather icon named \"\""), 0);

    Play(screen, 0.5);
    const Shot frame = Frame(screen, "ef_no_icon_name", 0.0);
    ExpectBoxesDrawn(frame);
    EXPECT_EQ(ChangedInBox(frame, 1, 2, IconTop, 168, 138), 0);
    // Its day name, condition, labels and values.
    EXPECT_GT(CountInBox(frame, 1, Segment::TitleColor, 62, 3, 120, 35), 60);
    EXPECT_GT(CountInBox(frame, 1, DefaultTextColor, 10, 140, 160, 175), 60);
    EXPECT_GT(CountInBox(frame, 1, LowLabelColor, 34, 213, 70, 245), 20);
    EXPECT_GT(CountInBox(frame, 1, DefaultTextColor, 10, 248, 150, 292), 100);
    // Its neighbours keep their pictures.
    EXPECT_GT(ChangedInBox(frame, 0, 10, IconTop, 160, IconBottom), 500);
    EXPECT_GT(ChangedInBox(frame, 2, 10, IconTop, 160, IconBottom), 500);
}

TEST_F(ExtendedForecastScreen, ServerTextsOfThousandsOfLettersKeepToTheirBoxes)
{
    const std::string digits(6000, '8');
    std::string words;
    while (words.size() < 6000)
        words += "Thunderstorms ";
    Forecast().m_days = {
        ForecastDay(std::string(6000, 'W'), "Rain", words, digits, digits),
        ForecastDay("Friday", "Snow", std::string(6000, 'M'), "-10", digits),
        ForecastDay("Saturday", "Cloudy", "Cloudy", digits, "30"),
    };
    const size_t flushes = BatchFlushes();
    ExtendedForecast9209 screen;
    ASSERT_NO_THROW(screen.Init(Renderer(), false));
    Play(screen, 0.5);
    const Shot frame = Frame(screen, "ef_long_texts", 0.0);
    EXPECT_EQ(BatchFlushes(), flushes) << "every text cut to its box";
    // Each value cut to what its room shows: no more than four digits.
    for (const auto& box : screen.m_boxes)
        for (const BoxText& text : box->m_texts)
            if (text.font == BoxFont::Value)
            {
                EXPECT_FALSE(text.line.text.empty());
                EXPECT_LE(text.line.text.size(), 4u) << text.line.text;
            }
    for (size_t i = 0; i < DayCount; ++i)
    {
        const glm::ivec2 origin(BoxPosition(i));
        // Values and condition lines stay inside their box: nothing of the
        // body colour in the gaps left and right of it.
        EXPECT_EQ(frame.Count(DefaultTextColor, origin.x - 24, origin.y + 130, origin.x + 1, origin.y + 300), 0) << i;
        EXPECT_EQ(frame.Count(DefaultTextColor, origin.x + 170, origin.y + 130, origin.x + 193, origin.y + 300), 0)
            << i;
        // The low and the high value keep apart.
        EXPECT_EQ(CountInBox(frame, i, DefaultTextColor, 70, 250, 74, 290), 0) << i;
    }
}

// A condition in UTF-8 reads in its box as its plain form does: its lines
// are wrapped by the characters the font draws, not by bytes ("\u201CSunny\u201D"
// was cut into "\u201CSunny" and "\u201D"), an ellipsis shows as three dots and
// the line breaks after them ("Snow\u2026Hea" and "vy" before), and a letter
// with a diacritic shows as its base letter (a blank for the "\u00E9" before).
TEST_F(ExtendedForecastScreen, Utf8ConditionsShowAsTheirPlainForms)
{
    const auto frameOf = [&](const char* first, const char* second, const char* third, const std::string& name) {
        Forecast().m_days = {
            ForecastDay("Thursday", "Cloudy", first, "38", "50"),
            ForecastDay("Friday", "Cloudy", second, "38", "50"),
            ForecastDay("Saturday", "Cloudy", third, "38", "50"),
        };
        ExtendedForecast9209 screen;
        screen.Init(Renderer(), false);
        Play(screen, 0.5);
        return Frame(screen, name, 0.0);
    };
    const Shot shown = frameOf("\xE2\x80\x9CSunny\xE2\x80\x9D", "Snow\xE2\x80\xA6Heavy", "Caf\xC3\xA9 au lait",
                               "ef_utf8_conditions");
    const Shot plain = frameOf("\"Sunny\"", "Snow...Heavy", "Cafe au lait", "ef_utf8_conditions_plain");
    for (size_t i = 0; i < DayCount; ++i)
    {
        const glm::ivec2 origin(BoxPosition(i));
        int differing = 0;
        for (int y = origin.y + 135; y < origin.y + 212; ++y)
            for (int x = origin.x; x < origin.x + 175; ++x)
                differing += shown.At(x, y) != plain.At(x, y);
        EXPECT_EQ(differing, 0) << i;
    }
    // "Sunny" in quotes is one line; the second box's second line is "Heavy".
    const auto secondLine = [&](const Shot& frame, size_t i) {
        return CountInBox(frame, i, DefaultTextColor, 0, 180, 175, 212);
    };
    EXPECT_EQ(secondLine(shown, 0), 0);
    EXPECT_GT(secondLine(shown, 1), 100);
    EXPECT_GT(secondLine(shown, 2), 50);
}

TEST_F(ExtendedForecastScreen, BadOrShortForecastShowsTheUnavailableForm)
{
    const struct
    {
        const char* name;
        bool bad;
        size_t days;
        const char* logged;
    } cases[] = {
        {"ef_unavailable_bad", true, 3, "bad forecast data: server error 500"},
        {"ef_unavailable_short", false, 2, "the forecast has 2 days, 3 needed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Forecast().m_badData = c.bad;
        Forecast().m_errorText = "server error 500";
        Forecast().m_days.assign(c.days, ForecastDay("Monday", "Rain", "Rain", "40", "50"));
        ExtendedForecast9209 screen;
        screen.Init(Renderer(), false);
        EXPECT_TRUE(screen.m_noData);
        EXPECT_EQ(LogCount(c.logged), 1);
        ASSERT_EQ(screen.m_boxes.size(), DayCount);
        for (const auto& box : screen.m_boxes)
            EXPECT_EQ(box->m_day, nullptr);

        Play(screen, 0.5);
        const Shot frame = Frame(screen, c.name, 0.0);
        ExpectBoxesDrawn(frame);
        EXPECT_GT(frame.Count(DefaultTextColor, 147, 220, 600, 250), 400);
        for (size_t i = 0; i < DayCount; ++i)
        {
            // No icon, no day name, no values; the labels stay.
            EXPECT_EQ(ChangedInBox(frame, i, 10, IconTop, 160, 115), 0) << i;
            EXPECT_EQ(CountInBox(frame, i, Segment::TitleColor, 62, 3, 120, 35), 0) << i;
            EXPECT_EQ(CountInBox(frame, i, DefaultTextColor, 10, 248, 150, 292), 0) << i;
            EXPECT_GT(CountInBox(frame, i, LowLabelColor, 34, 213, 70, 245), 20) << i;
        }
        LogClearMemory();
    }

    // A preview shows its sample days whatever the forecast is.
    ExtendedForecast9209 preview;
    preview.Init(Renderer(), true);
    EXPECT_FALSE(preview.m_noData);
    EXPECT_NE(preview.m_boxes[0]->m_day, nullptr);
}
