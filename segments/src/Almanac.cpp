// Almanac: sun times of today and tomorrow and the next four moon phases.
#include "segments/Almanac.h"

#include <chrono>
#include <iostream>

#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/Astro.h"
#include "foundation/DataManager.h"
#include "foundation/Text.h"
#include "locations/City.h"
#include "locations/ConfigData.h"
#include "presentation/LocaleClock.h"

namespace
{

using namespace std::chrono_literals;

// Title line one's place and spacing; the constructor copies them into the segment's first title
// slots.
constexpr glm::vec2 TitlePosition{158.0f, 37.0f};
constexpr float TitleSpacing = 1.24f;
constexpr double ScreenDuration = 12.0;
// Not BackgroundPosition: LDLSegment's member of that name would hide it.
constexpr glm::vec2 AlmanacBackgroundPosition{0.0f, 90.0f};
// The gray box spans y 189 to 400 (189 + 211), from the "Moon Data:" label down over the moon
// pictures and their dates.
constexpr glm::vec2 GrayBoxPosition{0.0f, 189.0f};
constexpr glm::ivec2 GrayBoxSize{640, 211};
// Moon picture k lies at (71 + 129 k, 265); its name and date are centred
// 51 pixels further right.
constexpr float MoonColumnStep = 129.0f;
constexpr glm::vec2 FirstMoonPicture{71.0f, 265.0f};

constexpr RGBAColor BodyColor = DefaultTextColor;
constexpr RGBAColor HeadingColor = Segment::TitleColor;

// Added to a midnight to reach the next day's date, and to the midnight instant to ask for the
// next day's sun times.
constexpr DateTime::TimePoint::duration OneDay = 24h;

using Layout = std::array<Almanac::LayoutEntry, Almanac::ItemCount>;

// Only Left entries carry a fixed text; Centre and Right entries get theirs from BuildTexts.
constexpr Almanac::LayoutEntry Left(float x, float y, RGBAColor color, bool moon, const char* text)
{
    return {glm::vec2(x, y), TextAlign::Left, color, moon, text};
}

constexpr Almanac::LayoutEntry Centre(float x, float y, RGBAColor color, bool moon)
{
    return {glm::vec2(x, y), TextAlign::Centre, color, moon, nullptr};
}

constexpr Almanac::LayoutEntry Right(float x, float y)
{
    return {glm::vec2(x, y), TextAlign::Right, BodyColor, false, nullptr};
}

// Picture k's x plus 51: column 0 is centred at 122 (71 + 51), column 2 at 380 (122 + 2 x 129).
constexpr float MoonColumn(size_t k)
{
    return 122.0f + MoonColumnStep * static_cast<float>(k);
}

// Entry i is the layout of item i: BuildTexts and MakeTable index this array and the texts by the
// same item number, so its order must follow Almanac's item order.
constexpr Layout ScreenLayout{
    Left(67, 114, BodyColor, false, "Sunrise:"),       // SunriseLabel
    Left(67, 144, BodyColor, false, " Sunset:"),       // SunsetLabel
    Centre(316, 84, HeadingColor, false),              // TodayName
    Centre(497, 84, HeadingColor, false),              // TomorrowName
    Right(371, 114),                                   // TodaySunrise
    Right(371, 144),                                   // TodaySunset
    Right(550, 114),                                   // TomorrowSunrise
    Right(550, 144),                                   // TomorrowSunset
    Left(67, 189, HeadingColor, true, "Moon Data:"),   // MoonLabel
    Centre(MoonColumn(0), 224, BodyColor, true),       // PhaseName0..3
    Centre(MoonColumn(1), 224, BodyColor, true),
    Centre(MoonColumn(2), 224, BodyColor, true),
    Centre(MoonColumn(3), 224, BodyColor, true),
    Centre(MoonColumn(0), 354, BodyColor, true),       // PhaseDate0..3
    Centre(MoonColumn(1), 354, BodyColor, true),
    Centre(MoonColumn(2), 354, BodyColor, true),
    Centre(MoonColumn(3), 354, BodyColor, true),
};

// True when the sun rises and sets on the date at the position (it neither
// stays above nor below the horizon all day).
bool SunRisesAndSets(const DateTime& date, const glm::vec2& longLat)
{
    // The computed times are thrown away; only the routine's result code decides.
    double rise = 0.0;
    double set = 0.0;
    return __sunriset__(date.year, date.month, date.day, longLat.x, longLat.y, SunriseAltitude, 1, rise, set) ==
           0;
}

} // namespace

