// The engine's small sound layer: a fixed set of channels that play decoded
// sound files, mixed to stereo and sent to the audio device.
//
// - A Clip is one opened sound file (streamed from disk by path, or read from
//   bytes in memory that the caller keeps alive for the clip's life). It has
//   one decoder, so it plays on at most one channel at a time.
// - A Channel is a small handle to one playing (or paused) clip. It stays
//   valid until the channel's end has been delivered by System::Update; after
//   that every call on it answers ErrInvalidHandle. A paused channel counts as
//   playing. Sounds play once: there is no looping.
// - End callbacks run only inside System::Update, on the thread that calls it,
//   once per channel, when the clip ran out or the channel was stopped.
//   Releasing a clip stops its channel silently and drops its pending end.
// - Output: the SDL audio device; when none can be opened the system falls
//   back by itself to a silent output driven by the clock, so time, positions
//   and end callbacks still advance in real time. The manual output mixes only
//   when System::MixManual is called (tests, measurements).
//
// All calls are made from one thread (the main thread), but for OpenOutput,
// which may run on a thread of its own; the output pulls its mix from its own
// thread under the system's lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioResult.h"

namespace Quorin::Audio
{

// The layer's version: major in the top 16 bits, minor in the next 8, patch in
// the low 8.
constexpr unsigned Version = 0x00010000;

enum class OutputMode
{
    Auto,   // the audio device, else the clock-driven silent output
    Device, // the audio device only
    Null,   // the clock-driven silent output
    Manual, // mixes only on MixManual
};

// Clip creation modes (bit flags).
enum Mode : unsigned
{
    ModeDefault = 0,
    ModeStream = 1u << 0,     // decode while playing instead of all at once (always so here)
    ModeOpenMemory = 1u << 1, // the name argument points at the file's bytes
};

struct ClipInfo
{
    size_t length = 0; // byte count of the data for ModeOpenMemory
};

enum class ChannelEvent
{
    End,
};

// True when a General MIDI soundfont is installed, without which MIDI files
// give ErrFileFormat.
bool CanPlayMidi();

// The most events (of all tracks together) that a MIDI file may hold; one of
// more gives ErrFileBad. The synthesizer keeps every event as an object of
// its own, some 60 bytes for an event stored in 3, so a file of millions of
// them would take gigabytes; songs hold thousands.
inline constexpr size_t MaxMidiEvents = size_t{1} << 20;

class Channel;
class Clip;
class Decoder;
class Output;
class System;

using ChannelCallback = Result (*)(Channel channel, ChannelEvent event);

class Channel
{
public:
    Channel() = default;

    explicit operator bool() const { return m_system != nullptr; }
    bool operator==(const Channel& other) const = default;

    Result IsPlaying(bool& playing) const;
    Result GetPaused(bool& paused) const;
    Result SetPaused(bool paused);
    // Milliseconds from the start of the clip.
    Result GetPosition(unsigned& position) const;
    // Exact: the next frame played is the first one at or after the position.
    Result SetPosition(unsigned position);
    Result SetVolume(float volume);
    Result Stop();
    Result SetUserData(void* userData);
    Result GetUserData(void*& userData) const;
    Result SetCallback(ChannelCallback callback);

private:
    friend class System;
    Channel(System* system, uint32_t index, uint32_t generation)
        : m_system(system), m_index(index), m_generation(generation) {}

    // Runs action (Result action(System::Slot&)) on the channel's slot under
    // the system's lock; ErrInvalidHandle when the channel has no slot (any
    // more).
    template <typename Action>
    Result WithSlot(Action action) const;

    System* m_system = nullptr;
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

class Clip
{
public:
    // Length in milliseconds.
    Result GetLength(unsigned& length) const;
    // Stops the clip's channel without an end callback, drops its pending end
    // event and frees the clip. The clip must not be used afterwards.
    Result Release();

    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

private:
    friend class System;
    friend class Channel;
    Clip(System* system, std::unique_ptr<Decoder> decoder);

