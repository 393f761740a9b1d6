/*
 * Defines the kinds of city a locale holds, and how each one is validated, fingerprinted, copied
 * and written to a portable binary archive. City keeps a fixed name buffer, CityLongLat a
 * position, and CityAst turns that position into sun times; the other kinds combine these with
 * station, forecast, precipitation and zone data sets. Each Hash digests its parts with the
 * fingerprint helpers and then digests the joined results, so the order of the parts changes the
 * result. Assignment copies data sets through CopyDataSet so that they keep pointing at their own
 * city's fields, and each load must read its parts in the order save wrote them.
 */
#include "locations/City.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/AstronomicalData.h"
#include "feeds/FixedArrayArchive.h"
#include "feeds/VecArchive.h"
#include "foundation/Astro.h"
#include "foundation/Crypto.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "zephra/BuildSettings.h"

using OutArchive = cereal::PortableBinaryOutputArchive;
using InArchive = cereal::PortableBinaryInputArchive;

// ---------------------------------------------------------------------------
// Helpers

namespace fingerprint
{

// Splits the pairs into two parallel vectors for ComputeHMACOfPieces, keeping the order in which
// they are given.
void OfPieces(std::initializer_list<std::pair<const void*, size_t>> pieces, uint8_t* out)
{
    std::vector<const void*> pointers;
    std::vector<size_t> lengths;
    pointers.reserve(pieces.size());
    lengths.reserve(pieces.size());
    for (const auto& [pointer, length] : pieces)
    {
        pointers.push_back(pointer);
        lengths.push_back(length);
    }
    ComputeHMACOfPieces(pointers, lengths, out);
}

// Each pointer must reach HMACDigestSize bytes. The digests are joined in order, so three digests
// give 3 × HMACDigestSize bytes, keyed with BuildSettings::SeedFingerprint.
void OfDigests(const std::vector<const uint8_t*>& digests, uint8_t* out)
{
    std::vector<uint8_t> joined;
    joined.reserve(digests.size() * HMACDigestSize);
    for (const uint8_t* digest : digests)
        joined.insert(joined.end(), digest, digest + HMACDigestSize);
    ComputeHMAC(joined, out, BuildSettings::SeedFingerprint);
}

} // namespace fingerprint

namespace
{

using Digest = uint8_t[HMACDigestSize];

// The bytes of the text without a terminator; an empty string gives a zero-length piece.
std::pair<const void*, size_t> Piece(const std::string& text)
{
    return {text.data(), text.size()};
}

std::string CharsToText(const char* chars, size_t size)
{
    // Stops at the first NUL or at size, so a full buffer with no terminator still yields all size
    // characters.
    return std::string(chars, strnlen(chars, size));
}

// Copies the contents of a data set into another of the same kind. The
// target keeps its wiring: the pointers into its own city, and its own
// transfers and download state (assignment happens between downloads, and a
// transfer belongs to the object that started it).
template <class Data>
void CopyDataSet(Data& target, const Data& source)
{
    if (&target == &source)
        return;
    // Saved before the assignment on the next lines overwrites them with the source's values, and
    // restored afterwards.
    auto downloads = std::move(target.m_downloads);
    const int32_t downloadState = target.m_downloadState;
    struct Wiring
    {
        const std::string* stationId = nullptr;
        const glm::vec2* lonLat = nullptr;
        const std::string* state = nullptr;
        const std::string* zone = nullptr;
    } wiring;
    // Only data sets derived from CityVars have these pointers; if constexpr lets the same
    // template compile for the others.
    if constexpr (std::is_base_of_v<CityVars, Data>)
        wiring = {target.m_stationId, target.m_lonLat, target.m_state, target.m_zone};
    [[maybe_unused]] const std::string* stationState = nullptr;
    [[maybe_unused]] const char* stationType = nullptr;
    // PrecipData additionally points at the station's state and type.
    if constexpr (std::is_same_v<Data, PrecipData>)
    {
        stationState = target.m_stationState;
        stationType = target.m_stationType;
    }

    target = source;

    target.m_downloads = std::move(downloads);
    target.m_downloadState = downloadState;
    if constexpr (std::is_base_of_v<CityVars, Data>)
    {
        target.m_stationId = wiring.stationId;
        target.m_lonLat = wiring.lonLat;
        target.m_state = wiring.state;
        target.m_zone = wiring.zone;
    }
    if constexpr (std::is_same_v<Data, PrecipData>)
    {
        target.m_stationState = stationState;
        target.m_stationType = stationType;
    }
}

constexpr std::chrono::seconds OneDay{86400};

} // namespace

