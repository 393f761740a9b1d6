/*
 * Converts station coordinates given as degree and minute strings into decimal degrees and keeps
 * both forms; equality compares the strings rather than the floats.
 */
#include "locations/ASOSInfo.h"

#include <re2/re2.h>

#include "foundation/Exceptions.h"
#include "foundation/Text.h"

namespace
{

// An optional minus sign and one to four digits, nothing else.
const RE2& DegMinPattern()
{
    static const RE2 pattern("(-?\\d{1,4})");
    return pattern;
}

} // namespace

// The minutes move away from zero with the degree sign: "-97","30" gives -97 - 30/60 = -97.5, and
// "35","15" gives 35.25.
float ASOSInfo::DegMinStrToFloat(const std::string& degrees, const std::string& minutes)
{
    if (degrees.empty() || minutes.empty())
        return 0.0f;
    std::string degreeDigits;
    std::string minuteDigits;
    float d = 0.0f;
    float m = 0.0f;
    // Each string must match the whole pattern, so "12345" or "9.5" throws.
    if (!RE2::FullMatch(degrees, DegMinPattern(), &degreeDigits) ||
        !RE2::FullMatch(minutes, DegMinPattern(), &minuteDigits) || !StringToFloat(degreeDigits, d) ||
        !StringToFloat(minuteDigits, m))
    {
        throw ZephraException("ASOSInfo::DegMinStrToFloat(): Invalid integer value for deg or min: '" + degrees +
                              "', '" + minutes + "'");
    }
    if (d < 0.0f)
        return d - m / 60.0f;
    return d + m / 60.0f;
}

void ASOSInfo::SetLongitude(const std::string& degrees, const std::string& minutes)
{
    // Converted first, so a throw leaves the stored coordinate and strings unchanged.
    const float value = DegMinStrToFloat(degrees, minutes);
    m_longitude = value;
    m_lonDeg = degrees;
    m_lonMin = minutes;
}

void ASOSInfo::SetLatitude(const std::string& degrees, const std::string& minutes)
{
    const float value = DegMinStrToFloat(degrees, minutes);
    m_latitude = value;
    m_latDeg = degrees;
    m_latMin = minutes;
}

bool ASOSInfo::operator==(const ASOSInfo& other) const
{
    // Compares degree and minute text, so "097" and "97" differ though both give 97.0.
    return m_id == other.m_id && m_state == other.m_state && m_lonDeg == other.m_lonDeg &&
           m_lonMin == other.m_lonMin && m_latDeg == other.m_latDeg && m_latMin == other.m_latMin &&
           m_type == other.m_type && m_name == other.m_name;
}
