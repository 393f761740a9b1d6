// The places of a locale and the downloaded data sets that belong to them.
//
// The family is built from small parts by virtual inheritance, so that one
// object can be an observation place (a station and its current report), a
// forecast place (a position and its point forecast) and an astronomical
// place (a position whose sun times can be computed) at once, with one name
// and one position:
//
//   City          the root: a name and the six operations of every city
//   CityLongLat   a position (x longitude, y latitude, degrees)
//   CityAst       a position with sunrise/sunset times and the darkness test
//   CityASOS      a station and its current report
//   CityWFD       a position and its point forecast
//   CityCC        a current-conditions city (station, report, position,
//                 month-to-date precipitation, short name for the LDL)
//   CityRegional  a regional map city (station, report, position, forecast,
//                 pixel offset and display flags)
//   CityHome      the home city (position, extended forecast, NWS location
//                 codes, zone forecast, nowcast, monthly outlook)
//
// The data sets keep pointers into their own city (station identifier,
// position, home codes), so a city is never copied or moved by construction:
// it is built in place (inside the locale, or by std::make_shared of its
// concrete type). Copy assignment copies every field and the contents of the
// data sets, and each data set keeps pointing into its own city.
//
// Saved forms (portable binary archive of the locale file): each class writes
// its class version at its first occurrence in the archive; the virtual bases
// City and CityLongLat are written once per object, by the first part that
// reaches them. CityHome writes its City part once more, directly, before its
// other parts, so its name appears twice in the file.
//
// Threads: no locks. Cities are edited on the main thread; their data sets
// download on the download thread and read the city's fields through their
// pointers there.
#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>

#include <cereal/cereal.hpp>
#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>

#include "feeds/NowcastData.h"
#include "feeds/OutlookData.h"
#include "feeds/PrecipData.h"
#include "feeds/WeatherForecast.h"
#include "feeds/WeatherReport.h"
#include "feeds/ZoneForecastData.h"
#include "locations/ASOSInfo.h"

namespace cereal
{
class PortableBinaryOutputArchive;
class PortableBinaryInputArchive;
} // namespace cereal

// The set that CollectData fills: data sets ordered by address.
using DataSetCollection = std::set<DownloadableData*>;
// The set that CollectMissing fills: addresses of the missing or wrong fields.
using MissingFieldSet = std::unordered_set<const void*>;

// Length of a city name buffer (18 characters and the terminator).
inline constexpr size_t CityNameSize = 19;
// Travel cities made from a text keep at most this many characters.
inline constexpr size_t TravelNameLength = 14;

// Fingerprint helpers shared by the cities and the locale: H is the keyed
// digest of the pieces laid end to end, C the keyed digest of 32-byte
// fingerprints laid end to end, both under the change-fingerprint seed.
namespace fingerprint
{
void OfPieces(std::initializer_list<std::pair<const void*, size_t>> pieces, uint8_t* out);
void OfDigests(const std::vector<const uint8_t*>& digests, uint8_t* out);
} // namespace fingerprint

class City
{
public:
    City();
    City(const City&) = delete;
    City& operator=(const City&) = default;
    virtual ~City() = default;

    // Adds the data sets that the city needs downloaded.
    virtual void CollectData(DataSetCollection& data) = 0;
    // True when the city has what it needs (here: a name).
    virtual bool IsValid() const;
    // Inserts the addresses of the missing or wrong fields (here: m_name
    // when the name is empty).
    virtual void CollectMissing(MissingFieldSet& missing) const;
    // Makes the city's data sets due for download (and bad until then).
    virtual void Expire() = 0;
    // The change fingerprint (32 bytes) of the fields that the city's
    // editing panel changes.
    virtual void Hash(uint8_t* out) const;
    // The display name.
    virtual std::string GetName() const;

    // The name as a text (up to the terminator).
    std::string NameText() const;
    // Sets the name, cut to 18 characters.
    void SetName(const std::string& name);

    void save(cereal::PortableBinaryOutputArchive& archive, std::uint32_t version) const;
    void load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);

    // NUL-terminated, at most 18 characters, zero after the terminator when
    // set through SetName or loaded. Saved and fingerprinted as all 19 bytes.
    char m_name[CityNameSize];
};

class CityLongLat
{
public:
    CityLongLat() = default;
    CityLongLat(const CityLongLat&) = delete;
    CityLongLat& operator=(const CityLongLat&) = default;
    ~CityLongLat() = default;