// ---------------------------------------------------------------------------
// City

City::City()
{
    // A zeroed name makes IsValid false and gives CharsToText a terminator.
    std::memset(m_name, 0, sizeof(m_name));
}

bool City::IsValid() const
{
    return m_name[0] != '\0';
}

void City::CollectMissing(MissingFieldSet& missing) const
{
    // The field's address is the key, which lets a caller tell which input to mark.
    if (m_name[0] == '\0')
        missing.insert(&m_name);
}

void City::Hash(uint8_t* out) const
{
    // The whole fixed buffer is hashed, including any bytes past the terminator.
    fingerprint::OfPieces({{m_name, sizeof(m_name)}}, out);
}

std::string City::GetName() const
{
    // NameText gives the raw name; overrides such as CityASOS::GetName and CityCC::GetLDLName call
    // it or this directly.
    return NameText();
}

std::string City::NameText() const
{
    return CharsToText(m_name, sizeof(m_name));
}

void City::SetName(const std::string& name)
{
    CopyStringToBuffer(name, m_name, sizeof(m_name));
}

void City::save(OutArchive& archive, std::uint32_t /*version*/) const
{
    // Written as a fixed array and read back as text by LoadText, so the two must stay paired.
    fixed_array::Save(archive, m_name);
}

void City::load(InArchive& archive, std::uint32_t /*version*/)
{
    fixed_array::LoadText(archive, m_name);
}

// ---------------------------------------------------------------------------
// CityLongLat

void CityLongLat::HashPosition(uint8_t* out) const
{
    // Copied into a plain array so exactly the two floats are hashed.
    const float xy[2] = {m_longLat.x, m_longLat.y};
    fingerprint::OfPieces({{xy, sizeof(xy)}}, out);
}

void CityLongLat::save(OutArchive& archive, std::uint32_t /*version*/) const
{
    archive(m_longLat);
}

void CityLongLat::load(InArchive& archive, std::uint32_t /*version*/)
{
    archive(m_longLat);
}

// ---------------------------------------------------------------------------
// CityAst

void CityAst::SunHoursToTimePoints(TimePoint day, double riseHours, double setHours, TimePoint& rise,
                                   TimePoint& set)
{
    const auto toTimePoint = [day](double hours) {
        // Hours days away from the day are no times of it: a longitude far
        // past the date line (a damaged locale file) gives billions of them,
        // which the steps of a day below would take seconds to walk, into a
        // time point before any calendar. As missing as hours that are no
        // number.
        constexpr double FarthestHours = 72.0;
        // The negated form also sends NaN to zero, since any comparison with NaN is false.
        if (!(std::fabs(hours) <= FarthestHours))
            hours = 0.0;
        // The hours of the day's neighbours (a set after midnight UTC, or a
        // rise before it far east) belong to those days.
        TimePoint onDay = day;
        // For example, 25.5 hours becomes 01:30 on the next day, and -2.25 becomes 21:45 on the
        // day before.
        while (hours >= 24.0)
        {
            hours -= 24.0;
            onDay += OneDay;
        }
        while (hours < 0.0)
        {
            hours += 24.0;
            onDay -= OneDay;
        }
        const DateTime date(onDay);
        const uint8_t hour = static_cast<uint8_t>(hours);
        // The hour is truncated and the minute rounded: 13.999 gives hour 13 and minute
        // lround(59.94) = 60.
        const uint8_t minute = static_cast<uint8_t>(std::lround((hours - hour) * 60.0));
        // A minute of 60 rolls over into the next hour through the time point.
        return DateTime(date.year, date.month, date.day, hour, minute, 0).timePoint;
    };
    rise = toTimePoint(riseHours);
    set = toTimePoint(setHours);
}

