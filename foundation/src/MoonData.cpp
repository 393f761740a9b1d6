/*
 * Holds one process-wide list of moon phases sorted by time. It returns the next few phases, says
 * whether too few remain, and gives a phase's name and date label. It loads and saves the list
 * with cereal's portable binary archive. GetNextPhases feeds NeedsUpdate, and both use the current
 * system time unless they are given one.
 */
#include "foundation/MoonData.h"

#include <algorithm>
#include <array>
#include <istream>
#include <sstream>
#include <stdexcept>

#include <cereal/archives/portable_binary.hpp>

#include "foundation/Text.h"

MoonData& MoonData::Global()
{
    static MoonData data;
    return data;
}

std::vector<MoonPhase> MoonData::GetNextPhases() const
{
    return GetNextPhases(std::chrono::system_clock::now());
}

std::vector<MoonPhase> MoonData::GetNextPhases(TimePoint now) const
{
    // The list is kept in increasing time: the first future phase is found by
    // binary search.
    const auto first = std::upper_bound(
        m_phases.begin(), m_phases.end(), now,
        [](const TimePoint& t, const MoonPhase& phase) { return t < phase.time; });
    const size_t available = static_cast<size_t>(m_phases.end() - first);
    // At most PhasesShown phases are taken, and fewer when the list runs out: three phases left
    // after now give three.
    const auto last = first + static_cast<std::ptrdiff_t>(std::min(available, PhasesShown));
    return std::vector<MoonPhase>(first, last);
}

bool MoonData::NeedsUpdate() const
{
    return NeedsUpdate(std::chrono::system_clock::now());
}

bool MoonData::NeedsUpdate(TimePoint now) const
{
    // True once fewer than PhasesShown future phases remain, which includes an empty list.
    return GetNextPhases(now).size() < PhasesShown;
}

const std::string& MoonData::GetPhaseName(const MoonPhase& phase)
{
    static const std::array<std::string, 4> names = {"New", "First", "Full", "Last"};
    // An index outside the four names throws rather than reading past the array.
    if (phase.phase >= names.size())
        throw std::out_of_range("MoonData::GetPhaseName: phase " + std::to_string(phase.phase) +
                                " is out of range");
    return names[phase.phase];
}

std::string MoonData::GetDateLabel(const MoonPhase& phase, const std::string& zoneName)
{
    const DateTime local = DateTime(phase.time).ToZone(zoneName);
    // The zone's month name cut to three letters, then the day: "Mar 7".
    return local.GetMonthName().substr(0, 3) + " " + std::to_string(static_cast<unsigned>(local.day));
}

void LoadMoonData(const uint8_t* bytes, size_t size, MoonData& out)
{
    // The archive reads the caller's bytes in place through membuf, without copying them first.
    membuf buffer(bytes, bytes + size);
    std::istream stream(&buffer);
    cereal::PortableBinaryInputArchive archive(stream);
    archive(out);
}

std::vector<uint8_t> SaveMoonData(const MoonData& data)
{
    std::ostringstream stream(std::ios::out | std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        archive(data);
    }
    const std::string text = stream.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}
