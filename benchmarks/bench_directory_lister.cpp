// The path dialog's directory lister: listing a folder of 1000 settings files
// with a digest check each (what a user's settings folder can hold), the same
// folder read without checks, and a folder of 20,000 pictures (a camera's
// export). The listing runs off the main thread; this tells how long the
// browser shows its progress and how much memory a listing holds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include "app/DirectoryLister.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"

namespace
{

constexpr int FileCount = 1000;

// A folder of locale-sized settings files, made once for the run.
const std::string& SettingsFolder()
{
    static const std::string folder = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "zephra_bench_lister";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        const std::vector<uint8_t> payload(20000, 0x42);
        std::vector<uint8_t> bytes(HMACDigestSize);
        ComputeHMAC(payload, bytes.data(), FileKinds::Locale);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        for (int i = 0; i < FileCount; ++i)
        {
            std::ofstream out(path / ("locale" + std::to_string(i) + ".zqx"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        return path.string();
    }();
    return folder;
}

void ListFolder(benchmark::State& state, bool saveMode)
{
    LogMuted() = true;
    const std::string& folder = SettingsFolder();
    char browse[DirectoryPathMax] = {};
    for (auto _ : state)
    {
        std::strncpy(browse, folder.c_str(), sizeof browse - 1);
        ThreadTask task;
        DirInfo info;
        ListDirectory(info, browse, FileKinds::Locale, task, {"zqx"}, saveMode);
        benchmark::DoNotOptimize(info.entries.data());
        if (info.entries.size() != FileCount + 2)
            state.SkipWithError("the folder was not listed whole");
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

constexpr int PictureCount = 20000;

const std::string& PictureFolder()
{
    static const std::string folder = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "zephra_bench_pictures";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        for (int i = 0; i < PictureCount; ++i)
            std::ofstream(path / ("IMG_" + std::to_string(100000 + i) + ".png")) << "x";
        return path.string();
    }();
    return folder;
}

// The heap a finished listing holds per entry is reported beside the time.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and mapped large ones
}

void BM_ListPictureFolder(benchmark::State& state)
{
    LogMuted() = true;
    const std::string& folder = PictureFolder();
    char browse[DirectoryPathMax] = {};
    double heldPerEntry = 0.0;
    for (auto _ : state)
    {
        std::strncpy(browse, folder.c_str(), sizeof browse - 1);
        ThreadTask task;
        const size_t before = HeapInUse();
        {
            DirInfo info;
            ListDirectory(info, browse, FileKinds::Png, task, {"png"}, false);
            heldPerEntry = static_cast<double>(HeapInUse() - before) / static_cast<double>(PictureCount);
            benchmark::DoNotOptimize(info.entries.data());
            if (info.entries.size() != PictureCount + 2)
                state.SkipWithError("the folder was not listed whole");
        }
    }
    state.counters["heap_bytes_per_entry"] = heldPerEntry;
    state.SetItemsProcessed(state.iterations() * PictureCount);
}
BENCHMARK(BM_ListPictureFolder)->Unit(benchmark::kMillisecond);

void BM_ListSettingsFolderWithDigests(benchmark::State& state)
{
    ListFolder(state, false);
}
BENCHMARK(BM_ListSettingsFolderWithDigests)->Unit(benchmark::kMillisecond);

void BM_ListSettingsFolderSaveMode(benchmark::State& state)
{
    ListFolder(state, true);
}
BENCHMARK(BM_ListSettingsFolderSaveMode)->Unit(benchmark::kMillisecond);

} // namespace
