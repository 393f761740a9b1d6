// Sound-layer internal: decoders that turn a sound file into float frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/AudioResult.h"

namespace Quorin::Audio
{

class Decoder
{
public:
    virtual ~Decoder() = default;

    int SampleRate() const { return m_sampleRate; }
    int Channels() const { return m_channels; }
    uint64_t Frames() const { return m_frames; }

    // Reads up to frames interleaved frames of Channels() samples each;
    // returns the number read, 0 at the end (or on a read failure).
    virtual size_t Read(float* out, size_t frames) = 0;
    // Moves to the given frame; false when the source cannot seek there.
    virtual bool Seek(uint64_t frame) = 0;

protected:
    int m_sampleRate = 0;
    int m_channels = 0;
    uint64_t m_frames = 0;
};

// Windows Media Audio in an ASF file (FFmpeg); path or bytes as below.
bool LooksLikeAsf(const uint8_t* head, size_t size);
Result OpenAsfDecoder(const char* path, const uint8_t* data, size_t size, std::unique_ptr<Decoder>& decoder);

// Standard MIDI file (FluidSynth), from the whole file's bytes.
bool LooksLikeMidi(const uint8_t* head, size_t size);
bool MidiSoundfontAvailable();
Result OpenMidiDecoder(const uint8_t* data, size_t size, int renderRate, std::unique_ptr<Decoder>& decoder);

// Opens a decoder for a file (path, data null) or for bytes in memory (data
// and size; path ignored). Module formats render at renderRate.
Result OpenDecoder(const char* path, const uint8_t* data, size_t size, int renderRate,
                   std::unique_ptr<Decoder>& decoder);

} // namespace Quorin::Audio
