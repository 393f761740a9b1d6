#include "CodecLibraries.h"

#include <memory>
#include <vector>

#include "../EngineLog.h"
#include "foundation/LateLibraries.h"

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
    Sampled,
    Module,
    Device,
    LibraryCount
};

// The exact sonames that the build was made against (read from the
// libraries at configure time), so that no other version is picked up.
const char* const Sonames[LibraryCount] = {
    ZEPHRA_SONAME_AVFORMAT, ZEPHRA_SONAME_AVCODEC, ZEPHRA_SONAME_AVUTIL,
    ZEPHRA_SONAME_SWRESAMPLE, ZEPHRA_SONAME_FLUIDSYNTH,
    ZEPHRA_SONAME_SNDFILE,   ZEPHRA_SONAME_OPENMPT,  ZEPHRA_SONAME_SDL2,
};

// Opens the libraries of the given indices; false with the reason when one
// of them cannot be loaded.
bool OpenLibraries(std::initializer_list<LibraryIndex> indices, void* (&handles)[LibraryCount], std::string& reason)
{
    for (LibraryIndex index : indices)
    {
        handles[index] = late_library::Open(Sonames[index], reason);
        if (handles[index] == nullptr)
            return false;
    }
    return true;
}

#define ZEPHRA_RESOLVE_CODEC_FUNCTION(library, name) \
    if (!late_library::Resolve(handles[library], #name, table->name, reason)) \
        return nullptr;

// A loader of one table: opens its libraries (the indices after the table's
// list of functions), then resolves its functions; null with the reason.
#define ZEPHRA_DEFINE_TABLE_LOADER(loader, Table, FUNCTIONS, ...)  \
    const Table* loader(std::string& reason)                         \
    {                                                                \
        void* handles[LibraryCount] = {};                            \
        if (!OpenLibraries({__VA_ARGS__}, handles, reason))          \
            return nullptr;                                          \
        auto table = std::make_unique<Table>();                      \
        FUNCTIONS(ZEPHRA_RESOLVE_CODEC_FUNCTION)                     \
        return table.release();                                      \
    }

// A codec that cannot be loaded is logged once per try; its files then fail
// as unsupported ones do.
ZEPHRA_DEFINE_TABLE_LOADER(ResolveSndfile, SndfileFunctions, ZEPHRA_SNDFILE_FUNCTIONS, Sampled)
ZEPHRA_DEFINE_TABLE_LOADER(ResolveOpenMpt, OpenMptFunctions, ZEPHRA_OPENMPT_FUNCTIONS, Module)
ZEPHRA_DEFINE_TABLE_LOADER(ResolveFFmpeg, FFmpegFunctions, ZEPHRA_FFMPEG_FUNCTIONS, Util, Resample, Codec, Format)
ZEPHRA_DEFINE_TABLE_LOADER(ResolveFluidSynth, FluidSynthFunctions, ZEPHRA_FLUIDSYNTH_FUNCTIONS, Synth)

// A codec's loader that logs the reason when the codec cannot be loaded.
template <typename Table, const Table* (*Resolve)(std::string&)>
const Table* LogIfMissing(std::string& reason)
{
    const Table* table = Resolve(reason);
    if (table == nullptr)
        EngineLog("Sound: %s; files that need it cannot be played.", reason.c_str());
    return table;
}

// Without SDL there is no audio device: the reason goes to the caller, which
// runs silent as it does when no device opens.
ZEPHRA_DEFINE_TABLE_LOADER(LoadSDL, SDLFunctions, ZEPHRA_SDL_FUNCTIONS, Device)

#undef ZEPHRA_DEFINE_TABLE_LOADER
#undef ZEPHRA_RESOLVE_CODEC_FUNCTION

late_library::Once<SndfileFunctions> g_sndfile(&LogIfMissing<SndfileFunctions, &ResolveSndfile>);
late_library::Once<OpenMptFunctions> g_openMpt(&LogIfMissing<OpenMptFunctions, &ResolveOpenMpt>);
late_library::Once<FFmpegFunctions> g_ffmpeg(&LogIfMissing<FFmpegFunctions, &ResolveFFmpeg>);
late_library::Once<FluidSynthFunctions> g_fluidSynth(&LogIfMissing<FluidSynthFunctions, &ResolveFluidSynth>);
late_library::Once<SDLFunctions> g_sdl(&LoadSDL);

} // namespace

const SndfileFunctions* Sndfile()
{
    return g_sndfile.Get();
}

const OpenMptFunctions* OpenMpt()
{
    return g_openMpt.Get();
}

const FFmpegFunctions* FFmpeg()
{
    return g_ffmpeg.Get();
}

const FluidSynthFunctions* FluidSynth()
{
    return g_fluidSynth.Get();
}

const SDLFunctions* SDL(std::string& error)
{
    return g_sdl.Get(error);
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
    late_library::ReplaceForTesting(soname, replacement);
    g_sndfile.Forget();
    g_openMpt.Forget();
    g_ffmpeg.Forget();
    g_fluidSynth.Forget();
    g_sdl.Forget();
}

} // namespace Quorin::Audio