// riseSet picks the sunrise altitude with the upper limb, or else civil twilight with the centre
// of the disc. Rise and set each end up as the first one after now. The status returned is that of
// the last day computed.
int32_t CityAst::GetSunTimes(TimePoint now, TimePoint& rise, TimePoint& set, bool riseSet) const
{
    const double altitude = riseSet ? SunriseAltitude : CivilTwilightAltitude;
    const int upperLimb = riseSet ? 1 : 0;

    const auto computeDay = [&](TimePoint day, TimePoint& dayRise, TimePoint& daySet) {
        const DateTime date(day);
        double riseHours = 0.0;
        double setHours = 0.0;
        // Longitude is passed first (x), then latitude (y).
        const int status = __sunriset__(date.year, date.month, date.day, m_longLat.x, m_longLat.y, altitude,
                                        upperLimb, riseHours, setHours);
        SunHoursToTimePoints(day, riseHours, setHours, dayRise, daySet);
        return static_cast<int32_t>(status);
    };

    // Starting a day back means that, for example, a set which falls on yesterday's date but is
    // still after now is found.
    TimePoint day = now - OneDay;
    int32_t status = computeDay(day, rise, set);
    // Each day's times lie within about a day of that day, so a few days
    // always reach past now; the bound only guards against a broken clock.
    for (int step = 0; step < 8 && (rise <= now || set <= now); ++step)
    {
        day += OneDay;
        TimePoint nextRise;
        TimePoint nextSet;
        status = computeDay(day, nextRise, nextSet);
        // Rise and set advance separately, so they can come from different days.
        if (rise <= now)
            rise = nextRise;
        if (set <= now)
            set = nextSet;
    }
    return status;
}

void CityAst::GetSunriseSunset(TimePoint now, TimePoint& rise, TimePoint& set) const
{
    // The status is ignored; for a day without rise or set the times come from zero hours.
    GetSunTimes(now, rise, set, true);
}

bool CityAst::IsDark() const
{
    return IsDarkAt(std::chrono::system_clock::now());
}

// Dark when the next dawn comes before the next dusk. For example, at 22:00 the next dawn is 06:00
// and the next dusk is 20:30 the following day, so it is dark. Logs the position and both times on
// every call.
bool CityAst::IsDarkAt(TimePoint now) const
{
    TimePoint dawn;
    TimePoint dusk;
    const int32_t status = GetSunTimes(now, dawn, dusk, false);

    char position[128];
    std::snprintf(position, sizeof(position), "%f, %f", m_longLat.x, m_longLat.y);
    LogLineString(std::string("longlat ") + position);
    LogLineString("rise: " + DateTime(dawn).ToString());
    LogLineString("set: " + DateTime(dusk).ToString());

    // Polar day or night: dark only when the sun stays down.
    if (status != SunRisesAndSets)
        return status == SunAlwaysDown;
    return dawn < dusk;
}

void CityAst::ApplyNightIcon(std::string& icon) const
{
    // Only an icon ending in '1' changes, to '0' when dark; an empty icon is left alone.
    if (icon.empty() || icon.back() != '1')
        return;
    if (IsDark())
        icon.back() = '0';
}

void CityAst::save(OutArchive& archive, std::uint32_t /*version*/) const
{
    archive(cereal::virtual_base_class<CityLongLat>(this));
}

void CityAst::load(InArchive& archive, std::uint32_t version)
{
    // Only versions 1 and 2 are known. Version 1 carries an extra table after the position, which
    // is read and dropped.
    if (version != 1 && version != 2)
        throw cereal::Exception("unknown CityAst class version " + std::to_string(version));
    archive(cereal::virtual_base_class<CityLongLat>(this));
    // The first form carried a sun table, which nothing uses any more.
    if (version == 1)
        AstronomicalData::ReadAndDrop(archive, &m_longLat);
}

// ---------------------------------------------------------------------------
// CityASOS

CityASOS::CityASOS()
    : m_report(&m_station.m_id)
{
}

// The report is copied through CopyDataSet so that it keeps pointing at this city's station id,
// not at the source's.
CityASOS& CityASOS::operator=(const CityASOS& other)
{
    if (this == &other)
        return *this;
    City::operator=(other);
    m_station = other.m_station;
    CopyDataSet(m_report, other.m_report);
    return *this;
}

void CityASOS::CollectData(DataSetCollection& data)
{
    data.insert(&m_report);
}

bool CityASOS::IsValid() const
{
    return City::IsValid() && HasStationId();
}

void CityASOS::CollectMissing(MissingFieldSet& missing) const
{
    // A missing station is recorded before the name check.
    if (!HasStationId())
        missing.insert(&m_station);
    City::CollectMissing(missing);
}

