/*
 * A stub data set that always reads as bad and expired, never asks for an update, and whose
 * download steps do nothing; it keeps only its coordinates, kind and update interval.
 */
#include "feeds/AstronomicalData.h"

#include <chrono>

namespace {

// 365 days of 86400 seconds.
constexpr std::chrono::seconds YearInterval{31536000};

} // namespace

AstronomicalData::AstronomicalData(const glm::vec2* lonLat, int32_t kind)
    : CityVars(nullptr, lonLat, nullptr, nullptr), m_kind(kind)
{
    m_updateInterval = YearInterval;
}

bool AstronomicalData::IsBadData() const
{
    return true;
}

bool AstronomicalData::IsExpired() const
{
    return true;
}

bool AstronomicalData::NeedsUpdate() const
{
    return false;
}

void AstronomicalData::Expire()
{
}

std::string AstronomicalData::GetName() const
{
    return "Astronomical data";
}

void AstronomicalData::ProcessDownload()
{
}

void AstronomicalData::InternalUpdate()
{
}
