// Start-up cost of the asset archive: opening Data.000 verifies its digest in
// one pass over the whole file (about 89 MB) and reads the index of 662
// records. Target: within 1.05 times the time of a plain SHA-256 over the same
// bytes in memory, measured in the same run (the "x_sha256" counter), so the
// figure holds on any machine; and under 0.15 s. The check reads ahead on a
// second thread, so the figure needs a core to spare: on a machine busy with
// other work it drifts towards the cost of reading and hashing in turn. The
// "cpu_x_sha256" counter shows what the opening costs the whole process (the
// reader's copying too) in the same unit.
//
// The start of a viewer's program meets the file either warm (in the page
// cache, as at a second start) or cold (read from the disk, as after a
// reboot or once other work has pushed it out): BM_OpenAndVerifyArchive
// meets it warm only, and sums its openings. BM_OpenAndVerifyArchiveColdAndWarm
// reports both as medians of each opening's ratio to the SHA-256 pass that
// follows it ("x_sha256_cold_median", "x_sha256_warm_median").
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <cryptopp/sha.h>

#include "foundation/DataManager.h"
#include "foundation/Text.h"

#include "Statistics.h"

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

using bench::Median;

// Drops the file's pages from the page cache, as a reboot would, without
// root's rights: the kernel lets go of clean pages on request, and those
// not yet written back are written first.
void DropFromPageCache(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    fdatasync(file);
    posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
    close(file);
}

// The share of the file's pages in the page cache; negative when it cannot
// be told.
double CachedShare(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1.0;
    struct stat status{};
    double share = -1.0;
    if (fstat(file, &status) == 0 && status.st_size > 0)
    {
        const size_t size = static_cast<size_t>(status.st_size);
        void* mapping = mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0);
        if (mapping != MAP_FAILED)
        {
            const long page = sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> resident((size + static_cast<size_t>(page) - 1) / static_cast<size_t>(page));
            if (mincore(mapping, size, resident.data()) == 0)
                share = static_cast<double>(std::count_if(resident.begin(), resident.end(),
                                                          [](unsigned char flags) { return (flags & 1u) != 0; })) /
                        static_cast<double>(resident.size());
            munmap(mapping, size);
        }
    }
    close(file);
    return share;
}

// Each repetition: the archive dropped from the page cache and opened (cold),
// then opened again (warm), each opening followed by a SHA-256 pass over the
// same bytes in memory; the medians of the openings' ratios to those passes.
// The iteration's time is the cold opening's. "cached_before_cold" is the
// largest share of the file still cached when a cold opening began (0 when
// the drop worked).
void BM_OpenAndVerifyArchiveColdAndWarm(benchmark::State& state)
{
    std::string error;
    const std::vector<uint8_t>& bytes = ArchiveBytes(error);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string path = RuntimeDir + "Data.000";
    std::vector<double> coldRatios;
    std::vector<double> warmRatios;
    std::vector<double> coldMs;
    std::vector<double> warmMs;
    std::vector<double> shaMs;
    double cachedBeforeCold = 0.0;
    for (auto _ : state)
    {
        double cold = 0.0;
        for (const bool warm : {false, true})
        {
            if (!warm)
            {
                DropFromPageCache(path);
                cachedBeforeCold = std::max(cachedBeforeCold, CachedShare(path));
            }
            const auto start = std::chrono::steady_clock::now();
            error = DataManager::Open(RuntimeDir);
            const double seconds = SecondsSince(start);
            if (!error.empty())
            {
                state.SkipWithError(error.c_str());
                return;
            }
            DataManager::Close();
            const double sha = Sha256Seconds(bytes);
            shaMs.push_back(sha * 1000.0);
            (warm ? warmRatios : coldRatios).push_back(seconds / sha);
            (warm ? warmMs : coldMs).push_back(seconds * 1000.0);
            if (!warm)
                cold = seconds;
        }
        state.SetIterationTime(cold);
    }
    state.counters["x_sha256_cold_median"] = Median(coldRatios);
    state.counters["x_sha256_warm_median"] = Median(warmRatios);
    state.counters["cold_ms_median"] = Median(coldMs);
    state.counters["warm_ms_median"] = Median(warmMs);
    state.counters["sha256_ms_median"] = Median(shaMs);
    state.counters["cached_before_cold"] = cachedBeforeCold;
}
BENCHMARK(BM_OpenAndVerifyArchiveColdAndWarm)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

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