void CityASOS::Expire()
{
    m_report.Expire();
}

// The station digest covers only the id and state; the station name and type do not change the
// fingerprint.
void CityASOS::Hash(uint8_t* out) const
{
    Digest station;
    Digest name;
    fingerprint::OfPieces({Piece(m_station.m_id), Piece(m_station.m_state)}, station);
    City::Hash(name);
    fingerprint::OfDigests({station, name}, out);
}

std::string CityASOS::GetName() const
{
    // A city with no name of its own shows its station's name.
    if (m_name[0] == '\0')
        return m_station.m_name;
    return City::GetName();
}

void CityASOS::save(OutArchive& archive, std::uint32_t /*version*/) const
{
    // cereal writes a virtual base once per object, so in a class that derives from this one, City
    // is written by whichever part comes first.
    archive(cereal::virtual_base_class<City>(this));
    archive(m_station);
    archive(m_report);
}

void CityASOS::load(InArchive& archive, std::uint32_t /*version*/)
{
    archive(cereal::virtual_base_class<City>(this));
    archive(m_station);
    archive(m_report);
}

// ---------------------------------------------------------------------------
// CityWFD

CityWFD::CityWFD(int32_t forecastKind)
    : m_forecast(&m_longLat, forecastKind == ExtendedForecast)
{
}

CityWFD::CityWFD(const std::string& name, const glm::vec2& position)
    : CityWFD(PointForecast)
{
    // The name is limited to TravelNameLength characters plus a terminator.
    CopyStringToBuffer(name, m_name, TravelNameLength + 1);
    m_longLat = position;
}

CityWFD& CityWFD::operator=(const CityWFD& other)
{
    if (this == &other)
        return *this;
    City::operator=(other);
    CityLongLat::operator=(other);
    // The forecast keeps pointing at this city's m_longLat.
    CopyDataSet(m_forecast, other.m_forecast);
    m_outsideCoverage = other.m_outsideCoverage;
    return *this;
}

void CityWFD::CollectData(DataSetCollection& data)
{
    data.insert(&m_forecast);
}

void CityWFD::Expire()
{
    m_forecast.Expire();
}

void CityWFD::Hash(uint8_t* out) const
{
    Digest position;
    Digest name;
    HashPosition(position);
    City::Hash(name);
    fingerprint::OfDigests({position, name}, out);
}

void CityWFD::save(OutArchive& archive, std::uint32_t /*version*/) const
{
    // Position first, then name; load reads them in the same order.
    archive(cereal::virtual_base_class<CityLongLat>(this));
    archive(cereal::virtual_base_class<City>(this));
    archive(m_forecast);
}

void CityWFD::load(InArchive& archive, std::uint32_t /*version*/)
{
    archive(cereal::virtual_base_class<CityLongLat>(this));
    archive(cereal::virtual_base_class<City>(this));
    archive(m_forecast);
}

// ---------------------------------------------------------------------------
// CityCC

CityCC::CityCC()
    : m_precip(&m_station.m_id, &m_station.m_state, &m_station.m_type)
{
    // An empty LDL name makes GetLDLName fall back on the city name.
    std::memset(m_ldlName, 0, sizeof(m_ldlName));
}

CityCC& CityCC::operator=(const CityCC& other)
{
    if (this == &other)
        return *this;
    // The name and station come from CityASOS and the position from CityAst.
    CityASOS::operator=(other);
    CityAst::operator=(other);
    std::memcpy(m_ldlName, other.m_ldlName, sizeof(m_ldlName));
    CopyDataSet(m_precip, other.m_precip);
    return *this;
}

void CityCC::CollectData(DataSetCollection& data)
{
    data.insert(&m_precip);
    // Precipitation is inserted before the station report.
    CityASOS::CollectData(data);
}

void CityCC::Expire()
{
    CityASOS::Expire();
    m_precip.Expire();
}

// CityASOS::Hash already covers the name; the LDL name is not hashed.
void CityCC::Hash(uint8_t* out) const
{
    Digest station;
    Digest position;
    CityASOS::Hash(station);
    HashPosition(position);
    fingerprint::OfDigests({station, position}, out);
}

std::string CityCC::GetLDLName() const
{
    if (m_ldlName[0] != '\0')
        return CharsToText(m_ldlName, sizeof(m_ldlName));
    return NameText();
}

