// The extended forecast's tables: icons, the texts of a day box, sample days.
#include "segments/ExtendedForecastLayout.h"

#include <chrono>

#include "engine/SpriteFont.h"
#include "foundation/Utf8.h"

namespace ExtendedForecastLayout
{

namespace
{

// What a box text shows.
enum class Field
{
    DayName,
    Condition,
    HighValue,
    LowValue,
    IconError,
    HighLabel,
    LowLabel,
};

// One element of the box: its anchor relative to the box's top-left corner;
// a field of several lines puts line k at anchor y + LineStep k. A text of
// the server's wider than its room (measured as the text is placed) is cut
// to it; 0 is no limit.
struct BoxItem
{
    Field field;
    BoxFont font;
    glm::vec2 anchor;
    float spacing;
    RGBAColor color;
    TextAlign align;
    bool needsDay;
    float room;
};

constexpr float LineStep = 40.0f;
// The low value ends at 69 and keeps 4 pixels of the box's left edge; the
// high value ends at 144 and keeps 5 pixels right of the low value's end.
constexpr float LowValueRoom = 65.0f;
constexpr float HighValueRoom = 70.0f;
// A condition line is centred on x 85 and keeps 5 pixels of either edge.
constexpr float ConditionRoom = 160.0f;

// The box, in drawing order; the labels stand in every box, the rest only
// in a box with a day.
constexpr BoxItem BoxItems[] = {
    {Field::DayName, BoxFont::Text, {62.0f, 3.0f}, 0.0f, TitleColor, TextAlign::Left, true, 0.0f},
    {Field::Condition, BoxFont::Text, {85.0f, 140.0f}, -0.238f, BodyColor, TextAlign::Centre, true, ConditionRoom},
    {Field::HighValue, BoxFont::Value, {144.0f, 248.0f}, -0.45f, BodyColor, TextAlign::Right, true, HighValueRoom},
    {Field::LowValue, BoxFont::Value, {69.0f, 248.0f}, -0.45f, BodyColor, TextAlign::Right, true, LowValueRoom},
    {Field::IconError, BoxFont::Text, {85.0f, 75.0f}, -0.238f, BodyColor, TextAlign::Centre, true, 0.0f},
    {Field::HighLabel, BoxFont::Text, {111.0f, 213.0f}, -2.618f, TitleColor, TextAlign::Left, false, 0.0f},
    {Field::LowLabel, BoxFont::Text, {34.0f, 213.0f}, -2.618f, LowLabelColor, TextAlign::Left, false, 0.0f},
};

std::vector<std::string> TextsOf(Field field, const WeatherForecast::ForecastInfo* day, const std::string& iconError)
{
    switch (field)
    {
    case Field::DayName:
        return {DayName(day->Day)};
    case Field::Condition:
        return ConditionLinesOf(day->Forecast);
    case Field::HighValue:
        return {day->High};
    case Field::LowValue:
        return {day->Low};
    case Field::IconError:
        return iconError.empty() ? std::vector<std::string>() : std::vector<std::string>{iconError};
    case Field::HighLabel:
        return {"Hi"};
    case Field::LowLabel:
        return {"Lo"};
    }
    return {};
}

// Values are measured without their letter spacing, so that the digits keep
// their right edge whatever the spacing does.
float MeasuringSpacing(const BoxItem& item)
{
    return item.align == TextAlign::Right ? 0.0f : item.spacing;
}

glm::vec2 Origin(const BoxItem& item, const std::string& text, Quorin::SpriteFont& font, float y)
{
    ScreenText measured;
    measured.text = text;
    measured.position = glm::vec2(item.anchor.x, y);
    measured.font = &font;
    measured.spacing = MeasuringSpacing(item);
    measured.align = item.align;
    return TextOrigin(measured);
}

} // namespace

glm::vec2 BoxPosition(size_t index)
{
    return FirstBoxPosition + glm::vec2(BoxStep * static_cast<float>(index), 0.0f);
}

const std::vector<IconEntry>& IconEntries()
{
    static const std::vector<IconEntry> entries = {
        {"AMClouds", true, {27.0f, 50.0f}},
        {"BlowSnow", false, {40.0f, 67.0f}},
        {"Clear1", true, {45.0f, 50.0f}},
        {"Cloudy", false, {38.0f, 49.0f}},
        {"Fog", false, {42.0f, 58.0f}},
        {"FreezingRain", true, {34.0f, 45.0f}},
        {"IsolatedTStorms", true, {27.0f, 50.0f}},
        {"Mix", true, {34.0f, 53.0f}},
        {"MostlyCloudy1", true, {13.0f, 50.0f}},
        {"PartlyCloudy1", true, {30.0f, 50.0f}},
        {"Rain", true, {40.0f, 50.0f}},
        {"RainSnow", true, {23.0f, 50.0f}},
        {"ScatShowers", true, {13.0f, 50.0f}},
        {"ScatSnowShowers", true, {13.0f, 50.0f}},
        {"ScatTStorms", true, {13.0f, 50.0f}},
        {"Showers", true, {33.0f, 59.0f}},
        {"Sleet", false, {59.0f, 50.0f}},
        {"Snow", false, {26.0f, 54.0f}},
        {"SnowShowers", false, {43.0f, 54.0f}},
        {"SnowToRain", true, {26.0f, 54.0f}},
        {"TStorm", true, {23.0f, 50.0f}},
        {"Windy", false, {40.0f, 67.0f}},
        {"WindySnow", false, {26.0f, 54.0f}},
        {"WindySunny", false, {40.0f, 67.0f}},
    };
    return entries;
}

const WeatherIconSubstitutes& IconSubstitutes()
{
    // The archive has no WindySnow or WindySunny picture in this set (and no
    // Sunny one at all): each shows the picture that stands in the same place
    // of the box, snow for the one and the wind for the other.
    static const WeatherIconSubstitutes substitutes = {
        {"WindySnow", "Snow"},
        {"WindySunny", "Windy"},
    };
    return substitutes;
}

WeatherIconTable BuildIconTable()
{
    WeatherIconTable table;
    for (const IconEntry& entry : IconEntries())
        table[entry.name].SetAnimated(entry.animated, entry.offset);
    return table;
}

std::vector<BoxText> LayOutBox(const WeatherForecast::ForecastInfo* day, const std::string& iconError,
                               Quorin::SpriteFont& textFont, Quorin::SpriteFont& valueFont)
{
    std::vector<BoxText> texts;
    for (const BoxItem& item : BoxItems)
    {
        if (item.needsDay && day == nullptr)
            continue;
        Quorin::SpriteFont& font = item.font == BoxFont::Value ? valueFont : textFont;
        float y = item.anchor.y;
        for (std::string text : TextsOf(item.field, day, iconError))
        {
            if (item.room > 0.0f)
                text = FitToWidth(font, text, MeasuringSpacing(item), item.room);
            BoxText box;
            box.font = item.font;
            box.line.text = text;
            box.line.position = Origin(item, text, font, y);
            box.line.color = item.color;
            box.line.spacing = item.spacing;
            texts.push_back(box);
            y += LineStep;
        }
    }
    return texts;
}

std::string DayName(const std::string& day)
{
    // Three characters as the font draws them: a server's day name in UTF-8
    // cut at three bytes could end in half a character, drawn as a blank.
    std::string name = day.substr(0, Utf8ColumnCut(day, 0, 3));
    ToUpper(name);
    return name;
}

std::vector<std::string> ConditionLinesOf(const std::string& forecast)
{
    std::vector<std::string> lines = WordWrap(forecast, ConditionWidth, true);
    if (lines.size() > ConditionLines)
        lines.resize(ConditionLines);
    return lines;
}

std::vector<WeatherForecast::ForecastInfo> SampleDays(const DateTime& today)
{
    struct Sample
    {
        const char* high;
        const char* low;
        const char* image;
        const char* forecast;
        const char* abbreviated;
    };
    static constexpr Sample samples[DayCount] = {
        {"75", "55", "Clear1", "Sunny", "SUNNY"},
        {"72", "58", "PartlyCloudy1", "Partly Cloudy", "PCLOUDY"},
        {"78", "62", "Clear1", "Sunny", "SUNNY"},
    };
    std::vector<WeatherForecast::ForecastInfo> days;
    for (size_t k = 0; k < DayCount; ++k)
    {
        WeatherForecast::ForecastInfo day;
        day.High = samples[k].high;
        day.Low = samples[k].low;
        day.Image = samples[k].image;
        day.Forecast = samples[k].forecast;
        day.AbrevForecast = samples[k].abbreviated;
        const auto later = today.timePoint + std::chrono::hours(24 * static_cast<int>(2 + k));
        day.Day = DateTime(later).GetWeekdayName();
        days.push_back(day);
    }
    return days;
}

} // namespace ExtendedForecastLayout
