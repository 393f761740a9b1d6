#include "locations/ConfigData.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <typeindex>
#include <typeinfo>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/string.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/FixedArrayArchive.h"
#include "feeds/VecArchive.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

using OutArchive = cereal::PortableBinaryOutputArchive;
using InArchive = cereal::PortableBinaryInputArchive;

namespace
{

struct TravelCityDefault
{
    const char* name;
    float longitude;
    float latitude;
};

const TravelCityDefault DefaultTravelCities[TravelCityCount] = {
    {"Atlanta", -84.388054f, 33.74889f},
    {"Boston", -71.06028f, 42.358334f},
    {"Chicago", -87.6298f, 41.878113f},
    {"Cleveland", -81.69556f, 41.499443f},
    {"Dallas", -96.8f, 32.783333f},
    {"Denver", -104.98417f, 39.739166f},
    {"Detroit", -83.04583f, 42.33139f},
    {"Houston", -95.36305f, 29.763056f},
    {"Indianapolis", -86.15806f, 39.768333f},
    {"Los Angeles", -118.242775f, 34.052223f},
    {"Miami", -80.193886f, 25.77389f},
    {"Minneapolis", -93.26361f, 44.98f},
    {"New York", -74.006386f, 40.71417f},
    {"Norfolk", -76.28555f, 36.84667f},
    {"Orlando", -81.37945f, 28.538055f},
    {"Philadelphia", -75.16417f, 39.95222f},
    {"Phoenix", -112.07333f, 33.448334f},
    {"Pittsburgh", -79.99611f, 40.440556f},
    {"St. Louis", -90.19778f, 38.627224f},
    {"San Francisco", -122.418335f, 37.775f},
    {"Seattle", -122.33083f, 47.606388f},
    {"Syracuse", -76.14778f, 43.048054f},
    {"Tampa", -82.45861f, 27.947222f},
    {"Washington DC", -77.03667f, 38.895f},
};

constexpr const char* ZonePrefix = "America/";

// ---- Shared pointers in the locale's archive ------------------------------
//
// A pointer id is 2^31 + n at an object's first occurrence (the object
// follows) and n afterwards; 0 is no object. A polymorphic pointer carries a
// 32-bit kind marker before that: 0 for no object, bit 30 for an object of
// exactly the declared type (the only form written here).

constexpr uint32_t NewObjectBit = 0x80000000u;
constexpr uint32_t ExactTypeMarker = 0x40000000u;

// The objects read so far, by id, with their types: a later occurrence must
// name an object of the type the field holds.
class PointerTable
{
public:
    template <class T>
    void Register(uint32_t id, const std::shared_ptr<T>& object)
    {
        m_objects.insert_or_assign(id & ~NewObjectBit, Entry{std::type_index(typeid(T)), object});
    }

