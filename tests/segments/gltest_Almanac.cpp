// The almanac screen under a real window: its background, gray box, day
// names, sun times, moon pictures, names and dates at their places in the
// preview and with the home city's own times, its layer order, the screen
// without moon data, the next phase in the hour the clocks go back and the
// polar form. Every frame is written as
// segments_almanac_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "foundation/MoonData.h"
#include "locations/ConfigData.h"
#include "segments/Almanac.h"
#include "support/TextScreenGLTest.h"

using namespace TextScreenTest;

namespace
{

const auto Day = std::chrono::hours(24);
const DateTime Midsummer(2024, 6, 21, 9, 30, 0);

class AlmanacScreen : public TextScreenGLTest
{
protected:
    void SetUp() override
    {
        TextScreenGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_savedMoon = MoonData::Global();
        // Des Moines, Iowa.
        m_config.m_home.m_longLat = glm::vec2(-93.61f, 41.60f);
    }

    void ReleaseStatics() override
    {
        TextScreenGLTest::ReleaseStatics();
        MoonData::Global() = m_savedMoon;
    }

    // Moon phases a week apart from the wall clock's day on: New first.
    static void FillMoon(const DateTime& from, size_t count)
    {
        std::vector<MoonPhase> phases;
        for (size_t k = 0; k < count; ++k)
            phases.push_back(MoonPhase{static_cast<uint8_t>(k % 4), from.timePoint + Day * (7 * k + 2)});
        MoonData::Global() = MoonData(phases);
    }

    // The layer names in drawing order.
    static std::vector<std::string> LayerNames(Segment& segment)
    {
        std::vector<std::string> names;
        for (const Quorin::Drawable* layer : segment.GetLayers())
            names.push_back(layer->m_name);
        return names;
    }

    // Init at 9:30 am on 21 June 2024 with six moon phases ahead.
    void ShowOnMidsummerMorning(Almanac& screen)
    {
        FixWallClock(Midsummer);
        FillMoon(Midsummer, 6);
        screen.Init(Renderer(), false);
    }

    // Layers named for a moon phase.
    static long MoonLayers(Segment& segment)
    {
        return std::count_if(segment.GetLayers().begin(), segment.GetLayers().end(),
                             [](const Quorin::Drawable* d) { return d->m_name.rfind("moon ", 0) == 0; });
    }

    // The right edge of the text in light grey in the rows of one line.
    static int RightEdge(const Shot& frame, int x0, int x1, int top)
    {
        return Extent(frame, DefaultTextColor, x0, top, x1, top + 26).second;
    }

    static void ExpectBackground(const Shot& frame)
    {
        // Beside the texts that lie over it.
        EXPECT_GT(PictureShown(frame, "Layers/almgradient", 0, 90, 0, 60), 0.99);
        EXPECT_GT(PictureShown(frame, "Layers/almgradient", 0, 90, 580, 640), 0.99);
        EXPECT_EQ(frame.At(600, 395), Almanac::GrayBoxColor);
        EXPECT_EQ(frame.At(5, 300), Almanac::GrayBoxColor);
    }

    MoonData m_savedMoon;
};

} // namespace

