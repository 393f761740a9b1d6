// Cost of the sound layer's mixer: one second of output with all eight
// channels playing, pulled in device-sized blocks. The target is under 2 % of
// one core, i.e. a reported time under 20 ms per iteration (one second of
// sound).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"

using namespace Quorin::Audio;

namespace
{

// The mixer's output rate; each timed iteration pulls this many frames from it, which is one
// second of sound.
constexpr int OutputRate = 48000;
constexpr int Channels = 8;
// Frames per MixManual call; with 48000 Hz the inner loop runs 47 times (47 × 1024 = 48128
// frames), so an iteration mixes slightly more than one second.
constexpr size_t DeviceBlock = 1024;

// A 16-bit stereo WAV file of a sine, built in memory.
std::vector<uint8_t> MakeWav(int rate, int seconds)
{
    // For 44100 Hz and 30 s this is 1,323,000 frames; each takes 4 bytes (two 16-bit samples),
    // giving 5,292,000 data bytes.
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    const uint32_t dataBytes = frames * 4;
    std::vector<uint8_t> bytes;
    // 44 bytes is the canonical PCM WAV header written below: RIFF, fmt and data chunk headers.
    bytes.reserve(44 + dataBytes);
    // WAV fields are little-endian, so the low byte goes first.
    auto u16 = [&bytes](unsigned v) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&bytes](const char* t) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size excludes its own 8-byte tag and size field: 44 − 8 + dataBytes.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(2);
    u32(static_cast<uint32_t>(rate));
    // Byte rate and block align follow from 2 channels × 2 bytes = 4 bytes per frame.
    u32(static_cast<uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    tag("data");
    u32(dataBytes);
    const double pi = std::acos(-1.0);
    for (uint32_t f = 0; f < frames; ++f)
    {
        // A 440 Hz tone at amplitude 8000, written identically to both channels.
        auto v = static_cast<int16_t>(8000.0 * std::sin(2.0 * pi * 440.0 * f / rate));
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v));
    }
    return bytes;
}

void MixEightChannels(benchmark::State& state, int sourceRate)
{
    const std::vector<uint8_t> wav = MakeWav(sourceRate, 30);
    System system;
    if (system.Init(Channels, OutputMode::Manual, OutputRate) != ResultOk)
    {
        state.SkipWithError("sound system did not start");
        return;
    }
    ClipInfo info;
    // The clip is opened from memory, so its byte length is passed in with the info.
    info.length = wav.size();
    std::vector<Clip*> clips(Channels, nullptr);
    std::vector<Channel> channels(Channels);
    for (int i = 0; i < Channels; ++i)
    {
        if (system.CreateClip(reinterpret_cast<const char*>(wav.data()), ModeStream | ModeOpenMemory, &info,
                              clips[static_cast<size_t>(i)]) != ResultOk)
        {
            state.SkipWithError("clip did not open");
            return;
        }
        system.PlayClip(clips[static_cast<size_t>(i)], false, channels[static_cast<size_t>(i)]);
        channels[static_cast<size_t>(i)].SetVolume(0.1f);
    }

    // Two floats per frame for each DeviceBlock-frame pull.
    std::vector<float> block(DeviceBlock * 2);
    for (auto _ : state)
    {
        for (size_t mixed = 0; mixed < OutputRate; mixed += DeviceBlock)
        {
            system.MixManual(DeviceBlock, block.data());
            // Keeps the mixed output observable so the mixing is not optimised away.
            benchmark::DoNotOptimize(block.data());
        }
        state.PauseTiming();
        for (int i = 0; i < Channels; ++i)
        {
            bool playing = false;
            channels[static_cast<size_t>(i)].IsPlaying(playing);
            if (!playing)
            {
                system.Update();
                system.PlayClip(clips[static_cast<size_t>(i)], false, channels[static_cast<size_t>(i)]);
            }
        }
        state.ResumeTiming();
    }
}

// Sources at 44.1 kHz: every channel is resampled.
void BM_MixEightChannelsResampled(benchmark::State& state)
{
    MixEightChannels(state, 44100);
}

// Sources at the output rate: plain copies.
void BM_MixEightChannelsSameRate(benchmark::State& state)
{
    MixEightChannels(state, OutputRate);
}

// Narrations at 22.05 kHz.
void BM_MixEightChannelsUpsampled(benchmark::State& state)
{
    MixEightChannels(state, 22050);
}

} // namespace

// Each variant reports milliseconds per second of sound, so the 2 % target is a time under 20 ms.
BENCHMARK(BM_MixEightChannelsResampled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixEightChannelsSameRate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixEightChannelsUpsampled)->Unit(benchmark::kMillisecond);
