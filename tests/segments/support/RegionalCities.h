// Test helpers: regional cities with observations and forecasts made by hand
// instead of downloaded, and positions where it is day or night right now.
#pragma once

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "feeds/WeatherForecast.h"
#include "locations/City.h"

namespace SegmentsTest
{

inline std::shared_ptr<CityRegional> MakeRegional(const std::string& name, const glm::vec2& longLat,
                                                  uint8_t flags = CityRegional::FlagObservations |
                                                                  CityRegional::FlagForecast)
{
    auto city = std::make_shared<CityRegional>();
    city->SetName(name);
    city->m_longLat = longLat;
    city->m_flags = flags;
    return city;
}

// A report that counts as current, with a temperature in degrees Celsius.
inline void GiveReport(CityRegional& city, const std::string& icon, double celsius)
{
    WeatherReport& report = city.m_report;
    const auto now = std::chrono::system_clock::now();
    report.m_badData = false;
    report.m_expiresAt = now + std::chrono::hours(1);
    report.m_observedAt = now - std::chrono::minutes(10);
    report.m_icon = icon;
    report.m_temperature = celsius;
}

// A good forecast whose first period has the name, icon and high.
inline void GiveForecast(CityRegional& city, const std::string& day, const std::string& image,
                         const std::string& high)
{
    WeatherForecast& forecast = city.m_forecast;
    forecast.m_badData = false;
    forecast.m_expiresAt = std::chrono::system_clock::now() + std::chrono::hours(1);
    WeatherForecast::ForecastInfo info;
    info.Day = day;
    info.Image = image;
    info.High = high;
    info.Low = "40";
    forecast.m_days = {info};
}

// The longitude on the equator where the sun stands at the given local solar
// hour right now.
inline float LongitudeAtSolarHour(double hour)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double utcHours = std::fmod(std::chrono::duration<double>(now).count() / 3600.0, 24.0);
    double longitude = (hour - utcHours) * 15.0;
    while (longitude > 180.0)
        longitude -= 360.0;
    while (longitude < -180.0)
        longitude += 360.0;
    return static_cast<float>(longitude);
}

} // namespace SegmentsTest
