// The travel cities forecast's layout and timeline as tables and pure
// functions, apart from any window: where rows, headers and notices stand,
// when the list scrolls and snaps, whether the travel data can be shown, and
// what each row says. The screen (TravelCitiesForecast.h) draws what these
// decide; tests read them without a GL context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "feeds/WeatherForecast.h"
#include "foundation/Color.h"
#include "presentation/Segment.h"
#include "segments/ScreenText.h"
#include "segments/WeatherIcon.h"

class CityWFD;

namespace Quorin
{
class SpriteFont;
}

namespace TravelCitiesLayout
{

// The segment plays for this long whatever its flavor says (1438 frames of 30).
constexpr double Duration = 1438.0 / 30.0;

// The list scrolls upwards between these times of the showing.
constexpr double ScrollStart = 81.0 / 30.0;
constexpr double ScrollEnd = 1160.0 / 30.0;
// The rows snap to their final places once this much has elapsed.
constexpr double PlacementTime = 38.8;
constexpr glm::vec2 ScrollVelocity{0.0f, -39.9723f};

// Without usable travel data the notice stands this long; then the local
// forecast takes over, with pages of this length.
constexpr double HandOverTime = 12.0;
constexpr double LocalForecastPage = 12.0;

constexpr size_t CityCount = 24;
constexpr size_t PreviewRows = 4;

// Rows: each rendered into a texture of this size.
constexpr glm::ivec2 RowSize{511, 60};
constexpr glm::vec2 FirstRowPosition{82.0f, 125.0f};
constexpr float RowStep = 72.0f;
// Where row i stands before scrolling, and after the snap (signed: the first
// 19 rows then lie above the screen, rows 19 to 23 at y 53 to 341).
glm::vec2 StartPosition(size_t row);
glm::vec2 FinalPosition(size_t row);
constexpr float FinalFirstRowY = -1315.0f;
constexpr glm::vec2 IconOffset{262.0f, -2.0f};

// The travel gradient: two tiles down, moving with the rows and wrapped.
constexpr const char* GradientPicture = "Layers/tcfgradient";
constexpr glm::vec2 GradientStart{0.0f, 111.0f};
constexpr float GradientWrapBelow = -179.0f;
constexpr float GradientWrapStep = 289.0f;
// The gradient moved by m, wrapped back down while it is too far up.
glm::vec2 MoveGradient(glm::vec2 position, const glm::vec2& movement);

constexpr const char* UnavailablePicture = "Layers/tcfunavail";
constexpr glm::vec2 UnavailablePosition{317.0f, 111.0f};

constexpr const char* IconFolder = "RegionalIcons/9209/";
constexpr const char* RowFontName = "tarnixlargee";
constexpr const char* HeaderFontName = "tarnixsmalla";

constexpr RGBAColor TextColor = Segment::TitleColor;
constexpr RGBAColor RowShadowColor = Segment::ShadowColor;
constexpr RGBAColor RowClearColor{0, 0, 0, 0};

// Titles: "Travel Forecast" and "For " + the day.
constexpr const char* Title1 = "Travel Forecast";
constexpr const char* Title2Prefix = "For ";
constexpr glm::vec2 Title1Position{158.0f, 25.0f};
constexpr glm::vec2 Title2Position{159.0f, 53.0f};
constexpr float TitleSpacing = 1.21f;
// The second title line, whose day comes from the server, ends before the
// clock (at x 410).
constexpr float Title2Room = 247.0f;

// The title box grows over the column headers; the line's top divider
// moves down by one pixel.
constexpr glm::ivec2 TitleBoxSize{640, 111};
constexpr float DividerTopY = 400.0f;

// ---- the screen's static texts, drawn by one loop ----

// When a text is shown.
enum class Shown
{
    ColumnsNormal,  // the low temperature in the first column
    ColumnsSwapped, // the high temperature in the first column
    Unavailable,    // the travel data cannot be shown
};

enum class TextFont
{
    Header, // "tarnixsmalla"
    Title,  // the segment's title font
};

struct StaticText
{
    const char* text;
    glm::vec2 position;
    TextFont font;
    float spacing;
    Shown shown;
};

const std::vector<StaticText>& StaticTexts();
// Whether a text of the table stands on a screen in that state (the
// headers stand on the unavailable screen too, unswapped).
bool IsShown(Shown shown, bool swapped, bool unavailable);
// The texts that stand on a screen in that state, in the title colour, in
// table order.
std::vector<ScreenText> ScreenTextsFor(bool swapped, bool unavailable, Quorin::SpriteFont* header,
                                       Quorin::SpriteFont* title);

// ---- one row ----

// The row's three texts in the title colour, without a font yet: the name
// left at (0, 0), then the first and the second temperature (the low first
// unless swapped) right-aligned at (418, -1) and (481, -1).
std::vector<ScreenText> RowTexts(const std::string& name, const WeatherForecast::ForecastInfo& period, bool swapped);
// Room of the row's texts, in RowTexts' order: the name ends before the icon
// (at 262), each temperature keeps to the 60 pixels left of its anchor.
constexpr float NameRoom = 256.0f;
constexpr float TemperatureRoom = 60.0f;
// Gives the row's texts the font and cuts each to its room.
void FitRowTexts(std::vector<ScreenText>& texts, Quorin::SpriteFont& font);

// ---- the timeline ----

// What one tick does to the rows.
struct ScrollStep
{
    enum Action
    {
        Stand,  // nothing moves
        Scroll, // the rows and the gradient move by seconds x velocity
        Place,  // the rows snap to their final places
    } action = Stand;
    double seconds = 0.0;
};

// The step of a tick of dt that brought the elapsed time to after; placed
// tells whether the rows have snapped already. Only the part of a tick after
// the scroll's start counts.
ScrollStep StepAt(double after, double dt, bool placed);

// ---- the data ----

// True when every travel city's forecast can fill its row: exactly 24
// cities, none bad, each with a forecast period. The first failure found,
// in city order, goes into cause.
bool TravelDataUsable(const std::vector<std::shared_ptr<CityWFD>>& cities, std::string& cause);

// The sample forecasts of a preview: (high, low, image).
std::vector<WeatherForecast::ForecastInfo> SamplePeriods();

// The travel icons by data name, each a still or animated picture at no offset.
WeatherIconTable BuildIconTable();

} // namespace TravelCitiesLayout
