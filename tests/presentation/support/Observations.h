// Test helpers: cities with observations made by hand instead of downloaded.
#pragma once

#include <chrono>
#include <string>

#include "feeds/PrecipData.h"
#include "feeds/WeatherReport.h"
#include "foundation/Text.h"
#include "locations/City.h"

namespace PresentationTest
{

// A report that the screens take as current: good, not expired, observed
// ten minutes ago, with nothing measured yet.
inline void MakeCurrent(WeatherReport& report)
{
    const auto now = std::chrono::system_clock::now();
    report.m_badData = false;
    report.m_expiresAt = now + std::chrono::hours(1);
    report.m_observedAt = now - std::chrono::minutes(10);
}

// Month-to-date precipitation that counts as good.
inline void MakeGood(PrecipData& precip, double total, const std::string& month)
{
    precip.m_badData = false;
    precip.m_expiresAt = std::chrono::system_clock::now() + std::chrono::hours(1);
    precip.m_total = total;
    precip.m_monthName = month;
}

inline void Name(CityCC& city, const std::string& name, const std::string& ldlName = std::string())
{
    CopyStringToBuffer(name, city.m_name, sizeof city.m_name);
    CopyStringToBuffer(ldlName, city.m_ldlName, sizeof city.m_ldlName);
}

// The lower display line's city: Des Moines, cloudy at 20 degrees, current.
inline void MakeCloudyDesMoines(CityCC& city)
{
    Name(city, "Des Moines");
    MakeCurrent(city.m_report);
    city.m_report.m_temperature = 20.0;
    city.m_report.m_icon = "Cloudy1";
    city.m_report.m_ldlConditions = "Cloudy";
}

} // namespace PresentationTest
