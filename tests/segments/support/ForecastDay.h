// Test helper: a forecast period made by hand instead of downloaded.
#pragma once

#include <string>

#include "feeds/WeatherForecast.h"

namespace SegmentsTest
{

inline WeatherForecast::ForecastInfo ForecastDay(const std::string& day, const std::string& image,
                                                 const std::string& forecast, const std::string& low,
                                                 const std::string& high)
{
    WeatherForecast::ForecastInfo info;
    info.Day = day;
    info.Image = image;
    info.Forecast = forecast;
    info.Low = low;
    info.High = high;
    return info;
}

} // namespace SegmentsTest