    System* m_system;
    std::unique_ptr<Decoder> m_decoder;
    uint64_t m_frames;     // length in frames of the decoder's rate
    unsigned m_lengthMs;
};

class System
{
public:
    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Prepares maxChannels channels (1 to 64) and starts the output. The sample
    // rate is what the output asks for; the device may grant another.
    // The same as Prepare then OpenOutput, undone when the output fails.
    Result Init(int maxChannels, OutputMode mode = OutputMode::Auto, int sampleRate = 48000);
    // The first half of Init: the channels, ready at once for clips to be
    // created and played; nothing is mixed until the output opens.
    Result Prepare(int maxChannels, int sampleRate = 48000);
    // The second half of Init, once, after Prepare. It may run on a thread of
    // its own while the main thread creates and plays clips (opening the
    // device takes a good part of a start): those then start with the
    // output. Close must wait until it returned. With OutputMode::Device, a
    // device that does not open undoes Prepare.
    Result OpenOutput(OutputMode mode);
    Result GetVersion(unsigned& version) const;
    // Delivers the end events of channels that ended since the last call.
    Result Update();
    // Stops the output and frees every clip. Also done by the destructor.
    Result Close();

    // Opens a clip from a path, or from memory with ModeOpenMemory (info
    // gives the byte count; the bytes must outlive the clip).
    Result CreateClip(const char* nameOrData, unsigned mode, const ClipInfo* info, Clip*& clip);
    // Starts the clip on a free channel from its beginning at volume 1. A clip
    // that is already on a channel is stopped there first.
    Result PlayClip(Clip* clip, bool paused, Channel& channel);

    bool IsInitialized() const { return m_initialized; }
    // The output in use: Device, Null or Manual (Auto until the output is
    // open).
    OutputMode GetOutputMode() const { return m_outputMode; }
    int GetSampleRate() const { return m_sampleRate; }

    // Manual output only: mixes the given number of frames, as the device
    // would, into out (interleaved stereo; may be null to discard).
    Result MixManual(size_t frames, float* out = nullptr);

    // Mixes the playing channels into out (interleaved stereo, frames long).
    // Called by the outputs from their own thread.
    void Mix(float* out, size_t frames);

private:
    friend class Channel;
    friend class Clip;

    enum class SlotState : uint8_t
    {
        Free,
        Playing,
        Ended, // finished or stopped; its end event is waiting for Update
    };

    struct Slot
    {
        SlotState state = SlotState::Free;
        bool paused = false;
        uint32_t generation = 1;
        Clip* clip = nullptr;
        float volume = 1.0f;
        void* userData = nullptr;
        ChannelCallback callback = nullptr;

        // Read position in source frames: whole frames plus fraction /
        // output rate, advanced by stepWhole + stepRemainder / output rate
        // per output frame (exact, without drift).
        uint64_t position = 0;
        uint64_t fraction = 0;
        uint64_t stepWhole = 0;
        uint64_t stepRemainder = 0;

        // Decoded stereo frames [bufferBase, bufferBase + bufferFrames); after
        // the end of the clip, three silent frames follow for interpolation.
        std::vector<float> buffer;
        std::vector<float> scratch;
        uint64_t bufferBase = 0;
        size_t bufferFrames = 0;
        bool endOfData = false;
    };

    struct EndEvent
    {
        uint32_t index;
        uint32_t generation;
    };

    Slot* FindSlot(const Channel& channel);
    void EndSlot(uint32_t index);
    void FreeSlot(Slot& slot);
    // The slot's step per output frame at the output's rate, and room for
    // one mix chunk at that step.
    void SetStep(Slot& slot);
    void ResetStream(Slot& slot, uint64_t frame);
    void FillSlot(Slot& slot, uint64_t lastNeeded);
    void MixSlot(uint32_t index, float* out, size_t frames);
    void ReleaseClip(Clip* clip);

    std::mutex m_mutex;
    // Atomic: OpenOutput may set them on its thread while the main thread
    // reads them without the lock. m_sampleRate changes under the lock.
    std::atomic<bool> m_initialized = false;
    std::atomic<OutputMode> m_outputMode = OutputMode::Auto;
    std::atomic<int> m_sampleRate = 48000;
    std::vector<Slot> m_slots;
    std::vector<EndEvent> m_events;     // ends waiting for Update
    std::vector<EndEvent> m_delivering; // ends being delivered by Update
    std::vector<float> m_manualBuffer;
    std::vector<std::unique_ptr<Clip>> m_clips;
    std::unique_ptr<Output> m_output;
};

} // namespace Quorin::Audio
