// The extended forecast's layout as tables, apart from any window: the icon
// table's contents, the texts of one day box with their places, and the
// sample days of a preview. The screen (ExtendedForecast.h) draws what these
// build; tests read them without a GL context.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "feeds/WeatherForecast.h"
#include "foundation/Color.h"
#include "foundation/DateTime.h"
#include "foundation/Text.h"
#include "presentation/Segment.h"
#include "segments/ScreenText.h"
#include "segments/WeatherIcon.h"

namespace Quorin
{
class SpriteFont;
}

namespace ExtendedForecastLayout
{

// Days the screen shows, side by side.
constexpr size_t DayCount = 3;

constexpr const char* IconFolder = "ExtendedIcons/9209/";
constexpr const char* BoxPicture = "Layers/efbox";
constexpr const char* TextFontName = "tarnixa";
constexpr const char* ValueFontName = "tarnixlargee";

// Box i stands at (38 + 194 i, 100).
constexpr glm::vec2 FirstBoxPosition{38.0f, 100.0f};
constexpr float BoxStep = 194.0f;
glm::vec2 BoxPosition(size_t index);

constexpr RGBAColor LowLabelColor{135, 133, 243, 255};
constexpr RGBAColor TitleColor = Segment::TitleColor;
constexpr RGBAColor BodyColor = DefaultTextColor;

// The notice of a screen without a usable forecast.
constexpr const char* UnavailableText = "Temporarily Unavailable";
constexpr glm::vec2 UnavailablePosition{147.0f, 220.0f};
constexpr float UnavailableSpacing = 1.34f;

// Condition text: wrapped to lines of at most 10 characters, 2 lines kept.
constexpr size_t ConditionWidth = 10;
constexpr size_t ConditionLines = 2;

// One row of the icon table: the icon name as the data spell it, whether
// its picture is a strip of frames, and where it sits in the box.
struct IconEntry
{
    const char* name;
    bool animated;
    glm::vec2 offset;
};

// The icon table of the screen, in the data's names (day pictures only).
const std::vector<IconEntry>& IconEntries();
// Data names whose own picture the archive does not ship, shown with the
// nearest picture that it does ship.
const WeatherIconSubstitutes& IconSubstitutes();
// A table of WeatherIcons configured from IconEntries.
WeatherIconTable BuildIconTable();

// Which font a box text is drawn in.
enum class BoxFont
{
    Text,  // "tarnixa"
    Value, // "tarnixlargee"
};

// One text of a day box, placed: position relative to the box's top-left.
struct BoxText
{
    TextLine line;
    BoxFont font = BoxFont::Text;
};

// The texts of a box for one day, or only the "Hi" and "Lo" labels without
// a day; the texts measure in the two fonts (glyph tables suffice): values
// end at their anchors measured without letter spacing, condition lines are
// centred measured with theirs. iconError, when not empty, stands in the
// icon's place instead of the icon.
std::vector<BoxText> LayOutBox(const WeatherForecast::ForecastInfo* day, const std::string& iconError,
                               Quorin::SpriteFont& textFont, Quorin::SpriteFont& valueFont);

// The text shown in a box whose icon cannot be shown, in the icon's place.
constexpr const char* IconErrorText = "No Icon";

// "THU" for "Thursday", "SAT" for "Sat".
std::string DayName(const std::string& day);
// The forecast text in at most two lines of at most ten characters.
std::vector<std::string> ConditionLinesOf(const std::string& forecast);

// The three sample days of a preview: the days after tomorrow, counted from
// today as given.
std::vector<WeatherForecast::ForecastInfo> SampleDays(const DateTime& today);

} // namespace ExtendedForecastLayout
