#include "CodecLibraries.h"

#include <memory>
#include <mutex>

#include <dlfcn.h>

#include "../EngineLog.h"

namespace Quorin::Audio
{

namespace
{

enum LibraryIndex
{
    Format,
    Codec,
    Util,
    Resample,
    Synth,
    LibraryCount
};

// The exact sonames that the build was made against (read from the
// libraries at configure time), so that no other version is picked up.
const char* const Sonames[LibraryCount] = {
    ZEPHRA_SONAME_AVFORMAT, ZEPHRA_SONAME_AVCODEC, ZEPHRA_SONAME_AVUTIL,
    ZEPHRA_SONAME_SWRESAMPLE, ZEPHRA_SONAME_FLUIDSYNTH,
};

std::mutex g_mutex;
std::string g_replacements[LibraryCount];
// Tables are never freed and libraries never closed: a decoder keeps the
// table it was opened with for as long as it lives.
const FFmpegFunctions* g_ffmpeg = nullptr;
bool g_ffmpegTried = false;
const FluidSynthFunctions* g_fluidSynth = nullptr;
bool g_fluidSynthTried = false;

// Opens the libraries of the given indices; false (and the reason logged)
// when one of them cannot be loaded.
bool OpenLibraries(std::initializer_list<LibraryIndex> indices, void* (&handles)[LibraryCount])
{
    for (LibraryIndex index : indices)
    {
        const std::string name = g_replacements[index].empty() ? Sonames[index] : g_replacements[index];
        // Local: the symbols are reached through the tables only, and stay
        // out of the way of everything else in the process.
        handles[index] = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handles[index] == nullptr)
        {
            const char* reason = dlerror();
            EngineLog("Sound: cannot load %s (%s); files that need it cannot be played.", name.c_str(),
                      reason != nullptr ? reason : "unknown reason");
            return false;
        }
    }
    return true;
}

template <typename Table>
bool Resolve(void* handle, const char* name, Table& slot)
{
    slot = reinterpret_cast<Table>(dlsym(handle, name));
    if (slot == nullptr)
        EngineLog("Sound: the loaded library has no function %s; files that need it cannot be played.", name);
    return slot != nullptr;
}

#define ZEPHRA_RESOLVE_CODEC_FUNCTION(library, name) \
    if (!Resolve(handles[library], #name, table->name)) \
        return nullptr;

const FFmpegFunctions* LoadFFmpeg()
{
    void* handles[LibraryCount] = {};
    if (!OpenLibraries({Util, Resample, Codec, Format}, handles))
        return nullptr;
    auto table = std::make_unique<FFmpegFunctions>();
    ZEPHRA_FFMPEG_FUNCTIONS(ZEPHRA_RESOLVE_CODEC_FUNCTION)
    return table.release();
}

const FluidSynthFunctions* LoadFluidSynth()
{
    void* handles[LibraryCount] = {};
    if (!OpenLibraries({Synth}, handles))
        return nullptr;
    auto table = std::make_unique<FluidSynthFunctions>();
    ZEPHRA_FLUIDSYNTH_FUNCTIONS(ZEPHRA_RESOLVE_CODEC_FUNCTION)
    return table.release();
}

#undef ZEPHRA_RESOLVE_CODEC_FUNCTION

// The table that load gives, loaded at the first call only (a failure too
// is not tried again).
template <typename Table>
const Table* LoadOnce(bool& tried, const Table*& table, const Table* (*load)())
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!tried)
    {
        tried = true;
        table = load();
    }
    return table;
}

} // namespace

const FFmpegFunctions* FFmpeg()
{
    return LoadOnce(g_ffmpegTried, g_ffmpeg, &LoadFFmpeg);
}

const FluidSynthFunctions* FluidSynth()
{
    return LoadOnce(g_fluidSynthTried, g_fluidSynth, &LoadFluidSynth);
}

std::vector<std::string> CodecLibrarySonames()
{
    return std::vector<std::string>(std::begin(Sonames), std::end(Sonames));
}

void ReplaceCodecLibraryForTesting(const std::string& soname, const std::string& replacement)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int index = 0; index < LibraryCount; ++index)
    {
        if (soname == Sonames[index])
            g_replacements[index] = replacement;
    }
    g_ffmpegTried = false;
    g_ffmpeg = nullptr;
    g_fluidSynthTried = false;
    g_fluidSynth = nullptr;
}

} // namespace Quorin::Audio
