// Fuzz target: the data server's strings as the screens lay them out,
// without a window (the fonts' glyph tables suffice to measure): the
// current conditions' condition lines, an extended forecast box of one day
// (day name, condition lines, values and their places), the travel cities'
// row of one city. The condition lines
// of a box stay within two lines of ten characters as the fonts draw them
// (Utf8Columns); every place is a number.
//
// Input: one byte of choices (lowest bit: the city is dark; next: the
// travel row's temperatures swapped), then the texts separated by NUL
// bytes: high, low, forecast, day, condition, city name.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/SpriteFont.h"
#include "foundation/Text.h"
#include "foundation/Utf8.h"
#include "segments/CurrentConditionsTexts.h"
#include "segments/ExtendedForecastLayout.h"
#include "segments/TravelCitiesLayout.h"

namespace
{

// The glyph tables of the fonts the screens measure these texts with.
Quorin::SpriteFont& Font(const char* name)
{
    static std::map<std::string, std::unique_ptr<Quorin::SpriteFont>> fonts;
    std::unique_ptr<Quorin::SpriteFont>& font = fonts[name];
    if (font)
        return *font;
    std::ifstream file(std::string(ZEPHRA_SOURCE_DIR "/assets/fonts/") + name + "-bin.bin", std::ios::binary);
    auto table = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(file),
                                                        std::istreambuf_iterator<char>());
    if (table->empty())
        fuzzing::Broken("a glyph table of the fonts cannot be read");
    FontAsset asset;
    asset.name = name;
    asset.glyphTableSize = table->size();
    asset.glyphTable = table;
    font = std::make_unique<Quorin::SpriteFont>();
    font->LoadGlyphs(asset);
    return *font;
}

bool IsNumber(const glm::vec2& place)
{
    return std::isfinite(place.x) && std::isfinite(place.y);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    for (const char* name : {"tarnixa", "tarnixlargee", "tarnixextendede"})
        (void)Font(name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    const uint8_t choices = input.Byte();
    const bool dark = (choices & 1) != 0;
    const bool swapped = (choices & 2) != 0;
    std::vector<std::string> texts = Split(input.RestText(), '\0');
    texts.resize(6);

    WeatherForecast::ForecastInfo day;
    day.High = texts[0];
    day.Low = texts[1];
    day.Forecast = texts[2];
    day.Day = texts[3];

    (void)ConditionLines(Font("tarnixextendede"), texts[4], [dark] { return dark; });

    (void)ExtendedForecastLayout::DayName(day.Day);
    const std::vector<std::string> lines = ExtendedForecastLayout::ConditionLinesOf(day.Forecast);
    if (lines.size() > 2)
        fuzzing::Broken("a forecast box holds more than two condition lines");
    for (const std::string& line : lines)
    {
        if (Utf8Columns(line) > 10)
            fuzzing::Broken("a condition line of a forecast box is longer than ten characters");
    }
    for (const ExtendedForecastLayout::BoxText& text : ExtendedForecastLayout::LayOutBox(&day, "", Font("tarnixa"), Font("tarnixlargee")))
    {
        if (!IsNumber(text.line.position))
            fuzzing::Broken("a text of a forecast box has no place");
    }

    for (const ScreenText& text : TravelCitiesLayout::RowTexts(texts[5], day, swapped))
    {
        if (!IsNumber(text.position))
            fuzzing::Broken("a text of a travel row has no place");
    }
    return 0;
}
