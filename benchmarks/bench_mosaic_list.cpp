// Reading the radar server's list of mosaics on the download thread: a
// hostile list of 40,000 distinct stamps (about 1.1 MB, inside the list's
// byte limit) must not hold the thread up. Target: well under 0.1 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "feeds/RadarData.h"
#include "foundation/DateTime.h"

namespace
{

std::string LongList(int count)
{
    const auto first = DateTime(2017, 4, 12, 0, 0, 0).timePoint;
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        const DateTime at(first + std::chrono::minutes(i));
        char line[48];
        std::snprintf(line, sizeof line, "Conus_%04d%02d%02d_%02d%02d_N0Ronly.gif\n", at.year, at.month, at.day,
                      at.hour, at.minute);
        text += line;
    }
    return text;
}

void BM_ParseLongMosaicList(benchmark::State& state)
{
    const std::string text = LongList(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RadarData::ParseMosaicList(text).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseLongMosaicList)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
