// Moon phases with their times, read once at start-up from the asset archive
// entry "DB/moon" into one process-wide list that the almanac screen reads.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include "foundation/DateTime.h"

// One phase: 0 New, 1 First quarter, 2 Full, 3 Last quarter, and its time (UTC).
struct MoonPhase
{
    uint8_t phase = 0;
    std::chrono::system_clock::time_point time{};

    bool operator==(const MoonPhase&) const = default;

    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(phase);
        SaveTimePoint(archive, time);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(phase);
        LoadTimePoint(archive, time);
    }
};

// The phases in increasing time; empty when constructed.
class MoonData
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // How many phases the almanac shows.
    static constexpr size_t PhasesShown = 4;

    MoonData() = default;
    explicit MoonData(std::vector<MoonPhase> phases) : m_phases(std::move(phases)) {}

    // The process-wide list: the application fills it once at start-up from
    // "DB/moon" (before its worker threads start) and the almanac reads it.
    static MoonData& Global();

    const std::vector<MoonPhase>& GetPhases() const { return m_phases; }

    // Up to four consecutive phases from the first one strictly later than now
    // (the system clock's now, or the given instant); fewer when the list ends.
    std::vector<MoonPhase> GetNextPhases() const;
    std::vector<MoonPhase> GetNextPhases(TimePoint now) const;

    // True when fewer than four phases lie after now.
    bool NeedsUpdate() const;
    bool NeedsUpdate(TimePoint now) const;

    // "New", "First", "Full" or "Last"; throws std::out_of_range above 3.
    static const std::string& GetPhaseName(const MoonPhase& phase);

    // The phase's date in the named zone (the local zone when the name is
    // empty): the first three letters of the month name, a space and the day,
    // for example "Mar 4".
    static std::string GetDateLabel(const MoonPhase& phase, const std::string& zoneName);

    // Stored form: the list as a count and the phases in order, each phase its
    // byte and its time point.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(m_phases);
    }

    // The list grows only as phases actually arrive: the library's own
    // reader would make room for the stored count first, so one damaged count
    // asked for terabytes before the missing bytes were noticed.
    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        cereal::size_type count = 0;
        archive(cereal::make_size_tag(count));
        m_phases.clear();
        m_phases.reserve(static_cast<size_t>(std::min<cereal::size_type>(count, 64)));
        for (cereal::size_type i = 0; i < count; ++i)
        {
            m_phases.emplace_back();
            archive(m_phases.back());
        }
    }

private:
    std::vector<MoonPhase> m_phases;
};

CEREAL_CLASS_VERSION(MoonPhase, 0);
CEREAL_CLASS_VERSION(MoonData, 0);

// Reads a MoonData from the bytes of a portable binary archive (the "DB/moon"
// entry). Throws cereal::Exception when the bytes end early.
void LoadMoonData(const uint8_t* bytes, size_t size, MoonData& out);

// Writes a MoonData as a portable binary archive, the form that LoadMoonData reads.
std::vector<uint8_t> SaveMoonData(const MoonData& data);