void CityCC::save(OutArchive& archive, std::uint32_t /*version*/) const
{
    archive(cereal::base_class<CityASOS>(this));
    archive(cereal::base_class<CityAst>(this));
    // Stored as text up to the terminator; load copies it back into the fixed buffer.
    archive(CharsToText(m_ldlName, sizeof(m_ldlName)));
    archive(m_precip);
}

void CityCC::load(InArchive& archive, std::uint32_t /*version*/)
{
    archive(cereal::base_class<CityASOS>(this));
    archive(cereal::base_class<CityAst>(this));
    std::string ldlName;
    archive_reading::LoadText(archive, ldlName);
    // CopyStringToBuffer is bounded by the buffer size, so a longer stored name can only be cut
    // short.
    CopyStringToBuffer(ldlName, m_ldlName, sizeof(m_ldlName));
    archive(m_precip);
    // A station without its state cannot be asked for precipitation: the
    // city needs a station chosen again.
    if (m_station.m_state.empty())
        m_station.m_id.clear();
}

// ---------------------------------------------------------------------------
// CityRegional

CityRegional::CityRegional()
    : CityWFD(PointForecast)
{
    // The identifier text is made from the object's address, so objects alive at the same time get
    // different ones; zeroing first clears the bytes after it.
    std::memset(m_guiId, 0, sizeof(m_guiId));
    std::snprintf(m_guiId, sizeof(m_guiId), "regcity##%llu",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
}

CityRegional& CityRegional::operator=(const CityRegional& other)
{
    if (this == &other)
        return *this;
    CityASOS::operator=(other);
    CityAst::operator=(other);
    CityWFD::operator=(other);
    m_pixelOffset = other.m_pixelOffset;
    m_flags = other.m_flags;
    // The source's identifier is copied as well, so the copy carries the identifier made from the
    // source's address.
    std::memcpy(m_guiId, other.m_guiId, sizeof(m_guiId));
    return *this;
}

void CityRegional::CollectData(DataSetCollection& data)
{
    // Only the data sets whose features are enabled are collected.
    if (HasForecast())
        data.insert(&m_forecast);
    if (HasObservations())
        data.insert(&m_report);
}

bool CityRegional::IsValid() const
{
    if (!City::IsValid())
        return false;
    // A station id is needed only when observations are enabled.
    return !HasObservations() || HasStationId();
}

void CityRegional::CollectMissing(MissingFieldSet& missing) const
{
    if (HasObservations())
        CityASOS::CollectMissing(missing);
    City::CollectMissing(missing);
}

void CityRegional::Expire()
{
    // Both data sets expire whatever the flags say.
    CityASOS::Expire();
    CityWFD::Expire();
}

void CityRegional::Hash(uint8_t* out) const
{
    Digest station;
    Digest position;
    Digest placement;
    CityASOS::Hash(station);
    HashPosition(position);
    const int32_t offset[2] = {m_pixelOffset.x, m_pixelOffset.y};
    // The placement digest covers the two pixel offsets and one byte read at m_flags' address.
    fingerprint::OfPieces({{offset, sizeof(offset)}, {&m_flags, 1}}, placement);
    fingerprint::OfDigests({station, position, placement}, out);
}

void CityRegional::UseStationPosition()
{
    // Copies the station's coordinates into the position used for forecasts and sun times.
    m_longLat = m_station.GetLongLat();
}

void CityRegional::save(OutArchive& archive, std::uint32_t /*version*/) const
{
    // Name and station are written through CityASOS and the position through CityAst; cereal then
    // skips these virtual bases under CityWFD, which adds only the forecast.
    archive(cereal::base_class<CityASOS>(this));
    archive(cereal::base_class<CityAst>(this));
    archive(cereal::base_class<CityWFD>(this));
    archive(m_pixelOffset);
    archive(m_flags);
}

void CityRegional::load(InArchive& archive, std::uint32_t /*version*/)
{
    archive(cereal::base_class<CityASOS>(this));
    archive(cereal::base_class<CityAst>(this));
    archive(cereal::base_class<CityWFD>(this));
    archive(m_pixelOffset);
    archive(m_flags);
}

// ---------------------------------------------------------------------------
// CityHome

CityHome::CityHome()
    : CityWFD(ExtendedForecast),
      m_zoneForecast(&m_state, &m_zone),
      m_nowcast(&m_state, &m_zone)
{
    // A zeroed digest is what version 1 and 2 files leave in place.
    std::memset(m_codesDigest, 0, sizeof(m_codesDigest));
}

CityHome& CityHome::operator=(const CityHome& other)
{
    if (this == &other)
        return *this;
    CityAst::operator=(other);
    // CityWFD::operator= also copies the name and position.
    CityWFD::operator=(other);
    m_state = other.m_state;
    m_zone = other.m_zone;
    m_fips = other.m_fips;
    m_cwa = other.m_cwa;
    CopyDataSet(m_zoneForecast, other.m_zoneForecast);
    CopyDataSet(m_nowcast, other.m_nowcast);
    CopyDataSet(m_outlook, other.m_outlook);
    m_manualEdit = other.m_manualEdit;
    std::memcpy(m_codesDigest, other.m_codesDigest, sizeof(m_codesDigest));
    return *this;
}

void CityHome::CollectData(DataSetCollection& data)
{
    // All four data sets are collected, with no feature flags.
    data.insert(&m_zoneForecast);
    data.insert(&m_nowcast);
    data.insert(&m_outlook);
    data.insert(&m_forecast);
}

bool CityHome::IsValid() const
{
    // Only the four codes and their exact lengths decide validity; the name plays no part.
    return m_state.size() == StateLength && m_zone.size() == ZoneLength && m_fips.size() == FipsLength &&
           m_cwa.size() == CwaLength;
}

void CityHome::CollectMissing(MissingFieldSet& missing) const
{
    if (m_state.size() != StateLength)
        missing.insert(&m_state);
    if (m_zone.size() != ZoneLength)
        missing.insert(&m_zone);
    if (m_fips.size() != FipsLength)
        missing.insert(&m_fips);
    if (m_cwa.size() != CwaLength)
        missing.insert(&m_cwa);
}

void CityHome::Expire()
{
    CityWFD::Expire();
    m_zoneForecast.Expire();
    m_nowcast.Expire();
    m_outlook.Expire();
}

void CityHome::Hash(uint8_t* out) const
{
    Digest codes;
    Digest position;
    fingerprint::OfPieces(
        {Piece(m_state), Piece(m_zone), Piece(m_fips), Piece(m_cwa), {&m_manualEdit, 1}}, codes);
    HashPosition(position);
    fingerprint::OfDigests({codes, position}, out);
}

void CityHome::HashLocationCodes(uint8_t* out) const
{
    // The same four codes as Hash, without the manual-edit flag.
    fingerprint::OfPieces({Piece(m_state), Piece(m_zone), Piece(m_fips), Piece(m_cwa)}, out);
}

void CityHome::save(OutArchive& archive, std::uint32_t /*version*/) const
{
    // The City part goes first, outside the once-per-object bookkeeping of
    // the virtual bases, so the CityWFD part writes the name once more.
    archive(cereal::base_class<City>(this));
    archive(cereal::base_class<CityAst>(this));
    archive(cereal::base_class<CityWFD>(this));
    // The four codes are read back one by one with LoadText in this order.
    archive(m_state, m_zone, m_fips, m_cwa);
    archive(m_zoneForecast);
    archive(m_nowcast);
    archive(m_outlook);
    archive(m_manualEdit);
    fixed_array::Save(archive, m_codesDigest);
}

void CityHome::load(InArchive& archive, std::uint32_t version)
{
    // Versions 1 to 3 only; anything else throws before any field is read.
    if (version < 1 || version > 3)
        throw cereal::Exception("unknown CityHome class version " + std::to_string(version));
    archive(cereal::base_class<City>(this));
    archive(cereal::base_class<CityAst>(this));
    archive(cereal::base_class<CityWFD>(this));
    for (std::string* code : {&m_state, &m_zone, &m_fips, &m_cwa})
        archive_reading::LoadText(archive, *code);
    archive(m_zoneForecast);
    archive(m_nowcast);
    archive(m_outlook);
    // Version 1 had neither the manual-edit flag nor the digest, version 2
    // no digest; a missing digest keeps its value.
    if (version >= 2)
        archive(m_manualEdit);
    else
        m_manualEdit = 0;
    // Version 3 adds the digest, which is read as a fixed array.
    if (version >= 3)
        fixed_array::Load(archive, m_codesDigest);
}
