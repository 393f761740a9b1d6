// The zone and county shape sets that the application holds: both lists in
// database order, two sorted indices over each, the outcome of each read, and
// the loader's progress and completion flag.
//
// The application's shape-loader thread calls Load once at start-up (and
// again on "Retry", after joining the previous thread and calling Reset); the
// main thread reads only IsDone and GetProgress until IsDone is true, and the
// sets, indices, loaded flags, error texts and lookups only after that. The
// completion flag and the progress are sequentially consistent atomics, so
// the store of the flag publishes everything the loader wrote before it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "foundation/Assets.h"
#include "locations/NWSZone.h"

class ShapeSets
{
public:
    // Returns the bytes of an archive entry; throws when it cannot.
    using EntryReader = std::function<SharedBytes(const std::string& name)>;

    static constexpr const char* ZoneEntry = "DB/zones2";
    static constexpr const char* CountyEntry = "DB/fips2";

    ShapeSets() = default;
    ShapeSets(const ShapeSets&) = delete;
    ShapeSets& operator=(const ShapeSets&) = delete;

    // The loader thread's body: empties everything, reads the county set and
    // then the zone set through the reader (the asset archive when none is
    // given), builds the indices of each set that was read without error,
    // and sets the progress to 100 and the completion flag. An exception of
    // the reader (an entry missing from the archive) passes to the caller
    // with the completion flag still false.
    void Load(const EntryReader& reader = {});
    // Clears the completion flag before a new loader thread starts.
    void Reset();

    bool IsDone() const { return m_done.load(); }
    int32_t GetProgress() const { return m_progress.load(); }

    // The zone and the county whose outline contains the position (x
    // longitude, y latitude), or null; both found for IsInZoneAndCounty.
    const NWSZone* FindZone(const glm::vec2& position) const;
    const NWSZone* FindCounty(const glm::vec2& position) const;
    bool IsInZoneAndCounty(const glm::vec2& position) const;
    // Positions looked up so far, zones and counties together: what the
    // lookups cost, for tests.
    uint64_t GetLookupCount() const { return m_lookups.load(std::memory_order_relaxed); }

    std::vector<NWSZone> m_zones;
    std::vector<NWSZone> m_counties;
    ShapeIndex m_zonesByLongitude;
    ShapeIndex m_zonesByLatitude;
    ShapeIndex m_countiesByLongitude;
    ShapeIndex m_countiesByLatitude;
    bool m_zonesLoaded = false;
    std::string m_zonesError;
    bool m_countiesLoaded = false;
    std::string m_countiesError;

private:
    void SetProgress(int32_t progress) { m_progress.store(progress); }

    std::atomic<bool> m_done{false};
    std::atomic<int32_t> m_progress{0};
    mutable std::atomic<uint64_t> m_lookups{0};
};