    // Fingerprint of the 8 bytes of the position.
    void HashPosition(uint8_t* out) const;

    void save(cereal::PortableBinaryOutputArchive& archive, std::uint32_t version) const;
    void load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);

    glm::vec2 m_longLat{0.0f, 0.0f}; // x longitude, y latitude, degrees
};

class CityAst : public virtual CityLongLat
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Status of a day's sun times (as the sunrise routine gives it).
    static constexpr int32_t SunRisesAndSets = 0;
    static constexpr int32_t SunAlwaysUp = 1;
    static constexpr int32_t SunAlwaysDown = -1;

    CityAst() = default;
    CityAst(const CityAst&) = delete;
    CityAst& operator=(const CityAst&) = default;
    virtual ~CityAst() = default;

    // The first rise and the first set strictly after now, found
    // independently, at the sun's upper limb at -35' altitude (riseSet) or
    // at its centre at -6 degrees (civil twilight). Returns the status of the
    // last day computed.
    int32_t GetSunTimes(TimePoint now, TimePoint& rise, TimePoint& set, bool riseSet) const;
    // Sunrise and sunset after now.
    void GetSunriseSunset(TimePoint now, TimePoint& rise, TimePoint& set) const;
    // True between civil dusk and civil dawn, at the system clock's time.
    // Logs the position and the twilight times.
    bool IsDark() const;
    // The same at the given time.
    bool IsDarkAt(TimePoint now) const;
    // Turns a day icon (name ending in '1') into its night icon (ending in
    // '0') when it is dark; any other name is left alone without a look at
    // the sky.
    void ApplyNightIcon(std::string& icon) const;

    // The rise and set hours (UTC, as the sunrise routine gives them) of the
    // UTC day holding `day`, as time points. Hours outside 0..24 belong to
    // the neighbouring days.
    static void SunHoursToTimePoints(TimePoint day, double riseHours, double setHours, TimePoint& rise,
                                     TimePoint& set);

    void save(cereal::PortableBinaryOutputArchive& archive, std::uint32_t version) const;
    void load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);
};

class CityASOS : public virtual City
{
public:
    CityASOS();
    CityASOS(const CityASOS&) = delete;
    CityASOS& operator=(const CityASOS& other);
    ~CityASOS() override = default;

    void CollectData(DataSetCollection& data) override;
    // A name and a station identifier of exactly 4 characters.
    bool IsValid() const override;
    // m_station when the identifier is not 4 characters long, then m_name
    // when the name is empty.
    void CollectMissing(MissingFieldSet& missing) const override;
    void Expire() override;
    // C[H(station identifier, station state), City's fingerprint].
    void Hash(uint8_t* out) const override;
    // The name, or the station's name when the name is empty.
    std::string GetName() const override;

    void save(cereal::PortableBinaryOutputArchive& archive, std::uint32_t version) const;
    void load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);

    ASOSInfo m_station;
    WeatherReport m_report; // reads m_station.m_id

protected:
    bool HasStationId() const { return m_station.m_id.size() == 4; }
};

class CityWFD : public virtual CityLongLat, public virtual City
{
public:
    // Forecast kinds: a batched point forecast, or the extended forecast of
    // the home city.
    static constexpr int32_t PointForecast = 0;
    static constexpr int32_t ExtendedForecast = 1;

    explicit CityWFD(int32_t forecastKind = PointForecast);
    // A point-forecast city with the name (at most 14 characters kept) at the
    // position; the default travel cities are made this way.
    CityWFD(const std::string& name, const glm::vec2& position);
    CityWFD(const CityWFD&) = delete;
    CityWFD& operator=(const CityWFD& other);
    ~CityWFD() override = default;

    void CollectData(DataSetCollection& data) override;
    void Expire() override;
    // C[position fingerprint, City's fingerprint].
    void Hash(uint8_t* out) const override;

    void save(cereal::PortableBinaryOutputArchive& archive, std::uint32_t version) const;
    void load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);

    WeatherForecast m_forecast; // reads m_longLat
    // 1 when the configuration interface found the position outside every
    // NWS zone; never saved.
    int32_t m_outsideCoverage = 0;
};

class CityCC : public CityASOS, public CityAst
{
public:
    CityCC();
    CityCC(const CityCC&) = delete;
    CityCC& operator=(const CityCC& other);
    ~CityCC() override = default;

