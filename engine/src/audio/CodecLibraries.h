// Sound-layer internal: the functions of libsndfile, libopenmpt, FFmpeg and
// FluidSynth that the decoders call, and those of SDL that the device output
// calls, resolved from the libraries loaded on first use
// (engine/audio/CodecLibraries.h). The sound layer calls these tables only; a
// direct call would make the program map the libraries before main again,
// and fails to link.
#pragma once

#include <mutex>

#include <SDL2/SDL.h>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

extern "C" {
#include <fluidsynth.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include "engine/audio/CodecLibraries.h"

namespace Quorin::Audio
{

// Each function with the library it lives in.
#define ZEPHRA_SNDFILE_FUNCTIONS(X)          \
    X(Sampled, sf_open)                      \
    X(Sampled, sf_open_virtual)              \
    X(Sampled, sf_open_fd)                   \
    X(Sampled, sf_readf_float)               \
    X(Sampled, sf_seek)                      \
    X(Sampled, sf_close)                     \
    X(Sampled, sf_error)

// The silent log and error callbacks are the library's own functions, passed
// to it by address.
#define ZEPHRA_OPENMPT_FUNCTIONS(X)                             \
    X(Module, openmpt_module_create_from_memory2)               \
    X(Module, openmpt_module_destroy)                           \
    X(Module, openmpt_module_ctl_set_text)                      \
    X(Module, openmpt_module_get_duration_seconds)              \
    X(Module, openmpt_module_read_interleaved_float_stereo)     \
    X(Module, openmpt_module_set_position_seconds)              \
    X(Module, openmpt_free_string)                              \
    X(Module, openmpt_probe_file_header)                        \
    X(Module, openmpt_probe_file_header_get_recommended_size)   \
    X(Module, openmpt_log_func_silent)                          \
    X(Module, openmpt_error_func_ignore)

#define ZEPHRA_FFMPEG_FUNCTIONS(X)           \
    X(Format, av_find_input_format)          \
    X(Format, avformat_alloc_context)        \
    X(Format, avio_alloc_context)            \
    X(Format, avio_context_free)             \
    X(Format, avformat_open_input)           \
    X(Format, avformat_find_stream_info)     \
    X(Format, av_find_best_stream)           \
    X(Format, av_seek_frame)                 \
    X(Format, av_read_frame)                 \
    X(Format, avformat_close_input)          \
    X(Codec, avcodec_alloc_context3)         \
    X(Codec, avcodec_parameters_to_context)  \
    X(Codec, avcodec_open2)                  \
    X(Codec, avcodec_flush_buffers)          \
    X(Codec, avcodec_receive_frame)          \
    X(Codec, avcodec_send_packet)            \
    X(Codec, avcodec_free_context)           \
    X(Codec, av_packet_alloc)                \
    X(Codec, av_packet_unref)                \
    X(Codec, av_packet_free)                 \
    X(Util, av_malloc)                       \
    X(Util, av_free)                         \
    X(Util, av_freep)                        \
    X(Util, av_frame_alloc)                  \
    X(Util, av_frame_unref)                  \
    X(Util, av_frame_free)                   \
    X(Util, av_rescale_q)                    \
    X(Util, av_log_set_level)                \
    X(Resample, swr_alloc_set_opts2)         \
    X(Resample, swr_init)                    \
    X(Resample, swr_convert)                 \
    X(Resample, swr_free)

#define ZEPHRA_FLUIDSYNTH_FUNCTIONS(X)       \
    X(Synth, fluid_set_log_function)         \
    X(Synth, new_fluid_settings)             \
    X(Synth, delete_fluid_settings)          \
    X(Synth, fluid_settings_setnum)          \
    X(Synth, fluid_settings_setint)          \
    X(Synth, new_fluid_synth)                \
    X(Synth, delete_fluid_synth)             \
    X(Synth, fluid_synth_sfload)             \
    X(Synth, fluid_synth_write_float)        \
    X(Synth, fluid_synth_system_reset)       \
    X(Synth, new_fluid_player)               \
    X(Synth, delete_fluid_player)            \
    X(Synth, fluid_player_add_mem)           \
    X(Synth, fluid_player_play)              \
    X(Synth, fluid_player_stop)              \
    X(Synth, fluid_player_seek)

#define ZEPHRA_SDL_FUNCTIONS(X)              \
    X(Device, SDL_SetHint)                   \
    X(Device, SDL_InitSubSystem)             \
    X(Device, SDL_QuitSubSystem)             \
    X(Device, SDL_GetError)                  \
    X(Device, SDL_OpenAudioDevice)           \
    X(Device, SDL_PauseAudioDevice)          \
    X(Device, SDL_CloseAudioDevice)

#define ZEPHRA_CODEC_FUNCTION_MEMBER(library, name) decltype(&::name) name = nullptr;

struct SndfileFunctions
{
    ZEPHRA_SNDFILE_FUNCTIONS(ZEPHRA_CODEC_FUNCTION_MEMBER)
};

struct OpenMptFunctions
{
    ZEPHRA_OPENMPT_FUNCTIONS(ZEPHRA_CODEC_FUNCTION_MEMBER)
};

struct FFmpegFunctions
{
    ZEPHRA_FFMPEG_FUNCTIONS(ZEPHRA_CODEC_FUNCTION_MEMBER)
};

struct FluidSynthFunctions
{
    ZEPHRA_FLUIDSYNTH_FUNCTIONS(ZEPHRA_CODEC_FUNCTION_MEMBER)
};

struct SDLFunctions
{
    ZEPHRA_SDL_FUNCTIONS(ZEPHRA_CODEC_FUNCTION_MEMBER)
    // SDL's audio keeps state for the whole of the loaded library that two
    // threads must not change at once: the devices of all sound systems
    // open, start and close in turn.
    mutable std::mutex turn;
};

#undef ZEPHRA_CODEC_FUNCTION_MEMBER

// The tables, loading the libraries on the first call; null when a library
// or one of its functions is missing (the reason is logged once per try).
// Safe from any thread; a table once returned stays valid for the process.
const SndfileFunctions* Sndfile();
const OpenMptFunctions* OpenMpt();
const FFmpegFunctions* FFmpeg();
const FluidSynthFunctions* FluidSynth();
// SDL's table for the audio device; null with the reason in error when the
// library or one of its functions is missing.
const SDLFunctions* SDL(std::string& error);

} // namespace Quorin::Audio
