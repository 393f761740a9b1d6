// The travel cities forecast's tables, timeline and data checks.
#include "segments/TravelCitiesLayout.h"

#include <iterator>

#include "locations/City.h"

namespace TravelCitiesLayout
{

namespace
{

// Row anchors, relative to the row's top-left corner.
constexpr glm::vec2 NameAnchor{0.0f, 0.0f};
// The temperature anchors are right edges, since RowTexts gives these texts TextAlign::Right and
// TextOrigin subtracts the string's width; their y of -1 puts them one pixel above the name.
constexpr glm::vec2 FirstTemperatureAnchor{418.0f, -1.0f};
constexpr glm::vec2 SecondTemperatureAnchor{481.0f, -1.0f};

} // namespace

glm::vec2 StartPosition(size_t row)
{
    // Row n sits n row steps below the first row: row 2 starts at FirstRowPosition plus 2 x
    // RowStep in y.
    return FirstRowPosition + glm::vec2(0.0f, RowStep * static_cast<float>(row));
}

glm::vec2 FinalPosition(size_t row)
{
    // The end position keeps the first row's x and uses FinalFirstRowY as the top, with the same
    // step per row.
    return glm::vec2(FirstRowPosition.x, FinalFirstRowY + RowStep * static_cast<float>(row));
}

glm::vec2 MoveGradient(glm::vec2 position, const glm::vec2& movement)
{
    position += movement;
    // A loop rather than one test, so a movement of more than one wrap step still ends at or above
    // GradientWrapBelow; only the lower bound wraps, so movement downward is left as it is.
    while (position.y < GradientWrapBelow)
        position.y += GradientWrapStep;
    return position;
}

const std::vector<StaticText>& StaticTexts()
{
    // The two header pairs name the same two columns in opposite orders, one pair for each column
    // order; the three title lines appear only when the data is unavailable.
    static const std::vector<StaticText> texts = {
        {"LOW", {456.0f, 89.0f}, TextFont::Header, 0.0f, Shown::ColumnsNormal},
        {"HIGH", {513.0f, 89.0f}, TextFont::Header, 0.0f, Shown::ColumnsNormal},
        {"HIGH", {448.0f, 89.0f}, TextFont::Header, 0.0f, Shown::ColumnsSwapped},
        {"LOW", {520.0f, 89.0f}, TextFont::Header, 0.0f, Shown::ColumnsSwapped},
        {"Travel Data", {365.0f, 169.0f}, TextFont::Title, TitleSpacing, Shown::Unavailable},
        {"Temporarily", {365.0f, 233.0f}, TextFont::Title, TitleSpacing, Shown::Unavailable},
        {"Unavailable", {365.0f, 297.0f}, TextFont::Title, TitleSpacing, Shown::Unavailable},
    };
    return texts;
}

bool IsShown(Shown shown, bool swapped, bool unavailable)
{
    switch (shown)
    {
    case Shown::ColumnsNormal:
        return !swapped;
    case Shown::ColumnsSwapped:
        return swapped;
    case Shown::Unavailable:
        return unavailable;
    }
    // Reached only by a value outside the three enumerators, which then hides the text.
    return false;
}

std::vector<ScreenText> ScreenTextsFor(bool swapped, bool unavailable, Quorin::SpriteFont* header,
                                       Quorin::SpriteFont* title)
{
    std::vector<ScreenText> texts;
    for (const StaticText& text : StaticTexts())
    {
        // The column and the unavailable conditions are independent, so an unavailable screen
        // shows one header pair together with the three title lines.
        if (IsShown(text.shown, swapped, unavailable))
            texts.push_back({text.text, text.position, text.font == TextFont::Header ? header : title, text.spacing,
                             TextColor, TextAlign::Left});
    }
    return texts;
}

std::vector<ScreenText> RowTexts(const std::string& name, const WeatherForecast::ForecastInfo& period, bool swapped)
{
    // These texts have no font yet; FitRowTexts sets it, and the anchors are relative to the row.
    // Swapped puts High in the first column to match the swapped headers.
    return {
        {name, NameAnchor, nullptr, 0.0f, TextColor, TextAlign::Left},
        {swapped ? period.High : period.Low, FirstTemperatureAnchor, nullptr, 0.0f, TextColor, TextAlign::Right},
        {swapped ? period.Low : period.High, SecondTemperatureAnchor, nullptr, 0.0f, TextColor, TextAlign::Right},
    };
}

void FitRowTexts(std::vector<ScreenText>& texts, Quorin::SpriteFont& font)
{
    // The widths pair with the texts by index: name, first temperature, second temperature.
    const float rooms[] = {NameRoom, TemperatureRoom, TemperatureRoom};
    for (size_t i = 0; i < texts.size(); ++i)
    {
        texts[i].font = &font;
        // Any text after the third gets the font but is not trimmed; FitToWidth cuts at a
        // character boundary, not between words.
        if (i < std::size(rooms))
            texts[i].text = FitToWidth(font, texts[i].text, texts[i].spacing, rooms[i]);
    }
}

ScrollStep StepAt(double after, double dt, bool placed)
{
    if (after > ScrollStart && after < ScrollEnd)
        return {ScrollStep::Scroll, after - dt <= ScrollStart ? after - ScrollStart : dt};
    // Placement is tested only outside the scroll window, because the check above returns first.
    if (!placed && after > PlacementTime)
        return {ScrollStep::Place, 0.0};
    // In any other case the default ScrollStep is returned.
    return {};
}

bool TravelDataUsable(const std::vector<std::shared_ptr<CityWFD>>& cities, std::string& cause)
{
    // The count must match CityCount exactly, fewer or more: with 3 cities the cause reads "3
    // travel cities, N needed".
    if (cities.size() != CityCount)
    {
        cause = std::to_string(cities.size()) + " travel cities, " + std::to_string(CityCount) + " needed";
        return false;
    }
    for (size_t i = 0; i < cities.size(); ++i)
    {
        const CityWFD* city = cities[i].get();
        // Cities are numbered from 1 in the messages.
        const std::string which = "travel city " + std::to_string(i + 1);
        if (city == nullptr)
        {
            cause = which + " is missing";
            return false;
        }
        const std::string named = which + " (" + city->GetName() + ")";
        // The checks run in order, missing, then bad data, then no periods, and the first city
        // that fails ends the check with its cause.
        if (city->m_forecast.m_badData)
        {
            cause = named + ": bad forecast data: " + city->m_forecast.m_errorText;
            return false;
        }
        if (city->m_forecast.m_days.empty())
        {
            cause = named + ": no forecast period";
            return false;
        }
    }
    return true;
}

std::vector<WeatherForecast::ForecastInfo> SamplePeriods()
{
    struct Sample
    {
        const char* high;
        const char* low;
        const char* image;
    };
    // Sample periods for the preview; both images named here, Clear1 and PartlyCloudy1, are in the
    // animated list of BuildIconTable.
    static constexpr Sample samples[PreviewRows] = {
        {"82", "63", "Clear1"},
        {"67", "51", "PartlyCloudy1"},
        {"75", "58", "PartlyCloudy1"},
        {"86", "60", "Clear1"},
    };
    std::vector<WeatherForecast::ForecastInfo> periods;
    for (const Sample& sample : samples)
    {
        WeatherForecast::ForecastInfo period;
        period.High = sample.high;
        period.Low = sample.low;
        period.Image = sample.image;
        periods.push_back(period);
    }
    return periods;
}

WeatherIconTable BuildIconTable()
{
    // Names in this list get playing strips and names in the still list do not; no name appears in
    // both lists.
    static const char* const animated[] = {
        "Clear1",      "FreezingRain", "IsolatedTStorms", "Mix",       "MostlyCloudy1", "PartlyCloudy1", "Rain",
        "RainSnow",    "ScatShowers",  "ScatSnowShowers", "ScatTStorms", "Showers",     "Sleet",         "SleetIce",
        "SleetRain",   "SleetSnow",    "SnowIce",         "SnowToRain", "TStorm",       "WindySunny",
    };
    static const char* const still[] = {
        "BlowSnow", "Clear0",      "Cloudy", "Fog",     "Haze0",   "Haze1",       "MostlyCloudy0",
        "PartlyCloudy0", "Snow",   "SnowShowers", "Thunder", "ThunderSnow", "Windy", "WindySnow",
    };
    WeatherIconTable table;
    for (const char* name : animated)
        table[name].SetAnimated(true, glm::vec2(0.0f));
    for (const char* name : still)
        table[name].SetAnimated(false, glm::vec2(0.0f));
    return table;
}

} // namespace TravelCitiesLayout