    void CollectData(DataSetCollection& data) override;
    void Expire() override;
    // C[CityASOS's fingerprint, position fingerprint]; the LDL name is not
    // covered.
    void Hash(uint8_t* out) const override;

    // The LDL name when set, else the city name (never the station's name).
    std::string GetLDLName() const;

    void save(cereal::PortableBinaryOutputArchive& archive, std::uint32_t version) const;
    void load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);

    char m_ldlName[CityNameSize]; // short name for the lower display line; empty: the name
    PrecipData m_precip;          // reads m_station's identifier, state and type
};

class CityRegional : public CityASOS, public CityAst, public CityWFD
{
public:
    static constexpr uint8_t FlagObservations = 1; // shown on the regional observations map
    static constexpr uint8_t FlagForecast = 2;     // shown on the regional forecast map
    static constexpr size_t GuiIdSize = 35;

    CityRegional();
    CityRegional(const CityRegional&) = delete;
    CityRegional& operator=(const CityRegional& other);
    ~CityRegional() override = default;

    // The forecast when shown on the forecast map, then the report when
    // shown on the observations map.
    void CollectData(DataSetCollection& data) override;
    // A name, and with the observations flag a 4-character station identifier.
    bool IsValid() const override;
    void CollectMissing(MissingFieldSet& missing) const override;
    // The report and the forecast, whatever the flags.
    void Expire() override;
    // C[CityASOS's fingerprint, position fingerprint, H(offset, flags)].
    void Hash(uint8_t* out) const override;

    bool HasObservations() const { return (m_flags & FlagObservations) != 0; }
    bool HasForecast() const { return (m_flags & FlagForecast) != 0; }
    // Moves the city to its station's position.
    void UseStationPosition();

    void save(cereal::PortableBinaryOutputArchive& archive, std::uint32_t version) const;
    void load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);

    glm::ivec2 m_pixelOffset{0, 0}; // added to the projected position on the regional maps
    uint8_t m_flags = FlagObservations | FlagForecast;
    // "regcity##" and the object's address in decimal: the identity of the
    // city's editing panel. Copied by assignment, never saved.
    char m_guiId[GuiIdSize];
};

class CityHome : public CityAst, public CityWFD
{
public:
    static constexpr size_t StateLength = 2;
    static constexpr size_t ZoneLength = 3;
    static constexpr size_t FipsLength = 3;
    static constexpr size_t CwaLength = 3;

    CityHome();
    CityHome(const CityHome&) = delete;
    CityHome& operator=(const CityHome& other);
    ~CityHome() override = default;

    // The zone forecast, the nowcast, the outlook and the extended forecast.
    void CollectData(DataSetCollection& data) override;
    // The four codes have their lengths (2, 3, 3, 3); the name is not needed.
    bool IsValid() const override;
    // The address of each code whose length is wrong.
    void CollectMissing(MissingFieldSet& missing) const override;
    // The extended forecast, then the zone forecast, nowcast and outlook.
    void Expire() override;
    // C[H(the four codes, the manual-edit byte), position fingerprint]; the
    // name is not covered.
    void Hash(uint8_t* out) const override;

    // H(state, zone, county, office).
    void HashLocationCodes(uint8_t* out) const;

    void save(cereal::PortableBinaryOutputArchive& archive, std::uint32_t version) const;
    void load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);

    std::string m_state; // two letters
    std::string m_zone;  // three digits
    std::string m_fips;  // three-digit county number
    std::string m_cwa;   // three-letter NWS forecast office
    ZoneForecastData m_zoneForecast; // reads m_state and m_zone
    NowcastData m_nowcast;           // reads m_state and m_zone
    OutlookData m_outlook;
    uint8_t m_manualEdit = 0; // the codes were typed in by hand
    // HashLocationCodes as the configuration interface last stored it.
    uint8_t m_codesDigest[32];
};

CEREAL_CLASS_VERSION(City, 1);
CEREAL_CLASS_VERSION(CityLongLat, 1);
CEREAL_CLASS_VERSION(CityAst, 2);
CEREAL_CLASS_VERSION(CityASOS, 1);
CEREAL_CLASS_VERSION(CityWFD, 1);
CEREAL_CLASS_VERSION(CityCC, 1);
CEREAL_CLASS_VERSION(CityRegional, 1);
CEREAL_CLASS_VERSION(CityHome, 3);