// No second title line; the gray box gets its place, size and colour once, while the layers are
// added in Init.
Almanac::Almanac() : LDLSegment("Almanac", std::string()), m_grayBox(GrayBoxPosition, GrayBoxSize, GrayBoxColor)
{
    m_titlePos[0] = TitlePosition;
    m_titleSpacing[0] = TitleSpacing;
    m_duration = ScreenDuration;
    AddNarrationChoices("AL");
    // The almanac's own background takes the place of the gradient.
    m_gradient.m_visible = false;
}

// Hour, minute and the AM/PM mark joined as "hour:minute AMPM".
std::string Almanac::TimeText(const DateTime& time)
{
    return time.GetHour12Text(false) + ":" + time.GetMinuteText(true) + " " + time.GetAmPm(false);
}

std::array<Almanac::SunDay, 2> Almanac::ComputeSunDays(const CityAst& city, const DateTime& zoneNow,
                                                       const std::string& zoneName, bool preview)
{
    // Today's date at the zone's midnight; tomorrow's date is one day past it.
    const DateTime midnight(zoneNow.year, zoneNow.month, zoneNow.day);
    std::array<SunDay, 2> days;
    days[0].date = midnight;
    days[1].date = DateTime(midnight.timePoint + OneDay);
    // A preview shows fixed sunrise at 6:00 and sunset at 18:00 without asking the city.
    if (preview)
    {
        for (SunDay& day : days)
        {
            day.rise = DateTime(day.date.year, day.date.month, day.date.day, 6);
            day.set = DateTime(day.date.year, day.date.month, day.date.day, 18);
        }
        return days;
    }

    // The zone's wall-clock midnight turned into an instant once; day d is asked for at that
    // instant plus d days, and its times are turned back into zone time.
    const DateTime::TimePoint midnightInstant = ZoneWallClockToInstant(midnight.timePoint, zoneName);
    for (size_t d = 0; d < days.size(); ++d)
    {
        SunDay& day = days[d];
        DateTime::TimePoint rise;
        DateTime::TimePoint set;
        city.GetSunriseSunset(midnightInstant + OneDay * static_cast<int>(d), rise, set);
        day.rise = DateTime(rise).ToZone(zoneName);
        day.set = DateTime(set).ToZone(zoneName);
        // Under the midnight sun or in the polar night the sunrise routine
        // still gives times; they are not a rise or a set of that day.
        day.riseAndSet = SunRisesAndSets(day.date, city.m_longLat);
    }
    return days;
}

std::vector<MoonPhase> Almanac::SamplePhases(DateTime::TimePoint now)
{
    return {
        MoonPhase{1, now},
        MoonPhase{2, now + OneDay * 7},
        MoonPhase{3, now + OneDay * 14},
        MoonPhase{0, now + OneDay * 21},
    };
}

Almanac::Texts Almanac::BuildTexts(const std::array<SunDay, 2>& days, const std::vector<MoonPhase>& phases,
                                   const std::string& zoneName)
{
    Texts texts;
    // Fixed labels are copied; a moon label only when there are phases, so without moon data "Moon
    // Data:" stays empty.
    for (size_t i = 0; i < ItemCount; ++i)
        if (ScreenLayout[i].fixedText != nullptr && (!ScreenLayout[i].moonPart || !phases.empty()))
            texts[i] = ScreenLayout[i].fixedText;

    const auto sunTexts = [&](const SunDay& day, Item name, Item rise, Item set) {
        // A day without a rise and a set is named by its date and shows NoSunTime in both time
        // slots.
        texts[name] = (day.riseAndSet ? day.rise : day.date).GetWeekdayName();
        texts[rise] = day.riseAndSet ? TimeText(day.rise) : NoSunTime;
        texts[set] = day.riseAndSet ? TimeText(day.set) : NoSunTime;
    };
    sunTexts(days[0], TodayName, TodaySunrise, TodaySunset);
    sunTexts(days[1], TomorrowName, TomorrowSunrise, TomorrowSunset);

    // At most PhasesShown phases, and fewer when fewer are given; the rest of the name and date
    // slots stay empty.
    for (size_t k = 0; k < phases.size() && k < MoonData::PhasesShown; ++k)
    {
        texts[PhaseName0 + k] = MoonData::GetPhaseName(phases[k]);
        texts[PhaseDate0 + k] = MoonData::GetDateLabel(phases[k], zoneName);
    }
    return texts;
}

