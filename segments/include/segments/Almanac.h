// The almanac screen: the home city's sunrise and sunset for today and
// tomorrow under the two weekday names, and the next four moon phases with
// their pictures, names and dates.
//
// Sun times are computed for the home position when the screen starts, in
// the locale's time zone (the system's zone when the locale names none or
// one the time-zone database does not know). On a day when the sun neither
// rises nor sets there (polar day or night) both times of that day read
// "None". The moon phases come from the process-wide MoonData that the
// program reads from the asset archive at start-up; with fewer than four
// phases left in it the moon part stays empty (a preview shows sample
// phases regardless). The screen downloads nothing of its own.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"
#include "engine/SpriteFont.h"
#include "foundation/DateTime.h"
#include "foundation/MoonData.h"
#include "presentation/LDLSegment.h"
#include "segments/ScreenText.h"

class CityAst;

class Almanac : public LDLSegment
{
public:
    // The texts of the screen, in drawing order.
    enum Item : size_t
    {
        SunriseLabel,
        SunsetLabel,
        TodayName,
        TomorrowName,
        TodaySunrise,
        TodaySunset,
        TomorrowSunrise,
        TomorrowSunset,
        MoonLabel,
        PhaseName0,
        PhaseDate0 = PhaseName0 + MoonData::PhasesShown,
        ItemCount = PhaseDate0 + MoonData::PhasesShown,
    };

    // Where and how one text is drawn: its anchor (by the alignment; y the
    // top), its colour, and whether it belongs to the moon part. Fixed texts
    // carry their text.
    struct LayoutEntry
    {
        glm::vec2 anchor;
        TextAlign align;
        RGBAColor color;
        bool moonPart;
        const char* fixedText;
    };

    // One day's sun: its local date, and the local rise and set unless the
    // sun stays up or down all day.
    struct SunDay
    {
        DateTime date;
        DateTime rise;
        DateTime set;
        bool riseAndSet = true;
    };

    using Texts = std::array<std::string, ItemCount>;

    static constexpr float TextSpacing = -0.6f;
    static constexpr const char* NoSunTime = "None";
    static constexpr RGBAColor GrayBoxColor{60, 60, 60, 255};

    Almanac();

    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // The titles, then the screen's table of texts.
    void RenderText(Quorin::RenderManager& renderer) override;
    // The layers, line and clock, then the text over them.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;
    std::string GetName() override { return "Almanac 9/92"; }
    std::shared_ptr<Segment> CreateNewDerived() override;
    // Only the lower display line's data sets.
    void CollectData(DataSetCollection& data) override;

    // ---- the texts, without a window ----
    // "6:52 am", "12:05 pm": 12-hour clock, two-digit minutes.
    static std::string TimeText(const DateTime& time);
    // Today and tomorrow at the city in the zone, from the zone's wall clock
    // now; in preview 6:00 am and 6:00 pm on both days.
    static std::array<SunDay, 2> ComputeSunDays(const CityAst& city, const DateTime& zoneNow,
                                                const std::string& zoneName, bool preview);
    // First quarter now, full moon in 7 days, last quarter in 14, new moon in 21.
    static std::vector<MoonPhase> SamplePhases(DateTime::TimePoint now);
    // Every text of the layout; the moon texts from the phases (up to four),
    // dated in the zone. Without phases the moon part, its label included,
    // stays empty.
    static Texts BuildTexts(const std::array<SunDay, 2>& days, const std::vector<MoonPhase>& phases,
                            const std::string& zoneName);
    // The screen's table: the texts in the font at TextSpacing, placed and
    // coloured by the layout.
    static std::vector<ScreenText> MakeTable(const Texts& texts, Quorin::SpriteFont& font);

    Quorin::Background m_background;
    Quorin::Box m_grayBox;
    // "tarnixa" after Init.
    Quorin::SpriteFont m_textFont;
    // One row per Item; empty texts are not drawn.
    std::vector<ScreenText> m_texts;
    std::array<Quorin::Background, MoonData::PhasesShown> m_moonPictures;
    // Init ran in preview mode.
    bool m_preview = false;
    // The moon part is shown in this showing.
    bool m_showMoon = false;
};
