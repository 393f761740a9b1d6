// Start-up cost of the asset archive: opening Data.000 verifies its digest in
// one pass over the whole file (about 89 MB) and reads the index of 662
// records. Target: within 1.05 times the time of a plain SHA-256 over the same
// bytes in memory, measured in the same run (the "x_sha256" counter), so the
// figure holds on any machine; and under 0.15 s. The check reads ahead on a
// second thread, so the figure needs a core to spare: on a machine busy with
// other work it drifts towards the cost of reading and hashing in turn. The
// "cpu_x_sha256" counter shows what the opening costs the whole process (the
// reader's copying too) in the same unit.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include <cryptopp/sha.h>

#include "foundation/DataManager.h"
#include "foundation/Text.h"

namespace
{

const std::string RuntimeDir = ZEPHRA_RUNTIME_DIR "/";

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of every thread of the process so far.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The archive's bytes in memory, read once. Empty, with the reason in
// `error`, when the file cannot be read.
const std::vector<uint8_t>& ArchiveBytes(std::string& error)
{
    static std::vector<uint8_t> bytes;
    static const std::string readError = [] {
        const OpResult read = ReadFile(RuntimeDir + "Data.000", bytes);
        return read.success ? std::string() : read.errorText;
    }();
    error = readError;
    return bytes;
}

// Seconds of one SHA-256 pass over bytes in memory.
double Sha256Seconds(const std::vector<uint8_t>& bytes)
{
    CryptoPP::SHA256 hash;
    CryptoPP::byte digest[CryptoPP::SHA256::DIGESTSIZE];
    const auto start = std::chrono::steady_clock::now();
    hash.CalculateDigest(digest, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(digest);
    return SecondsSince(start);
}

// The machine's SHA-256 speed over the archive's bytes, already in memory:
// the floor for any verification of the file.
void BM_Sha256OfArchiveBytes(benchmark::State& state)
{
    std::string error;
    const std::vector<uint8_t>& bytes = ArchiveBytes(error);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        Sha256Seconds(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Sha256OfArchiveBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each opening is followed, untimed, by a SHA-256 pass over the same bytes
// from memory, and the ratio sums both: the two are compared under the same
// load and clock speed rather than in runs seconds apart, which on a shared
// machine moved the figure by a tenth either way.
void BM_OpenAndVerifyArchive(benchmark::State& state)
{
    std::string error;
    const std::vector<uint8_t>& bytes = ArchiveBytes(error);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    double openSeconds = 0.0;
    double processSeconds = 0.0;
    double sha256Seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const double processStart = ProcessSeconds();
        error = DataManager::Open(RuntimeDir);
        const double seconds = SecondsSince(start);
        processSeconds += ProcessSeconds() - processStart;
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        DataManager::Close();
        state.SetIterationTime(seconds);
        openSeconds += seconds;
        sha256Seconds += Sha256Seconds(bytes);
    }
    if (sha256Seconds > 0.0)
    {
        state.counters["x_sha256"] = openSeconds / sha256Seconds;
        state.counters["cpu_x_sha256"] = processSeconds / sha256Seconds;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(DataManager::IndexOffset));
}
BENCHMARK(BM_OpenAndVerifyArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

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
