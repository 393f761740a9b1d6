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

// A codec that cannot be loaded is logged once per try; its files then fail
// as unsupported ones do.
const SndfileFunctions* ResolveSndfile(std::string& reason)
{
    void* handles[LibraryCount] = {};
    if (!OpenLibraries({Sampled}, handles, reason))
        return nullptr;
    auto table = std::make_unique<SndfileFunctions>();
    ZEPHRA_SNDFILE_FUNCTIONS(ZEPHRA_RESOLVE_CODEC_FUNCTION)
    return table.release();
}

const OpenMptFunctions* ResolveOpenMpt(std::string& reason)
{
    void* handles[LibraryCount] = {};
    if (!OpenLibraries({Module}, handles, reason))
        return nullptr;
    auto table = std::make_unique<OpenMptFunctions>();
    ZEPHRA_OPENMPT_FUNCTIONS(ZEPHRA_RESOLVE_CODEC_FUNCTION)
    return table.release();
}

const FFmpegFunctions* ResolveFFmpeg(std::string& reason)
{
    void* handles[LibraryCount] = {};
    if (!OpenLibraries({Util, Resample, Codec, Format}, handles, reason))
        return nullptr;
    auto table = std::make_unique<FFmpegFunctions>();
    ZEPHRA_FFMPEG_FUNCTIONS(ZEPHRA_RESOLVE_CODEC_FUNCTION)
    return table.release();
}

const FluidSynthFunctions* ResolveFluidSynth(std::string& reason)
{
    void* handles[LibraryCount] = {};
    if (!OpenLibraries({Synth}, handles, reason))
        return nullptr;
    auto table = std::make_unique<FluidSynthFunctions>();
    ZEPHRA_FLUIDSYNTH_FUNCTIONS(ZEPHRA_RESOLVE_CODEC_FUNCTION)
    return table.release();
}

template <typename Table>
const Table* LogIfMissing(const Table* (*resolve)(std::string&), std::string& reason)
{
    const Table* table = resolve(reason);
    if (table == nullptr)
        EngineLog("Sound: %s; files that need it cannot be played.", reason.c_str());
    return table;
}

const SndfileFunctions* LoadSndfile(std::string& reason)
{
    return LogIfMissing(&ResolveSndfile, reason);
}

const OpenMptFunctions* LoadOpenMpt(std::string& reason)
{
    return LogIfMissing(&ResolveOpenMpt, reason);
}

const FFmpegFunctions* LoadFFmpeg(std::string& reason)
{
    return LogIfMissing(&ResolveFFmpeg, reason);
}

const FluidSynthFunctions* LoadFluidSynth(std::string& reason)
{
    return LogIfMissing(&ResolveFluidSynth, reason);
}

// Without SDL there is no audio device: the reason goes to the caller, which
// runs silent as it does when no device opens.
const SDLFunctions* LoadSDL(std::string& reason)
{
    void* handles[LibraryCount] = {};
    if (!OpenLibraries({Device}, handles, reason))
        return nullptr;
    auto table = std::make_unique<SDLFunctions>();
    ZEPHRA_SDL_FUNCTIONS(ZEPHRA_RESOLVE_CODEC_FUNCTION)
    return table.release();
}

#undef ZEPHRA_RESOLVE_CODEC_FUNCTION

late_library::Once<SndfileFunctions> g_sndfile(&LoadSndfile);
late_library::Once<OpenMptFunctions> g_openMpt(&LoadOpenMpt);
late_library::Once<FFmpegFunctions> g_ffmpeg(&LoadFFmpeg);
late_library::Once<FluidSynthFunctions> g_fluidSynth(&LoadFluidSynth);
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