    template <class T>
    std::shared_ptr<T> Find(uint32_t id) const
    {
        const auto known = m_objects.find(id);
        if (known == m_objects.end())
            throw cereal::Exception("Error while trying to deserialize a smart pointer. Could not find id " +
                                    std::to_string(id));
        if (known->second.type != std::type_index(typeid(T)))
            throw cereal::Exception("Error while trying to deserialize a smart pointer. Id " + std::to_string(id) +
                                    " names an object of another type");
        return std::static_pointer_cast<T>(known->second.object);
    }

private:
    struct Entry
    {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    std::map<uint32_t, Entry> m_objects;
};

// Writes the pointer id and, at the object's first occurrence, the object.
template <class T>
void SavePointer(OutArchive& archive, const std::shared_ptr<T>& object)
{
    const uint32_t id = archive.registerSharedPointer(object);
    archive(id);
    if (id & NewObjectBit)
        archive(*object);
}

// The polymorphic form; the object must be exactly of the declared type.
template <class T>
void SaveExactPointer(OutArchive& archive, const std::shared_ptr<T>& object)
{
    if (!object)
    {
        archive(uint32_t(0));
        return;
    }
    if (typeid(*object) != typeid(T))
        throw cereal::Exception(std::string("Trying to save an unregistered polymorphic type (") +
                                typeid(*object).name() + ")");
    archive(ExactTypeMarker);
    SavePointer(archive, object);
}

// Reads a pointer id; a first occurrence makes a new object with make and
// reads it. Null for id 0.
template <class T, class Make>
std::shared_ptr<T> LoadPointer(InArchive& archive, PointerTable& table, Make make)
{
    uint32_t id = 0;
    archive(id);
    if (id & NewObjectBit)
    {
        std::shared_ptr<T> object = make();
        archive(*object);
        table.Register(id, object);
        return object;
    }
    if (id == 0)
        return nullptr;
    return table.Find<T>(id);
}

// The polymorphic form: only the exact-type marker and no object can be read,
// since no kind of city or radar is registered under a name.
template <class T, class Make>
std::shared_ptr<T> LoadExactPointer(InArchive& archive, PointerTable& table, Make make)
{
    uint32_t marker = 0;
    archive(marker);
    if (marker & ExactTypeMarker)
        return LoadPointer<T>(archive, table, make);
    if (marker == 0)
        return nullptr;
    if (marker & NewObjectBit)
    {
        std::string name;
        archive_reading::LoadText(archive, name);
        throw cereal::Exception("Trying to load an unregistered polymorphic type (" + name + ")");
    }
    throw cereal::Exception(
        "Error while trying to deserialize a polymorphic pointer. Could not find type id " + std::to_string(marker));
}

// A list of polymorphic pointers. The list takes the stored count only as far
// as the elements arrive: surplus entries go at once, new ones are appended
// one by one as they are read, so a damaged count fails at the end of the
// data instead of growing the list beforehand. An empty entry is refused: the
// program never writes one, and every reader of the lists expects a city.
template <class T, class Make>
void LoadCityList(InArchive& archive, PointerTable& table, std::vector<std::shared_ptr<T>>& list, Make make,
                  const char* what)
{
    const uint64_t count = archive_reading::LoadCount(archive);
    if (count < list.size())
        list.resize(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        std::shared_ptr<T> city = LoadExactPointer<T>(archive, table, make);
        if (!city)
            throw cereal::Exception(std::string("empty entry in the ") + what);
        if (i < list.size())
            list[static_cast<size_t>(i)] = std::move(city);
        else
            list.push_back(std::move(city));
    }
}

// True when the time-zone database knows the zone; an unknown zone is logged
// once per name.
bool IsKnownZone(const std::string& zoneName)
{
    static std::mutex mutex;
    static std::set<std::string> known;
    static std::set<std::string> unknown;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (known.count(zoneName) != 0)
            return true;
        if (unknown.count(zoneName) != 0)
            return false;
    }
    bool found = true;
    std::string reason;
    try
    {
        (void)DateTime::NowInZone(zoneName);
    }
    catch (const std::exception& exception)
    {
        found = false;
        reason = exception.what();
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (found)
        known.insert(zoneName);
    else if (unknown.insert(zoneName).second)
        LogLine("ConfigData: time zone '%s' is not usable (%s), using the system's own zone", zoneName.c_str(),
                reason.c_str());
    return found;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and assignment

ConfigData::ConfigData()
    : m_currentRadar(std::make_shared<RadarData>(true)),
      m_localRadar(std::make_shared<RadarData>(false))
{
    std::memset(m_extendedForecastTitle, 0, sizeof(m_extendedForecastTitle));
    ResetTravelCities();
    for (size_t i = 0; i < ObservationCityCount; ++i)
        m_obsCities[i] = &m_obsCityStore[i];
    WireRadar();
}

void ConfigData::WireRadar()
{
    for (RadarData* radar : {m_currentRadar.get(), m_localRadar.get()})
    {
        if (radar == nullptr)
            continue;
        radar->m_loc = &m_home.m_longLat;
        radar->m_offset = &m_radarMapOffset;
    }
}

ConfigData& ConfigData::operator=(const ConfigData& other)
{
    if (this == &other)
        return *this;
    m_reservedText = other.m_reservedText;
    m_loadError = other.m_loadError;
    m_reservedFlag = other.m_reservedFlag;
    // The radar data sets stay: they hold the frames that are shown.
    m_home = other.m_home;
    m_ccPrimary = other.m_ccPrimary;
    m_ccBackup = other.m_ccBackup;

    m_regionalCities.clear();
    for (const auto& source : other.m_regionalCities)
    {
        if (!source)
        {
            m_regionalCities.push_back(nullptr);
            continue;
        }
        auto city = std::make_shared<CityRegional>();
        *city = *source;
        m_regionalCities.push_back(std::move(city));
    }
    m_travelCities.clear();
    for (const auto& source : other.m_travelCities)
    {
        if (!source)
        {
            m_travelCities.push_back(nullptr);
            continue;
        }
        auto city = std::make_shared<CityWFD>(CityWFD::PointForecast);
        *city = *source;
        m_travelCities.push_back(std::move(city));
    }

    // As a text: the copy ends at the terminator and is zero after it.
    const std::string title(other.m_extendedForecastTitle, strnlen(other.m_extendedForecastTitle, CityNameSize));
    CopyStringToBuffer(title, m_extendedForecastTitle, sizeof(m_extendedForecastTitle));
    m_regionalMapOffset = other.m_regionalMapOffset;
    m_radarMapOffset = other.m_radarMapOffset;
    m_timeZone = other.m_timeZone;
    // The remembered bulletins stay as well.

    // City by city in screen order; the pointers stay on this locale's store.
    for (size_t i = 0; i < ObservationCityCount; ++i)
        *m_obsCities[i] = *other.m_obsCities[i];
    return *this;
}

void ConfigData::TakeRead(ConfigData& read)
{
    *this = read;
    // The read regional cities themselves: a copy carries the identifier
    // made from the read city's address, which is freed with the read locale
    // and may be the address of a city added later.
    m_regionalCities = read.m_regionalCities;
    m_currentRadar = read.m_currentRadar;
    m_localRadar = read.m_localRadar;
    WireRadar();
    m_lastScrollBulletin = read.m_lastScrollBulletin;
    m_lastCrawlBulletin = read.m_lastCrawlBulletin;
}

// ---------------------------------------------------------------------------
// Time zone

std::string ConfigData::GetTimeZoneName() const
{
    if (m_timeZone.empty())
        return std::string();
    return ZonePrefix + m_timeZone;
}

std::string ConfigData::GetUsableTimeZoneName() const
{
    const std::string name = GetTimeZoneName();
    if (name.empty() || !IsKnownZone(name))
        return std::string();
    return name;
}

DateTime::TimePoint ConfigData::GetLocalNow() const
{
    return DateTime::NowInZone(GetUsableTimeZoneName()).timePoint;
}

// ---------------------------------------------------------------------------
// Lists

void ConfigData::SortRegionalCities()
{
    std::sort(m_regionalCities.begin(), m_regionalCities.end(),
              [](const std::shared_ptr<CityRegional>& a, const std::shared_ptr<CityRegional>& b) {
                  if (!a || !b)
                      return a && !b;
                  return std::strncmp(a->m_name, b->m_name, CityNameSize) < 0;
              });
}

void ConfigData::ResetTravelCities()
{
    m_travelCities.clear();
    m_travelCities.reserve(TravelCityCount);
    for (const TravelCityDefault& city : DefaultTravelCities)
        m_travelCities.push_back(
            std::make_shared<CityWFD>(city.name, glm::vec2(city.longitude, city.latitude)));
}

// ---------------------------------------------------------------------------
// Fingerprint and completeness

void ConfigData::Hash(uint8_t* out) const
{
    std::vector<std::array<uint8_t, HMACDigestSize>> digests;
    digests.reserve(4 + ObservationCityCount + m_regionalCities.size() + m_travelCities.size());

    digests.emplace_back();
    const int32_t regionalOffset[2] = {m_regionalMapOffset.x, m_regionalMapOffset.y};
    const int32_t radarOffset[2] = {m_radarMapOffset.x, m_radarMapOffset.y};
    fingerprint::OfPieces({{m_reservedText.data(), m_reservedText.size()},
                           {m_extendedForecastTitle, sizeof(m_extendedForecastTitle)},
                           {m_timeZone.data(), m_timeZone.size()},
                           {regionalOffset, sizeof(regionalOffset)},
                           {radarOffset, sizeof(radarOffset)}},
                          digests.back().data());

    const auto addCity = [&digests](const City& city) {
        digests.emplace_back();
        city.Hash(digests.back().data());
    };
    addCity(m_home);
    addCity(m_ccPrimary);
    addCity(m_ccBackup);
    for (const CityASOS* city : m_obsCities)
        addCity(*city);
    // Empty entries never come from a file or the configuration interface;
    // they add nothing.
    for (const auto& city : m_regionalCities)
        if (city)
            addCity(*city);
    for (const auto& city : m_travelCities)
        if (city)
            addCity(*city);

    std::vector<const uint8_t*> pointers;
    pointers.reserve(digests.size());
    for (const auto& digest : digests)
        pointers.push_back(digest.data());
    fingerprint::OfDigests(pointers, out);
}

bool ConfigData::IsComplete() const
{
    if (!m_home.IsValid() || !m_ccPrimary.IsValid() || !m_ccBackup.IsValid())
        return false;
    for (const CityASOS* city : m_obsCities)
        if (!city->IsValid())
            return false;
    for (const auto& city : m_regionalCities)
        if (!city || !city->IsValid())
            return false;
    if (m_travelCities.size() != TravelCityCount)
        return false;
    for (const auto& city : m_travelCities)
        if (!city || !city->IsValid())
            return false;
    return true;
}

void ConfigData::CollectIncomplete(MissingFieldSet& incomplete) const
{
    incomplete.clear();

    if (!m_home.IsValid())
        incomplete.insert(&m_home);
    m_home.CollectMissing(incomplete);

    // The current-conditions cities are edited inside the home section.
    for (const CityCC* city : {&m_ccPrimary, &m_ccBackup})
    {
        if (!city->IsValid())
        {
            incomplete.insert(&m_home);
            incomplete.insert(city);
        }
        city->CollectMissing(incomplete);
    }

    for (const CityASOS* city : m_obsCities)
    {
        if (!city->IsValid())
        {
            incomplete.insert(&m_home);
            incomplete.insert(&m_obsCities);
            incomplete.insert(city);
        }
        city->CollectMissing(incomplete);
    }

    size_t before = incomplete.size();
    for (const auto& city : m_regionalCities)
    {
        if (!city)
            continue;
        if (!city->IsValid())
            incomplete.insert(city.get());
        city->CollectMissing(incomplete);
    }
    if (incomplete.size() != before || m_regionalCities.empty())
        incomplete.insert(&m_regionalCities);

    before = incomplete.size();
    for (const auto& city : m_travelCities)
    {
        if (!city)
            continue;
        if (!city->IsValid())
            incomplete.insert(city.get());
        city->CollectMissing(incomplete);
    }
    if (incomplete.size() != before || m_travelCities.size() != TravelCityCount)
        incomplete.insert(&m_travelCities);
}

// ---------------------------------------------------------------------------
// Saved form

void ConfigData::save(OutArchive& archive, std::uint32_t /*version*/) const
{
    Save(archive);
}

void ConfigData::load(InArchive& archive, std::uint32_t version)
{
    Load(archive, version);
}

void ConfigData::Save(OutArchive& archive) const
{
    archive(m_reservedText);
    archive(m_reservedFlag);
    SaveExactPointer(archive, m_currentRadar);
    SaveExactPointer(archive, m_localRadar);
    archive(m_home);
    archive(m_ccPrimary);
    archive(m_ccBackup);
    for (const CityASOS* city : m_obsCities)
        archive(*city);
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(m_regionalCities.size())));
    for (const auto& city : m_regionalCities)
        SaveExactPointer(archive, city);
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(m_travelCities.size())));
    for (const auto& city : m_travelCities)
        SaveExactPointer(archive, city);
    fixed_array::Save(archive, m_extendedForecastTitle);
    archive(m_regionalMapOffset);
    archive(m_radarMapOffset);
    SavePointer(archive, m_lastScrollBulletin);
    SavePointer(archive, m_lastCrawlBulletin);
    archive(m_timeZone);
}

