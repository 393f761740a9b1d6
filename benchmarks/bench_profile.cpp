// The profile file with the 24 built-in flavors (about 300 segments) and the
// five default seasons: saving it (archive, digest, write and sync) and
// loading it (read, digest check, archive, a new segment object for every
// stored one). Target: each at most 20 ms. Argument 0 is the profile of a
// first run (empty playlists); argument 1 gives every season a playlist
// entry for every flavor, each with a song of its own (4 KB of path each,
// most of the file's bytes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/ProfileFile.h"
#include "presentation/BuiltInFlavors.h"
#include "presentation/Flavor.h"

namespace
{

std::string ProfilePath()
{
    return (std::filesystem::temp_directory_path() / ("zephra_bench_profile_" + std::to_string(getpid()) + ".dat"))
        .string();
}

void FillProfile(ProfileData& profile, bool fullPlaylists)
{
    profile.m_flavors = GetBuiltInFlavors();
    profile.CreateDefaultSeasons();
    if (!fullPlaylists)
        return;
    for (const auto& season : profile.m_seasons)
        for (const auto& flavor : profile.m_flavors)
        {
            Season::PlaylistEntry entry;
            entry.flavor = flavor;
            entry.song = std::make_shared<Song>("/music/" + std::string(flavor->m_name) + ".ogg");
            season->m_playlist.push_back(entry);
        }
}

void BM_SaveProfile(benchmark::State& state)
{
    ProfileData profile;
    FillProfile(profile, state.range(0) != 0);
    const std::string path = ProfilePath();
    for (auto _ : state)
    {
        const OpResult saved = WriteProfileFile(path, profile);
        if (!saved.success)
        {
            state.SkipWithError(saved.errorText.c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadProfile(benchmark::State& state)
{
    const std::string path = ProfilePath();
    {
        ProfileData profile;
        FillProfile(profile, state.range(0) != 0);
        if (!WriteProfileFile(path, profile).success)
        {
            state.SkipWithError("could not write the profile");
            return;
        }
    }
    for (auto _ : state)
    {
        ProfileData loaded;
        const OpResult read = ReadProfileFile(path, loaded);
        if (!read.success)
        {
            state.SkipWithError(read.errorText.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded.m_flavors.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
