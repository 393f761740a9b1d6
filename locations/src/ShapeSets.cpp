/*
 * Loads the county and zone shape sets, from a caller's reader or from the DataManager, and builds
 * for each set two pointer lists sorted by longitude and by latitude, which the lookups search.
 * Load clears everything, records for each set whether it loaded and its error text, reports
 * progress from 0 to 100 and sets the done flag last. FindZone and FindCounty count each lookup.
 */
#include "locations/ShapeSets.h"

#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"

namespace {

OpResult ReadSet(const ShapeSets::EntryReader& reader, const std::string& entry, std::vector<NWSZone>& shapes)
{
    // Missing data throws, while data that is present but fails to load comes back as a failed
    // result instead.
    const SharedBytes bytes = reader ? reader(entry) : DataManager::GetData(entry);
    if (!bytes)
        throw ZephraException("No data for " + entry);
    return LoadShapeArchive(*bytes, shapes);
}

} // namespace

void ShapeSets::Reset()
{
    // Only clears the done flag; the loaded sets and their indices stay.
    m_done.store(false);
}

void ShapeSets::Load(const EntryReader& reader)
{
    m_done.store(false);
    m_zones.clear();
    m_counties.clear();
    m_zonesByLongitude.clear();
    m_zonesByLatitude.clear();
    m_countiesByLongitude.clear();
    m_countiesByLatitude.clear();
    m_zonesLoaded = false;
    m_zonesError.clear();
    m_countiesLoaded = false;
    m_countiesError.clear();
    SetProgress(0);

    const OpResult counties = ReadSet(reader, CountyEntry, m_counties);
    m_countiesLoaded = counties.success;
    m_countiesError = counties.errorText;
    SetProgress(12);

    const OpResult zones = ReadSet(reader, ZoneEntry, m_zones);
    m_zonesLoaded = zones.success;
    m_zonesError = zones.errorText;
    SetProgress(25);
    double base = 25.0;

    if (m_zonesLoaded)
    {
        // These pointers address elements of m_zones, which is fully filled before this point, so
        // it must not grow while they are in use.
        for (const NWSZone& zone : m_zones)
        {
            m_zonesByLongitude.push_back(&zone);
            m_zonesByLatitude.push_back(&zone);
        }
        SortByLongitude(m_zonesByLongitude);
        SetProgress(37);
        SortByLatitude(m_zonesByLatitude);
        SetProgress(50);
        // Example progress: if the zones fail, base stays 25 and the counties report 37, 50 and
        // 62; if the zones load, the counties report 62, 75 and 87.
        base = 50.0;
    }

    if (m_countiesLoaded)
    {
        for (const NWSZone& county : m_counties)
        {
            m_countiesByLongitude.push_back(&county);
            m_countiesByLatitude.push_back(&county);
        }
        SetProgress(static_cast<int32_t>(base + 12.5));
        SortByLongitude(m_countiesByLongitude);
        SetProgress(static_cast<int32_t>(base + 25.0));
        SortByLatitude(m_countiesByLatitude);
        SetProgress(static_cast<int32_t>(base + 37.5));
    }

    SetProgress(100);
    m_done.store(true);
}

const NWSZone* ShapeSets::FindZone(const glm::vec2& position) const
{
    // A relaxed atomic increment lets const lookups on several threads count without ordering any
    // other memory.
    m_lookups.fetch_add(1, std::memory_order_relaxed);
    return FindShapeContaining(m_zonesByLongitude, m_zonesByLatitude, position);
}

const NWSZone* ShapeSets::FindCounty(const glm::vec2& position) const
{
    m_lookups.fetch_add(1, std::memory_order_relaxed);
    return FindShapeContaining(m_countiesByLongitude, m_countiesByLatitude, position);
}

bool ShapeSets::IsInZoneAndCounty(const glm::vec2& position) const
{
    // The county is searched only when a zone contains the position.
    return FindZone(position) != nullptr && FindCounty(position) != nullptr;
}