void ConfigData::Load(InArchive& archive, std::uint32_t version)
{
    // A version this program does not know holds a form it cannot read:
    // refuse it before touching anything, so the caller keeps the file.
    if (version < OldestVersion || version > CurrentVersion)
        throw cereal::Exception("unknown ConfigData class version " + std::to_string(version));

    PointerTable table;

    m_lastScrollBulletin.reset();
    m_lastCrawlBulletin.reset();
    m_timeZone.clear();

    archive_reading::LoadText(archive, m_reservedText);
    archive(m_reservedFlag);

    // Each radar data set read replaces the one held and is pointed at this
    // locale's home position and radar map offset.
    const auto makeRadar = [] { return std::make_shared<RadarData>(); };
    for (std::shared_ptr<RadarData>* radar : {&m_currentRadar, &m_localRadar})
    {
        std::shared_ptr<RadarData> read = LoadExactPointer<RadarData>(archive, table, makeRadar);
        if (!read)
            throw cereal::Exception("empty radar data set");
        *radar = std::move(read);
        WireRadar();
    }

    archive(m_home);
    archive(m_ccPrimary);
    archive(m_ccBackup);

    for (size_t i = 0; i < ObservationCityCount; ++i)
        archive(m_obsCityStore[i]);
    for (size_t i = 0; i < ObservationCityCount; ++i)
        m_obsCities[i] = &m_obsCityStore[i];

    LoadCityList(archive, table, m_regionalCities, [] { return std::make_shared<CityRegional>(); },
                 "regional city list");
    LoadCityList(archive, table, m_travelCities,
                 [] { return std::make_shared<CityWFD>(CityWFD::PointForecast); }, "travel city list");

    fixed_array::LoadText(archive, m_extendedForecastTitle);
    archive(m_regionalMapOffset);
    archive(m_radarMapOffset);
    if (version < 2)
        return;

    const auto makeBulletin = [] { return std::make_shared<NWSBulletinData>(); };
    m_lastScrollBulletin = LoadPointer<NWSBulletinData>(archive, table, makeBulletin);
    m_lastCrawlBulletin = LoadPointer<NWSBulletinData>(archive, table, makeBulletin);
    if (version < 3)
        return;

    archive_reading::LoadText(archive, m_timeZone);
}