// One row per item in item order, all in the one font and spacing; empty texts are kept as rows,
// and DrawScreenTexts skips rows without a text.
std::vector<ScreenText> Almanac::MakeTable(const Texts& texts, Quorin::SpriteFont& font)
{
    std::vector<ScreenText> table;
    table.reserve(ItemCount);
    for (size_t i = 0; i < ItemCount; ++i)
    {
        const LayoutEntry& entry = ScreenLayout[i];
        table.push_back(ScreenText{texts[i], entry.anchor, &font, TextSpacing, entry.color, entry.align});
    }
    return table;
}

void Almanac::Init(Quorin::RenderManager& renderer, bool preview)
{
    static const std::string fontName = "tarnixa";
    static const std::string backgroundPicture = "Layers/almgradient";
    static const std::string moonPicturePrefix = "Almanac/";

    m_preview = preview;
    // Without a configuration the zone name is empty.
    const std::string zoneName = Config != nullptr ? Config->GetUsableTimeZoneName() : std::string();
    const DateTime zoneNow = LocaleNow();
    // Not turned back from the wall clock: in the hour the clocks go back it
    // reads each time twice, and the second time is an hour later.
    const DateTime::TimePoint now = LocaleNowInstant();

    const MoonData& moon = MoonData::Global();
    const bool moonBad = moon.NeedsUpdate(now);
    if (moonBad)
        std::cerr << "Almanac::Init: bad moon data" << std::endl;
    // A preview shows its sample phases even when the moon data needs an update.
    m_showMoon = preview || !moonBad;

    m_textFont.Init(DataManager::GetFont(fontName), renderer);
    m_background.Init(DataManager::GetTexture(backgroundPicture, glm::vec2(0.0f), glm::vec2(0.0f)),
                      AlmanacBackgroundPosition, glm::ivec2(1, 1));

    const std::vector<MoonPhase> phases = preview ? SamplePhases(now) : moon.GetNextPhases(now);
    for (size_t k = 0; k < m_moonPictures.size(); ++k)
    {
        Quorin::Background& picture = m_moonPictures[k];
        // A hidden moon, or a column beyond the phases found, must not keep its picture from an
        // earlier showing.
        if (!m_showMoon || k >= phases.size())
        {
            // An earlier showing of this object may have put it there.
            RemoveLayer(&picture);
            continue;
        }
        const std::string& name = MoonData::GetPhaseName(phases[k]);
        const glm::vec2 position = FirstMoonPicture + glm::vec2(MoonColumnStep * static_cast<float>(k), 0.0f);
        picture.Init(DataManager::GetTexture(moonPicturePrefix + name, glm::vec2(0.0f), glm::vec2(0.0f)), position,
                     glm::ivec2(1, 1));
        AddLayerLast(&picture, "moon " + name);
    }

    // AddLayerBefore gives the list's end when the background is already there, so the gray box is
    // added only at the first showing.
    const LayerPosition background = AddLayerBefore(&m_banner, &m_background, "almgradient");
    // Already in the list from an earlier showing: the gray box is too.
    if (background != m_layers.end())
        AddLayerAt(&m_grayBox, "alm gray box", background);

    // The base Init runs after this screen's layers are in place.
    LDLSegment::Init(renderer, preview);

    // The sun times always use the home city; the moon texts are left out when the moon is not
    // shown.
    const std::array<SunDay, 2> days = ComputeSunDays(Config->m_home, zoneNow, zoneName, preview);
    m_texts = MakeTable(BuildTexts(days, m_showMoon ? phases : std::vector<MoonPhase>(), zoneName), m_textFont);
}

void Almanac::RenderText(Quorin::RenderManager& renderer)
{
    // The screen's texts are drawn only while the text pass is not done yet.
    Segment::RenderText(renderer);
    if (!m_textDone)
        DrawScreenTexts(*this, renderer, m_texts);
}

void Almanac::Draw(Quorin::RenderManager& renderer, const double& t)
{
    LDLSegment::Draw(renderer, t);
    // The shared text texture is drawn over the layers, and only once it exists (a nonzero id).
    if (TextTexture.m_id != 0)
        DrawTextTexture(*renderer.m_currentBatch);
}

std::shared_ptr<Segment> Almanac::CreateNewDerived()
{
    return std::make_shared<Almanac>();
}

void Almanac::CollectData(DataSetCollection& data)
{
    // Only the lower display line's data sets: the moon phases come from the global moon data, and
    // the sun times are computed from the home city.
    LDLSegment::CollectData(data);
}