TEST_F(AlmanacScreen, PreviewOnAMonday)
{
    const DateTime monday(2024, 3, 4, 10, 0, 0);
    FixWallClock(monday);
    MoonData::Global() = MoonData(); // a preview shows sample phases regardless
    Almanac screen;
    screen.Init(Renderer(), true);
    EXPECT_TRUE(screen.m_showMoon);
    EXPECT_EQ(screen.m_texts[Almanac::TodayName].text, "Monday");
    EXPECT_EQ(screen.m_texts[Almanac::TomorrowName].text, "Tuesday");
    EXPECT_EQ(screen.m_texts[Almanac::TodaySunrise].text, "6:00 am");
    EXPECT_EQ(screen.m_texts[Almanac::TomorrowSunset].text, "6:00 pm");
    EXPECT_EQ(screen.m_texts[Almanac::PhaseName0].text, "First");
    EXPECT_EQ(screen.m_texts[Almanac::PhaseDate0 + 3].text, "Mar 25");

    const Shot frame = Frame(screen, "almanac_preview");
    ExpectBackground(frame);
    // The day names in yellow, centred on 316 and 497.
    const auto today = Extent(frame, Segment::TitleColor, 200, 84, 420, 110);
    EXPECT_NEAR((today.first + today.second) / 2.0, 316.0, 3.0);
    const auto tomorrow = Extent(frame, Segment::TitleColor, 420, 84, 640, 110);
    EXPECT_NEAR((tomorrow.first + tomorrow.second) / 2.0, 497.0, 3.0);
    // Labels from x 67, times right-aligned on 371 and 550.
    EXPECT_NEAR(Extent(frame, DefaultTextColor, 52, 114, 240, 140).first, 68, 2);
    // " Sunset:" begins with a blank.
    EXPECT_NEAR(Extent(frame, DefaultTextColor, 52, 144, 240, 170).first, 83, 4);
    for (int top : {114, 144})
    {
        EXPECT_NEAR(RightEdge(frame, 240, 380, top), 370, 2) << top;
        EXPECT_NEAR(RightEdge(frame, 420, 640, top), 549, 2) << top;
    }
    // "Moon Data:" in yellow at (67,189), the pictures and their texts.
    EXPECT_NEAR(Extent(frame, Segment::TitleColor, 52, 189, 300, 215).first, 68, 2);
    const std::vector<std::string> names{"First", "Full", "Last", "New"};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_GT(PictureShown(frame, "Almanac/" + names[static_cast<size_t>(k)], 71 + 129 * k, 265), 0.99) << k;
        const int centre = 122 + 129 * k;
        for (int top : {224, 354})
        {
            const auto text = Extent(frame, DefaultTextColor, centre - 64, top, centre + 64, top + 26);
            // Centred by the glyphs' advances, not their inked pixels.
            EXPECT_NEAR((text.first + text.second) / 2.0, centre, 4.0) << k << " " << top;
        }
    }
    // No clock in a preview.
    EXPECT_EQ(frame.Count(DefaultTextColor, 400, 40, 640, 80), 0);
}

TEST_F(AlmanacScreen, TheHomeCitysTimesAndTheLayerOrder)
{
    Almanac screen;
    ShowOnMidsummerMorning(screen);
    EXPECT_TRUE(screen.m_showMoon);
    EXPECT_EQ(screen.m_texts[Almanac::TodayName].text, "Friday");
    EXPECT_EQ(screen.m_texts[Almanac::TodaySunrise].text.rfind("5:4", 0), 0u)
        << screen.m_texts[Almanac::TodaySunrise].text;
    EXPECT_EQ(screen.m_texts[Almanac::PhaseName0].text, "New");
    EXPECT_EQ(screen.m_texts[Almanac::PhaseDate0].text, "Jun 23");

    const std::vector<std::string> layers{"",
                                          "",
                                          "alm gray box",
                                          "almgradient",
                                          "",
                                          "LDL segment divider top",
                                          "LDL segment divider middle",
                                          "LDL segment divider bottom",
                                          "LDL segment LDL background",
                                          "moon New",
                                          "moon First",
                                          "moon Full",
                                          "moon Last"};
    std::vector<std::string> names = LayerNames(screen);
    // The gradient, title box and banner keep the names the framework gives.
    ASSERT_EQ(names.size(), layers.size());
    EXPECT_EQ(screen.GetLayers().front(), &screen.m_gradient);
    EXPECT_EQ(*std::next(screen.GetLayers().begin(), 4), &screen.m_banner);
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (!layers[i].empty())
        {
            EXPECT_EQ(names[i], layers[i]) << i;
        }
    }

    // Shown again: nothing doubled.
    screen.Init(Renderer(), false);
    EXPECT_EQ(LayerNames(screen).size(), layers.size());

    Play(screen, 1.0);
    const Shot frame = Frame(screen, "almanac_home");
    ExpectBackground(frame);
    EXPECT_NEAR(RightEdge(frame, 240, 380, 114), 370, 2);
    EXPECT_NEAR(RightEdge(frame, 420, 640, 144), 549, 2);
    // The clock runs on the almanac.
    EXPECT_GT(frame.Count(DefaultTextColor, 400, 40, 640, 90), 50);
}

