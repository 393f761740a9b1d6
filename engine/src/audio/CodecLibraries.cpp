#include "CodecLibraries.h"

#include <memory>
#include <mutex>
#include <vector>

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
    Device,
    LibraryCount
};

// The exact sonames that the build was made against (read from the
// libraries at configure time), so that no other version is picked up.
const char* const Sonames[LibraryCount] = {
    ZEPHRA_SONAME_AVFORMAT, ZEPHRA_SONAME_AVCODEC, ZEPHRA_SONAME_AVUTIL,
    ZEPHRA_SONAME_SWRESAMPLE, ZEPHRA_SONAME_FLUIDSYNTH, ZEPHRA_SONAME_SDL2,
};

std::mutex g_mutex;
std::string g_replacements[LibraryCount];
// Tables are never freed and libraries never closed: a decoder keeps the
// table it was opened with for as long as it lives.
const FFmpegFunctions* g_ffmpeg = nullptr;
bool g_ffmpegTried = false;
const FluidSynthFunctions* g_fluidSynth = nullptr;
bool g_fluidSynthTried = false;
const SDLFunctions* g_sdl = nullptr;
bool g_sdlTried = false;
std::string g_sdlError; // why g_sdl is null

// Opens the libraries of the given indices; false (and the reason logged, or
// kept in reason when one is given) when one of them cannot be loaded.
bool OpenLibraries(std::initializer_list<LibraryIndex> indices, void* (&handles)[LibraryCount],
                   std::string* reason = nullptr)
{
    for (LibraryIndex index : indices)
    {
        const std::string name = g_replacements[index].empty() ? Sonames[index] : g_replacements[index];
        // Local: the symbols are reached through the tables only, and stay
        // out of the way of everything else in the process.
        handles[index] = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handles[index] == nullptr)
        {
            const char* why = dlerror();
            if (reason != nullptr)
                *reason = "cannot load " + name + ": " + (why != nullptr ? why : "unknown reason");
            else
                EngineLog("Sound: cannot load %s (%s); files that need it cannot be played.", name.c_str(),
                          why != nullptr ? why : "unknown reason");
            return false;
        }
    }
    return true;
}

template <typename Table>
bool Resolve(void* handle, const char* name, Table& slot, std::string* reason = nullptr)
{
    slot = reinterpret_cast<Table>(dlsym(handle, name));
    if (slot == nullptr && reason != nullptr)
        *reason = std::string("the loaded library has no function ") + name;
    else if (slot == nullptr)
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

// Without SDL there is no audio device: the reason goes to the caller, which
// runs silent as it does when no device opens.
#define ZEPHRA_RESOLVE_DEVICE_FUNCTION(library, name) \
    if (!Resolve(handles[library], #name, table->name, &g_sdlError)) \
        return nullptr;

const SDLFunctions* LoadSDL()
{
    void* handles[LibraryCount] = {};
    if (!OpenLibraries({Device}, handles, &g_sdlError))
        return nullptr;
    auto table = std::make_unique<SDLFunctions>();
    ZEPHRA_SDL_FUNCTIONS(ZEPHRA_RESOLVE_DEVICE_FUNCTION)
    return table.release();
}

#undef ZEPHRA_RESOLVE_DEVICE_FUNCTION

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

const SDLFunctions* SDL(std::string& error)
{
    const SDLFunctions* table = LoadOnce(g_sdlTried, g_sdl, &LoadSDL);
    if (table == nullptr)
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        error = g_sdlError;
    }
    return table;
}

std::vector<std::string> CodecLibrarySonames()
{
    return std::vector<std::string>(std::begin(Sonames), std::begin(Sonames) + Device);
}

std::string SoundDeviceLibrarySoname()
{
    return Sonames[Device];
}

void ReplaceCodecLibraryForTesting(const std::string& soname, const std::string& replacement)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int index = 0; index < LibraryCount; ++index)
    {
        if (soname == Sonames[index])
            g_replacements[index] = replacement;
    }
    // The tables loaded so far stay held to the end (never destroyed, so
    // they are not taken for leaks either): a decoder made before may still
    // call through them.
    static auto* retired = new std::vector<const void*>;
    for (const void* table : {static_cast<const void*>(g_ffmpeg), static_cast<const void*>(g_fluidSynth),
                              static_cast<const void*>(g_sdl)})
    {
        if (table != nullptr)
            retired->push_back(table);
    }
    g_ffmpegTried = false;
    g_ffmpeg = nullptr;
    g_fluidSynthTried = false;
    g_fluidSynth = nullptr;
    g_sdlTried = false;
    g_sdl = nullptr;
    g_sdlError.clear();
}

} // namespace Quorin::Audio
