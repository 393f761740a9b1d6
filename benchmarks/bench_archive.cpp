// Start-up cost of the asset archive: opening Data.000 verifies its digest in
// one pass over the whole file (about 89 MB) and reads the index of 662
// records. Target: under 0.15 s.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/DataManager.h"

namespace
{

const std::string RuntimeDir = ZEPHRA_RUNTIME_DIR "/";

void BM_OpenAndVerifyArchive(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::string error = DataManager::Open(RuntimeDir);
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        DataManager::Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(DataManager::IndexOffset));
}
BENCHMARK(BM_OpenAndVerifyArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Deciphering one entry that nobody holds (the cache is empty again after
// each request).
void BM_DecipherEntry(benchmark::State& state)
{
    if (const std::string error = DataManager::Open(RuntimeDir); !error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(DataManager::GetData("DB/northamerica")->size());
    DataManager::Close();
}
BENCHMARK(BM_DecipherEntry)->Unit(benchmark::kMicrosecond);

} // namespace