TEST_F(AlmanacScreen, WithoutMoonDataTheMoonPartStaysEmpty)
{
    Almanac screen;
    ShowOnMidsummerMorning(screen);
    ASSERT_EQ(MoonLayers(screen), 4);

    // Three phases left: the same object shown again drops its pictures.
    FillMoon(Midsummer, 3);
    screen.Init(Renderer(), false);
    EXPECT_FALSE(screen.m_showMoon);
    EXPECT_EQ(MoonLayers(screen), 0);
    const Shot frame = Frame(screen, "almanac_no_moon");
    ExpectBackground(frame);
    // Only the gray box below its top edge, down to the strip.
    EXPECT_EQ(frame.CountOther(Almanac::GrayBoxColor, 0, 189, 640, 396), 0);
    // The sun part is there.
    EXPECT_GT(frame.Count(DefaultTextColor, 52, 114, 600, 170), 300);
}

TEST_F(AlmanacScreen, ThePhasesFollowTheInstantInTheHourTheClocksGoBack)
{
    // A last quarter at 1:36 am on the Sunday the clocks go back, in the
    // daylight hour on the Pacific coast and in the standard hour in the
    // mountains; the clock reads 1:xx twice, and each reading is its own
    // instant.
    const DateTime lastQuarter(2023, 11, 5, 8, 36, 44);
    MoonData::Global() = MoonData({{3, lastQuarter.timePoint},
                                   {0, DateTime(2023, 11, 13, 9, 27, 18).timePoint},
                                   {1, DateTime(2023, 11, 20, 10, 49, 51).timePoint},
                                   {2, DateTime(2023, 11, 27, 9, 16, 13).timePoint},
                                   {3, DateTime(2023, 12, 5, 5, 49, 12).timePoint}});
    struct Case
    {
        const char* zone;
        DateTime utc;
        const char* firstName;
        const char* firstDate;
    };
    const Case cases[] = {
        {"Los_Angeles", DateTime(2023, 11, 5, 8, 20), "Last", "Nov 5"},  // 1:20 am daylight time
        {"Los_Angeles", DateTime(2023, 11, 5, 9, 20), "New", "Nov 13"},  // 1:20 am standard time
        {"Denver", DateTime(2023, 11, 5, 7, 50), "Last", "Nov 5"},       // 1:50 am daylight time
        {"Denver", DateTime(2023, 11, 5, 8, 30), "Last", "Nov 5"},       // 1:30 am standard time
        {"Denver", DateTime(2023, 11, 5, 8, 50), "New", "Nov 13"},       // 1:50 am standard time
    };
    for (const Case& c : cases)
    {
        m_config.m_timeZone = c.zone;
        const DateTime::TimePoint instant = c.utc.timePoint;
        SetLocaleInstantSource([instant] { return instant; });
        Almanac screen;
        screen.Init(Renderer(), false);
        EXPECT_EQ(screen.m_texts[Almanac::PhaseName0].text, c.firstName) << c.zone << " " << c.utc.ToString();
        EXPECT_EQ(screen.m_texts[Almanac::PhaseDate0].text, c.firstDate) << c.zone << " " << c.utc.ToString();
    }
}

TEST_F(AlmanacScreen, PolarDayShowsNoSunriseOrSunset)
{
    // Utqiagvik, Alaska, under the midnight sun, in Anchorage time.
    m_config.m_timeZone = "Anchorage";
    m_config.m_home.m_longLat = glm::vec2(-156.79f, 71.29f);
    const DateTime midsummer(2024, 6, 21, 12, 0, 0);
    FixWallClock(midsummer);
    FillMoon(midsummer, 4);
    Almanac screen;
    screen.Init(Renderer(), false);
    for (Almanac::Item item :
         {Almanac::TodaySunrise, Almanac::TodaySunset, Almanac::TomorrowSunrise, Almanac::TomorrowSunset})
        EXPECT_EQ(screen.m_texts[item].text, Almanac::NoSunTime);
    EXPECT_EQ(screen.m_texts[Almanac::TodayName].text, "Friday");

    const Shot frame = Frame(screen, "almanac_polar_day");
    for (int top : {114, 144})
    {
        EXPECT_NEAR(RightEdge(frame, 240, 380, top), 370, 2) << top;
        EXPECT_NEAR(RightEdge(frame, 420, 640, top), 549, 2) << top;
    }
}
