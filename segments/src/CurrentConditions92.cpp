// CurrentConditions92: the 9/92 layout table and icon table.
#include "segments/CurrentConditions92.h"

#include "foundation/DataManager.h"
#include "locations/City.h"

namespace
{

constexpr RGBAColor DataColor = DefaultTextColor;
constexpr RGBAColor HighlightColor = Segment::TitleColor;

constexpr const char* FontNames[CurrentConditions92::FontCount] = {
    "tarnixa", "tarnixp", "tarnixlargee", "tarnixextendede", "tarnixnumbersa",
};

// One text of the layout: which value it shows, in which font, where.
struct LayoutRow
{
    std::string CurrentConditionsTexts::*text;
    CurrentConditions92::Font font;
    glm::vec2 position;
    float spacing;
    RGBAColor color;
    TextAlign align;
};

using CC = CurrentConditionsTexts;
using F = CurrentConditions92::Font;
constexpr TextAlign Left = TextAlign::Left;
constexpr TextAlign Right = TextAlign::Right;
constexpr float PressureSpacing = -0.25f;

// The texts after the condition lines and the city name, in drawing order.
// Values take the y of their label; the trend mark's x follows the pressure.
const LayoutRow Layout[] = {
    {&CC::temperature, F::FontLargeE, {226, 97}, 0.0f, DataColor, Right},
    {&CC::humidityLabel, F::FontP, {339, 132}, -0.799f, DataColor, Left},
    {&CC::humidityValue, F::FontNumbersA, {GraphicalCurrentConditions::RightColumnAnchor, 132}, -2.07f, DataColor,
     Right},
    {&CC::humidityUnit, F::FontP, {GraphicalCurrentConditions::RightColumnAnchor + 3, 132}, 1.2f, DataColor, Left},
    {&CC::pressureLabel, F::FontP, {339, 300}, -1.619f, DataColor, Left},
    {&CC::pressureValue, F::FontA, {459, 300}, PressureSpacing, DataColor, Left},
    {&CC::chillOrHeatLabel, F::FontP, {339, 342}, -1.0f, DataColor, Left},
    {&CC::chillOrHeatValue, F::FontA, {553, 342}, -1.234f, DataColor, Right},
    {&CC::windLabel, F::FontExtendedE, {83, 302}, 0.0f, DataColor, Left},
    {&CC::calmWord, F::FontExtendedE, {205, 302}, 0.0f, DataColor, Left},
    {&CC::windDirection, F::FontExtendedE, {230, 302}, 0.0f, DataColor, Right},
    {&CC::windSpeed, F::FontExtendedE, {294, 302}, 0.0f, DataColor, Right},
    {&CC::gustLabel, F::FontExtendedE, {83, 344}, 0.0f, DataColor, Left},
    {&CC::gustValue, F::FontExtendedE, {274, 344}, 0.0f, DataColor, Right},
    {&CC::pressureTrend, F::FontP, {0, 300}, 0.0f, HighlightColor, Left},
    {&CC::dewpointLabel, F::FontP, {338, 174}, -0.964f, DataColor, Left},
    {&CC::dewpointValue, F::FontNumbersA, {539, 174}, -2.07f, DataColor, Right},
    {&CC::dewpointDegree, F::FontP, {543, 174}, 0.0f, DataColor, Left},
    {&CC::ceilingLabel, F::FontP, {338, 216}, -1.177f, DataColor, Left},
    {&CC::unlimitedWord, F::FontP, {446, 216}, -10.0f / 9.0f, DataColor, Left},
    {&CC::ceilingValue, F::FontNumbersA, {521, 216}, -1.925f, DataColor, Right},
    {&CC::ceilingUnit, F::FontP, {528, 216}, 0.0f, DataColor, Left},
    {&CC::visibilityLabel, F::FontP, {339, 258}, -1.069f, DataColor, Left},
    {&CC::visibilityValue, F::FontNumbersA, {521, 258}, -1.949f, DataColor, Right},
    {&CC::visibilityUnit, F::FontP, {524, 258}, -0.825f, DataColor, Left},
};

constexpr glm::vec2 ConditionCentre{178.0f, 140.0f};
// A condition that wraps shares the left column between the temperature
// (inked down to y 132) and the wind line (inked from y 308) with the icon:
// its lines start 12 px higher and stand 30 px apart, the closest that keeps
// a descender off the next line's letters (a line inks from its y + 6 to its
// y + 36), and the icon takes the rows below the last line, one clear row
// from each. The tallest pictures (118 px) are drawn a little smaller there.
constexpr float WrappedConditionTop = 128.0f;
constexpr float WrappedConditionStep = 30.0f;
constexpr float IconRoomBelowLine = 38.0f;
constexpr float IconRoomBottom = 307.0f;
constexpr glm::vec2 CityNamePosition{316.0f, 90.0f};
constexpr float CityNameSpacing = -0.952f;
// The trend mark starts this far right of the pressure value's left edge
// minus one, plus the value's width; "S" sits two pixels further.
constexpr float TrendBaseX = 458.0f;
constexpr float TrendGap = 4.0f;
constexpr float SteadyTrendGap = 6.0f;
// The pressure and its trend mark are server texts: the value keeps to this
// room after its x 459, and the mark ends inside the blue box.
constexpr float PressureRoom = 100.0f;
constexpr float ValueColumnRight = 584.0f;

struct IconRow
{
    const char* name;
    const char* file;
    bool animated;
    glm::vec2 position;
};

const IconRow Icons[] = {
    {"BlowSnow", "BlowSnow", false, {120, 190}},
    {"Clear0", "Clear0", false, {144, 164}},
    {"Clear1", "Clear1", true, {143, 166}},
    {"Cloudy", "Cloudy", false, {135, 168}},
    {"Fog", "Fog", false, {135, 168}},
    {"FreezingRain", "FreezingRain", true, {129, 161}},
    {"Haze0", "Haze0", false, {143, 177}},
    {"Haze1", "Haze1", true, {126, 168}},
    {"Mix", "Mix", true, {128, 168}},
    {"MostlyCloudy0", "MostlyCloudy0", false, {125, 177}},
    {"MostlyCloudy1", "MostlyCloudy1", true, {109, 168}},
    {"PartlyCloudy0", "PartlyCloudy0", false, {143, 177}},
    {"PartlyCloudy1", "PartlyCloudy1", true, {126, 168}},
    {"Rain", "Rain", true, {139, 165}},
    {"RainSnow", "RainSnow", true, {120, 165}},
    {"Showers", "Showers", true, {129, 180}},
    {"Sleet", "Sleet", false, {154, 161}},
    {"SleetIce", "SleetIce", true, {112, 161}},
    {"SleetRain", "SleetRain", true, {120, 165}},
    {"SleetSnow", "SleetSnow", false, {124, 174}},
    {"Snow", "Snow", false, {122, 174}},
    {"SnowIce", "SnowIce", true, {111, 174}},
    {"SnowShowers", "SnowShowers", false, {141, 174}},
    {"TStorm", "TStorm", true, {120, 165}},
    {"Thunder", "Thunder", false, {120, 165}},
    {"ThunderSnow", "Thundersnow", false, {122, 171}},
    {"WindySnow", "WindySnow", false, {119, 187}},
};

constexpr const char* IconFolder = "CurrentConditionsIcons/";

} // namespace

