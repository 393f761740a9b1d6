// Reading a typical zone forecast product (about 1 KB, two headlines, eight
// periods, one span): the "Expires:" stamp, upper-casing, the headlines and
// the periods, as the download thread does for every new product. Target:
// under 50 microseconds per product.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "feeds/NowcastData.h"
#include "feeds/ZoneForecastData.h"

namespace
{

std::string ReadFixture(const std::string& name)
{
    std::ifstream file(std::string(ZEPHRA_SOURCE_DIR) + "/tests/feeds/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void BM_ReadZoneForecastProduct(benchmark::State& state)
{
    const std::string product = ReadFixture("zone_maz005.txt");
    const std::string stateCode = "MA";
    const std::string zoneNumber = "005";
    ZoneForecastData zone(&stateCode, &zoneNumber);
    // The patterns are built at first use; that happens once per program.
    if (product.empty() || !zone.ReadProduct(product))
    {
        state.SkipWithError("the zone forecast fixture cannot be read");
        return;
    }
    for (auto _ : state)
    {
        const bool read = zone.ReadProduct(product);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(zone.m_periodTexts.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(product.size()));
}
BENCHMARK(BM_ReadZoneForecastProduct)->Unit(benchmark::kMicrosecond);

// Walking the periods the local forecast screen asks for.
void BM_ZoneForecastPeriods(benchmark::State& state)
{
    const std::string stateCode = "MA";
    const std::string zoneNumber = "005";
    ZoneForecastData zone(&stateCode, &zoneNumber);
    if (!zone.ReadProduct(ReadFixture("zone_maz005.txt")))
    {
        state.SkipWithError("the zone forecast fixture cannot be read");
        return;
    }
    const DateTime today(2024, 1, 1);
    for (auto _ : state)
    {
        for (uint8_t n = 1; n <= 3; ++n)
            benchmark::DoNotOptimize(zone.GetPeriod(n, today));
    }
}
BENCHMARK(BM_ZoneForecastPeriods)->Unit(benchmark::kMicrosecond);

void BM_ReadNowcastProduct(benchmark::State& state)
{
    const std::string product = ReadFixture("nowcast_maz005.txt");
    const std::string stateCode = "MA";
    const std::string zoneNumber = "005";
    NowcastData nowcast(&stateCode, &zoneNumber);
    if (product.empty() || !nowcast.ReadProduct(product))
    {
        state.SkipWithError("the nowcast fixture cannot be read");
        return;
    }
    for (auto _ : state)
    {
        const bool read = nowcast.ReadProduct(product);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(nowcast.m_nowcastText.data());
    }
}
BENCHMARK(BM_ReadNowcastProduct)->Unit(benchmark::kMicrosecond);

} // namespace
