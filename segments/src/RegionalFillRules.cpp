// The rules that choose each regional city's icon and temperature.
#include "segments/RegionalFillRules.h"

#include "foundation/Log.h"
#include "locations/City.h"
#include "presentation/ReportNumbers.h"

namespace regional_fill
{

namespace
{

constexpr double MissingTemperatureAtMost = WeatherReport::MissingTemperature;

bool ReportUsable(const WeatherReport& report)
{
    return !report.IsBadData() && !report.IsExpired() && report.HasCurrentData();
}

// The table's name for the data's icon, or the empty (pictureless) name for
// one the table lacks.
std::string KnownOrNone(const std::string& name, const KnownIcon& known, const char* caller)
{
    if (known(name))
        return name;
    LogLine("%s: The icon '%s' does not exist! The city is shown without it.", caller, name.c_str());
    return std::string();
}

} // namespace

std::string TemperatureText(double celsius)
{
    // Written as a negated test so a temperature that is not a number also gives the empty text,
    // like one at or below the missing marker.
    if (!(celsius > MissingTemperatureAtMost))
        return std::string();
    return std::to_string(CelsiusToFahrenheit16(celsius));
}

CityIcons PlanPreview(const Cities& cities, unsigned mask)
{
    CityIcons icons;
    for (const std::shared_ptr<CityRegional>& city : cities)
    {
        // A city whose flags share any bit with the mask gets the preview icon and temperature.
        // The others get an empty entry, so the list stays aligned index by index with the cities.
        if ((city->m_flags & mask) != 0)
            icons.emplace_back(CityIcon{PreviewIcon, PreviewTemperature});
        else
            icons.emplace_back();
    }
    return icons;
}

CityIcons PlanObservations(const Cities& cities, const KnownIcon& known)
{
    CityIcons icons;
    for (const std::shared_ptr<CityRegional>& city : cities)
    {
        if (!city->HasObservations())
        {
            // The empty entry keeps later cities at their own indexes.
            icons.emplace_back();
            continue;
        }
        const WeatherReport& report = city->m_report;
        CityIcon icon;
        if (ReportUsable(report) && !report.m_icon.empty())
        {
            std::string name = report.m_icon;
            // The night variant is applied before the table check, so the check sees the name that
            // will be drawn.
            city->ApplyNightIcon(name);
            icon.icon = KnownOrNone(name, known, "GraphicalRegionalSegment::InitObs");
            icon.temperature = TemperatureText(report.m_temperature);
        }
        icons.emplace_back(std::move(icon));
    }
    return icons;
}

ForecastPlan PlanForecasts(const Cities& cities, const KnownIcon& known)
{
    ForecastPlan plan;
    // Counts unusable forecasts only. Cities with no forecast at all leave it unchanged.
    int missing = 0;
    bool enabled = true;
    for (const std::shared_ptr<CityRegional>& city : cities)
    {
        LogLine("Regional city %s: type is %u", city->NameText().c_str(), unsigned(city->m_flags));
        if (!city->HasForecast())
        {
            plan.cities.emplace_back();
            continue;
        }
        const WeatherForecast& forecast = city->m_forecast;
        // A bad forecast may still hold the periods of an earlier download:
        // they are not shown as if they were current.
        const bool usable = !forecast.m_days.empty() && !forecast.IsBadData();
        // After MissingForecastLimit unusable forecasts, forecasts are off for the rest of the
        // list. With a limit of 3, the third one turns them off, and it and every later city get
        // empty icons.
        if (enabled && !usable && ++missing >= MissingForecastLimit)
            enabled = false;

        CityIcon icon;
        if (!enabled)
            plan.title = std::string();
        else if (usable)
        {
            const WeatherForecast::ForecastInfo& first = forecast.m_days.front();
            plan.title = first.Day;
            // Logs the period's details only when its picture is not in the table.
            if (!known(first.Image))
                first.Print();
            icon.icon = KnownOrNone(first.Image, known, "GraphicalRegionalSegment::InitForecasts");
            icon.temperature = first.High;
        }
        plan.cities.emplace_back(std::move(icon));
    }
    return plan;
}

} // namespace regional_fill