CurrentConditions92::CurrentConditions92()
{
    m_titlePos = {glm::vec2(167.0f, 23.0f), glm::vec2(167.0f, 50.0f)};
    m_titleSpacing = {1.83f, 1.83f};
}

std::shared_ptr<Segment> CurrentConditions92::CreateNewDerived()
{
    return std::make_shared<CurrentConditions92>();
}

void CurrentConditions92::BuildIconTable()
{
    for (const IconRow& row : Icons)
        m_icons[row.name].Set(std::string(IconFolder) + row.file, row.animated, row.position, glm::vec2(0.0f));
}

void CurrentConditions92::SetLayout(Quorin::RenderManager& renderer)
{
    if (!m_fonts[FontA])
    {
        for (size_t font = 0; font < FontCount; ++font)
        {
            m_fonts[font] = std::make_shared<Quorin::SpriteFont>();
            m_fonts[font]->Init(DataManager::GetFont(FontNames[font]), renderer);
        }
    }

    CityCC* city = m_city;
    if (m_preview)
        m_conditionLines = {"Fair"};
    else
        m_conditionLines = ConditionLines(*m_fonts[FontExtendedE], city->m_report.m_conditions,
                                          [city] { return city->IsDark(); });

    m_values.pressureValue = FitToWidth(*m_fonts[FontA], m_values.pressureValue, PressureSpacing, PressureRoom);

    m_table.clear();
    const bool wrapped = m_conditionLines.size() > 1;
    glm::vec2 line = wrapped ? glm::vec2(ConditionCentre.x, WrappedConditionTop) : ConditionCentre;
    for (const std::string& text : m_conditionLines)
    {
        m_table.push_back({text, line, m_fonts[FontExtendedE].get(), 0.0f, DataColor, TextAlign::Centre});
        line.y += wrapped ? WrappedConditionStep : 0.0f;
    }
    if (wrapped)
        m_iconRoom = glm::vec2(m_table.back().position.y + IconRoomBelowLine, IconRoomBottom);
    m_table.push_back(
        {city != nullptr ? city->NameText() : std::string(), CityNamePosition, m_fonts[FontP].get(), CityNameSpacing,
         HighlightColor, Left});
    for (const LayoutRow& row : Layout)
    {
        ScreenText item{m_values.*row.text, row.position, m_fonts[row.font].get(), row.spacing, row.color, row.align};
        if (row.text == &CC::pressureTrend)
        {
            item.position.x = TrendBaseX + m_fonts[FontA]->GetStringWidth(m_values.pressureValue, PressureSpacing) +
                              (m_values.pressureTrend == "S" ? SteadyTrendGap : TrendGap);
            item.text = FitToWidth(*item.font, item.text, item.spacing, ValueColumnRight - item.position.x);
        }
        m_table.push_back(item);
    }
}
