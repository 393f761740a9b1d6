// The column rules of the latest-observations rows.
#include "segments/LatestObsRows.h"

#include "foundation/Text.h"
#include "foundation/Utf8.h"
#include "locations/City.h"
#include "presentation/ReportNumbers.h"

namespace
{

constexpr size_t CityColumn = 14;
constexpr size_t TemperatureDigits = 3;
constexpr size_t WeatherColumn = 10;
constexpr size_t WindColumn = 4;
constexpr size_t WindColumnMost = 5;

// The text cut to at most columns characters as the fonts draw them (a
// UTF-8 character of several bytes is one, an ellipsis three, a mark of no
// width none), never inside one, and padded with spaces to columns: a server
// text counted in bytes moved the columns after it left.
std::string FitColumns(const std::string& text, size_t columns)
{
    const std::string kept = text.substr(0, Utf8ColumnCut(text, 0, columns));
    return kept + std::string(columns - Utf8Columns(kept), ' ');
}

std::string CityText(const CityASOS& city)
{
    // An unnamed city whose station has no name either still shows something
    // to tell it by: its station identifier.
    std::string name = city.GetName();
    if (name.empty())
        name = city.m_station.m_id;
    return FitColumns(name, CityColumn);
}

} // namespace

const std::string& LatestObsHeader()
{
    static const std::string header = std::string(15, ' ') + static_cast<char>(176) + "f weather   wind";
    return header;
}

std::string LatestObsWind(const WeatherReport& report)
{
    const int16_t speed = ClampToInt16(report.GetWindSpeed());
    // A variable wind reads "Calm" whatever its speed, as the old screens did.
    if ((speed == 0 && report.m_windDirection == 0.0) || report.m_windDirection > 399.0)
        return "Calm";
    std::string direction = report.GetWindDirectionText();
    if (speed > 9 && direction.size() == 3)
        direction = report.GetWindDirectionText8();
    const std::string speedText = std::to_string(speed);
    if (direction.size() + speedText.size() < WindColumn)
        direction = PadRight(direction, WindColumn - speedText.size(), ' ');
    return direction + speedText;
}

std::string LatestObsRow(const CityASOS& city, bool preview)
{
    std::string row = CityText(city);
    if (preview)
        return row + " 71 " + "Fair      " + "Calm";

    const WeatherReport& report = city.m_report;
    if (!report.HasBasicData())
        return row + "    No Report";

    // Each column holds its own text only, so that no text runs into the
    // next column: a temperature beyond three characters (no real reading)
    // is left out, and the server's weather text is cut to its column.
    const std::string temperature =
        report.m_temperature > WeatherReport::MissingTemperature
            ? std::to_string(CelsiusToFahrenheit16(report.m_temperature))
            : std::string();
    if (temperature.size() <= TemperatureDigits)
        row += PadLeft(temperature, TemperatureDigits, ' ') + " ";
    else
        row += std::string(TemperatureDigits + 1, ' ');
    // The widest real wind is an 8-point direction and three digits ("NE100");
    // anything longer is no reading and would run off the box.
    std::string wind;
    if (report.m_windSpeed > WeatherReport::MissingWind)
    {
        wind = LatestObsWind(report);
        if (wind.size() > WindColumnMost)
            wind.clear();
    }
    if (!report.m_icon.empty())
    {
        std::string weather = FitColumns(report.m_tableConditions, WeatherColumn);
        // A text that fills its column ("FzRa/Sleet") would run straight
        // into the wind: keep one space between them, moving that row's
        // wind one character to the right. The box has room for that one
        // character only: before the widest wind the text gives up its last
        // letter instead, or the screen would cut the wind's last digit.
        if (weather.back() != ' ' && wind.size() == WindColumnMost)
            weather = FitColumns(weather, WeatherColumn - 1) + " ";
        row += weather;
        if (row.back() != ' ')
            row += ' ';
    }
    else
    {
        row += std::string(WeatherColumn, ' ');
    }
    return row + wind;
}
