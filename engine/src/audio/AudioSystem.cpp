/*
 * Mixes decoded clips into an interleaved stereo float stream. System owns the clips and a fixed
 * array of channel slots, and a Channel handle finds its slot by index and generation, so a handle
 * to a freed or reused slot is refused. Every touch of a slot, clip list or event list takes
 * m_mutex, because Mix runs on the output's thread. For each playing slot, Mix has FillSlot decode
 * into a stereo buffer and MixSlot resample it with cubic interpolation. A slot that runs out is
 * marked Ended and queued; Update then runs its callback and frees it. Init, or Prepare followed
 * by OpenOutput, has to come first.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "../EngineLog.h"
#include "Decoder.h"
#include "Output.h"

namespace Quorin::Audio
{

namespace
{

// Also sets the size of the block in which MixManual throws away output.
constexpr size_t DecodeBlock = 1024; // source frames decoded at a time
constexpr size_t MixChunk = 512;     // output frames mixed per refill check
constexpr int MaxChannels = 64;
// The highest rate that sound hardware offers. The mix reads source rate /
// output rate frames for every frame it makes and keeps room for a chunk of
// them, so a file that declares billions of frames a second would have its
// channel hold hundreds of megabytes: such a file is refused.
constexpr int MaxSourceRate = 768000;

// Four-point cubic (Catmull-Rom) interpolation between y1 and y2.
inline float Interpolate(float y0, float y1, float y2, float y3, float t)
{
    // Horner form of the cubic. t = 0 gives y1 and t = 1 gives y2, so neighbouring segments meet.
    float c1 = 0.5f * (y2 - y0);
    float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    return ((c3 * t + c2) * t + c1) * t + y1;
}

unsigned FramesToMs(uint64_t frames, int rate)
{
    // Truncates, and rate has to be positive. Example: 220500 frames at 44100 Hz gives 5000 ms.
    // Values above UINT_MAX are clamped.
    uint64_t ms = frames * 1000 / static_cast<uint64_t>(rate);
    return ms > UINT_MAX ? UINT_MAX : static_cast<unsigned>(ms);
}

} // namespace

bool CanPlayMidi()
{
    return MidiSoundfontAvailable();
}

// ---------------------------------------------------------------------------
// Clip

Clip::Clip(System* system, std::unique_ptr<Decoder> decoder)
    : m_system(system), m_decoder(std::move(decoder)), m_frames(m_decoder->Frames()),
      m_lengthMs(FramesToMs(m_frames, m_decoder->SampleRate()))
{
}

Clip::~Clip() = default;

// The length was fixed when the clip was made, from the decoder's frame count.
Result Clip::GetLength(unsigned& length) const
{
    length = m_lengthMs;
    return ResultOk;
}

// Frees every channel that plays the clip and destroys the clip, so this pointer dangles
// afterwards.
Result Clip::Release()
{
    m_system->ReleaseClip(this);
    return ResultOk;
}

// ---------------------------------------------------------------------------
// Channel

template <typename Action>
Result Channel::WithSlot(Action action) const
{
    // A default handle has no system. The lock is held while action runs, so an action cannot call
    // anything else that takes m_mutex, as std::mutex is not recursive.
    if (m_system == nullptr)
        return ErrInvalidHandle;
    std::lock_guard<std::mutex> lock(m_system->m_mutex);
    System::Slot* slot = m_system->FindSlot(*this);
    if (slot == nullptr)
        return ErrInvalidHandle;
    return action(*slot);
}

Result Channel::IsPlaying(bool& playing) const
{
    // Set before the lookup, so an invalid handle reads as not playing.
    playing = false;
    return WithSlot([&](System::Slot& slot) {
        playing = slot.state == System::SlotState::Playing;
        return ResultOk;
    });
}

Result Channel::GetPaused(bool& paused) const
{
    paused = false;
    return WithSlot([&](System::Slot& slot) {
        // An Ended channel, still held until Update, reports false.
        paused = slot.state == System::SlotState::Playing && slot.paused;
        return ResultOk;
    });
}

Result Channel::SetPaused(bool paused)
{
    return WithSlot([&](System::Slot& slot) {
        if (slot.state == System::SlotState::Playing)
            slot.paused = paused;
        return ResultOk;
    });
}

Result Channel::GetPosition(unsigned& position) const
{
    position = 0;
    return WithSlot([&](System::Slot& slot) {
        const Clip& clip = *slot.clip;
        // Also answers for an Ended channel. The clamp keeps the reported position within the
        // clip's length.
        position = FramesToMs(std::min(slot.position, clip.m_frames), clip.m_decoder->SampleRate());
        return ResultOk;
    });
}

Result Channel::SetPosition(unsigned position)
{
    return WithSlot([&](System::Slot& slot) {
        if (slot.state != System::SlotState::Playing)
            return ResultOk; // an ended channel has nothing left to move
        const Clip& clip = *slot.clip;
        const uint64_t rate = static_cast<uint64_t>(clip.m_decoder->SampleRate());
        // Round up, so that the frame reads back as the same millisecond.
        const uint64_t frame = (uint64_t{position} * rate + 999) / 1000;
        // A clip whose length is 0 refuses every position.
        if (frame >= clip.m_frames)
            return ErrInvalidPosition;
        if (!clip.m_decoder->Seek(frame))
            return ErrFileSeek;
        // The buffered stream is reset only after the decoder has moved.
        m_system->ResetStream(slot, frame);
        return ResultOk;
    });
}

Result Channel::SetVolume(float volume)
{
    if (m_system == nullptr)
        return ErrInvalidHandle;
    // NaN is refused. Negative values become 0, and there is no upper bound.
    if (std::isnan(volume))
        return ErrInvalidParam;
    return WithSlot([&](System::Slot& slot) {
        slot.volume = volume < 0.0f ? 0.0f : volume;
        return ResultOk;
    });
}

Result Channel::Stop()
{
    return WithSlot([&](System::Slot& slot) {
        // The slot stays Ended, with its handle valid, until the next Update delivers the end
        // event.
        if (slot.state == System::SlotState::Playing)
            m_system->EndSlot(m_index);
        return ResultOk;
    });
}

Result Channel::SetUserData(void* userData)
{
    return WithSlot([&](System::Slot& slot) {
        slot.userData = userData;
        return ResultOk;
    });
}

Result Channel::GetUserData(void*& userData) const
{
    userData = nullptr;
    return WithSlot([&](System::Slot& slot) {
        userData = slot.userData;
        return ResultOk;
    });
}

Result Channel::SetCallback(ChannelCallback callback)
{
    // Update reads the callback only when it delivers, so a callback set after the end but before
    // Update still gets the End event.
    return WithSlot([&](System::Slot& slot) {
        slot.callback = callback;
        return ResultOk;
    });
}

// ---------------------------------------------------------------------------
// System

System::System() = default;

System::~System()
{
    Close();
}

Result System::Init(int maxChannels, OutputMode mode, int sampleRate)
{
    const Result prepared = Prepare(maxChannels, sampleRate);
    if (prepared != ResultOk)
        return prepared;
    return OpenOutput(mode);
}

Result System::Prepare(int maxChannels, int sampleRate)
{
    if (m_initialized)
        return ErrAlreadyInitialized;
    // Allows 1..64 channels and 8000..384000 Hz. Reassigning the slots resets every one of them,
    // generations included.
    if (maxChannels < 1 || maxChannels > MaxChannels || sampleRate < 8000 || sampleRate > 384000)
        return ErrInvalidParam;

    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots.assign(static_cast<size_t>(maxChannels), Slot{});
    // A channel gives at most one end event until Update frees it, so
    // these never grow while mixing.
    m_events.clear();
    // Update swaps these two lists, so both keep this capacity.
    m_events.reserve(m_slots.size());
    m_delivering.clear();
    m_delivering.reserve(m_slots.size());
    m_sampleRate = sampleRate;
    m_initialized = true;
    return ResultOk;
}

// Manual mode opens no device. Auto falls back to the null output with a log line. A failed Device
// open undoes Prepare.
Result System::OpenOutput(OutputMode mode)
{
    if (!m_initialized)
        return ErrNotInitialized;
    if (m_output != nullptr)
        return ErrAlreadyInitialized;
    if (mode == OutputMode::Manual)
    {
        m_outputMode = OutputMode::Manual;
        return ResultOk;
    }
    // The null output runs at the rate that was asked for, and this rate also serves to rescale
    // the channels below.
    const int asked = m_sampleRate;
    if (mode == OutputMode::Auto || mode == OutputMode::Device)
    {
        std::string error;
        int rate = asked;
        std::unique_ptr<Output> output = OpenDeviceOutput(*this, rate, error);
        if (output != nullptr)
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_sampleRate = rate;
                // Channels started while the device opened step at the
                // rate it granted, before it pulls its first mix.
                for (Slot& slot : m_slots)
                {
                    if (slot.state != SlotState::Playing)
                        continue;
                    // fraction counts 1/rate steps of a source frame. Example: 22050 at 44100
                    // becomes 24000 at 48000, still half a frame.
                    slot.fraction = slot.fraction * static_cast<uint64_t>(rate) / static_cast<uint64_t>(asked);
                    SetStep(slot);
                }
                m_outputMode = OutputMode::Device;
            }
            // Started outside the lock, since its thread calls Mix, which takes the lock.
            output->Start();
            m_output = std::move(output);
            return ResultOk;
        }
        if (mode == OutputMode::Device)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_slots.clear();
            m_initialized = false;
            return ErrOutput;
        }
        EngineLog("Sound output: no audio device could be opened (%s); sound runs silently.",
                  error.c_str());
    }
    m_output = OpenNullOutput(*this, asked);
    m_outputMode = OutputMode::Null;
    return ResultOk;
}

Result System::GetVersion(unsigned& version) const
{
    version = Version;
    return ResultOk;
}

Result System::Update()
{
    if (!m_initialized)
        return ErrNotInitialized;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After the swap, ends found by the mix during delivery go to m_events and wait for the
        // next Update.
        m_delivering.clear();
        m_delivering.swap(m_events);
    }
    // The callbacks run without the lock, so that they may call back into
    // the system; every event is checked again before and after its call,
    // since a callback may release clips or stop channels.
    for (size_t i = 0; i < m_delivering.size(); ++i)
    {
        const EndEvent event = m_delivering[i];
        ChannelCallback callback = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (event.index >= m_slots.size())
                continue;
            const Slot& slot = m_slots[event.index];
            // Skips an event whose slot was freed or reused while no lock was held.
            if (slot.generation != event.generation || slot.state != SlotState::Ended)
                continue;
            callback = slot.callback;
        }
        if (callback != nullptr)
            callback(Channel(this, event.index, event.generation), ChannelEvent::End);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (event.index < m_slots.size())
            {
                Slot& slot = m_slots[event.index];
                // The slot is freed only after its callback, so the handle passed to the callback
                // stays valid for the whole call.
                if (slot.generation == event.generation && slot.state == SlotState::Ended)
                    FreeSlot(slot);
            }
        }
    }
    return ResultOk;
}

Result System::Close()
{
    // The output is stopped first and without the lock: its thread may be
    // waiting for the lock inside Mix.
    m_output.reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots.clear();
    m_events.clear();
    // Destroys every clip, so all Clip pointers dangle afterwards. The destructor calls Close once
    // more.
    m_clips.clear();
    m_initialized = false;
    return ResultOk;
}

Result System::CreateClip(const char* nameOrData, unsigned mode, const ClipInfo* info, Clip*& clip)
{
    clip = nullptr;
    if (!m_initialized)
        return ErrNotInitialized;
    if (nameOrData == nullptr)
        return ErrInvalidParam;

    std::unique_ptr<Decoder> decoder;
    Result result;
    // In memory mode, nameOrData holds info->length bytes of data rather than a name.
    if ((mode & ModeOpenMemory) != 0)
    {
        if (info == nullptr)
            return ErrInvalidParam;
        result = OpenDecoder(nullptr, reinterpret_cast<const uint8_t*>(nameOrData), info->length,
                             m_sampleRate, decoder);
    }
    else
    {
        result = OpenDecoder(nameOrData, nullptr, 0, m_sampleRate, decoder);
    }
    if (result != ResultOk)
        return result;
    // The decoder is destroyed on this return, and no clip is made.
    if (decoder->SampleRate() > MaxSourceRate)
        return ErrFileFormat;

    std::unique_ptr<Clip> created(new Clip(this, std::move(decoder)));
    // The pointer stays valid until Release or Close.
    clip = created.get();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clips.push_back(std::move(created));
    return ResultOk;
}

Result System::PlayClip(Clip* clip, bool paused, Channel& channel)
{
    channel = Channel();
    if (!m_initialized)
        return ErrNotInitialized;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto owned = std::find_if(m_clips.begin(), m_clips.end(),
                              [clip](const std::unique_ptr<Clip>& c) { return c.get() == clip; });
    // The clip is looked up among this system's clips before it is dereferenced.
    if (clip == nullptr || owned == m_clips.end())
        return ErrInvalidHandle;

    // One decoder per clip: a clip still on a channel leaves it.
    for (uint32_t i = 0; i < m_slots.size(); ++i)
    {
        if (m_slots[i].clip == clip && m_slots[i].state == SlotState::Playing)
            EndSlot(i);
    }

    uint32_t index = 0;
    // Ended slots are not reused until Update frees them.
    while (index < m_slots.size() && m_slots[index].state != SlotState::Free)
        ++index;
    if (index == m_slots.size())
        return ErrNoFreeChannel;
    // A failure here leaves the new slot Free, although the clip's other channel has already been
    // ended.
    if (!clip->m_decoder->Seek(0))
        return ErrFileSeek;

    Slot& slot = m_slots[index];
    slot.state = SlotState::Playing;
    slot.paused = paused;
    slot.clip = clip;
    slot.volume = 1.0f;
    slot.userData = nullptr;
    slot.callback = nullptr;
    SetStep(slot);
    // With this reserve, FillSlot's resize of scratch need not allocate on the output's thread.
    slot.scratch.reserve(DecodeBlock * static_cast<size_t>(clip->m_decoder->Channels()));
    ResetStream(slot, 0);
    // FreeSlot raises the generation, so this handle stops working once the slot is freed.
    channel = Channel(this, index, slot.generation);
    return ResultOk;
}

// With out given, it has to hold frames × 2 floats. With out null, the channels move on in
// DecodeBlock steps and the output is thrown away.
Result System::MixManual(size_t frames, float* out)
{
    if (!m_initialized)
        return ErrNotInitialized;
    if (m_outputMode != OutputMode::Manual)
        return ErrInvalidParam;
    if (out != nullptr)
    {
        Mix(out, frames);
        return ResultOk;
    }
    m_manualBuffer.resize(2 * DecodeBlock);
    while (frames > 0)
    {
        size_t n = std::min(frames, DecodeBlock);
        Mix(m_manualBuffer.data(), n);
        frames -= n;
    }
    return ResultOk;
}

void System::Mix(float* out, size_t frames)
{
    // Zeroed before the lock, so the output gets silence even when not initialised.
    std::memset(out, 0, frames * 2 * sizeof(float));
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialized)
        return;
    for (uint32_t i = 0; i < m_slots.size(); ++i)
    {
        if (m_slots[i].state == SlotState::Playing && !m_slots[i].paused)
            MixSlot(i, out, frames);
    }
}

// Callers hold m_mutex.
System::Slot* System::FindSlot(const Channel& channel)
{
    if (channel.m_index >= m_slots.size())
        return nullptr;
    Slot& slot = m_slots[channel.m_index];
    if (slot.state == SlotState::Free || slot.generation != channel.m_generation)
        return nullptr;
    return &slot;
}

void System::EndSlot(uint32_t index)
{
    Slot& slot = m_slots[index];
    slot.state = SlotState::Ended;
    // The list was reserved to one entry per slot, so this push never grows it while mixing.
    m_events.push_back({index, slot.generation});
}

void System::FreeSlot(Slot& slot)
{
    slot.state = SlotState::Free;
    // Raising the generation makes every old handle to this slot invalid. The volume is not reset
    // here; PlayClip sets it.
    ++slot.generation;
    slot.clip = nullptr;
    slot.userData = nullptr;
    slot.callback = nullptr;
    slot.paused = false;
    slot.buffer.clear();
}

void System::SetStep(Slot& slot)
{
    const uint64_t sourceRate = static_cast<uint64_t>(slot.clip->m_decoder->SampleRate());
    const uint64_t outputRate = static_cast<uint64_t>(m_sampleRate);
    // Source frames per output frame, split into a whole part and a remainder in 1/outputRate
    // units. Example: 44100 to 48000 gives 0 and 44100; 96000 to 48000 gives 2 and 0.
    slot.stepWhole = sourceRate / outputRate;
    slot.stepRemainder = sourceRate % outputRate;
    // Room for one mix chunk without growing on the output's thread.
    size_t room = static_cast<size_t>(sourceRate * MixChunk / outputRate + 2 * DecodeBlock + 8) * 2;
    slot.buffer.reserve(room);
}

void System::ResetStream(Slot& slot, uint64_t frame)
{
    slot.position = frame;
    slot.fraction = 0;
    slot.bufferBase = frame;
    slot.bufferFrames = 0;
    slot.endOfData = false;
    slot.buffer.clear();
}

// Decodes until the buffer holds the absolute frame lastNeeded or the data ends. bufferBase is the
// absolute frame of buffer[0], and the buffer holds stereo pairs.
void System::FillSlot(Slot& slot, uint64_t lastNeeded)
{
    if (slot.endOfData || slot.bufferBase + slot.bufferFrames > lastNeeded)
        return;

    // Keep one frame before the read position for the interpolation.
    uint64_t keepFrom = slot.position > 0 ? slot.position - 1 : 0;
    if (keepFrom > slot.bufferBase)
    {
        size_t drop = static_cast<size_t>(std::min<uint64_t>(keepFrom - slot.bufferBase, slot.bufferFrames));
        slot.buffer.erase(slot.buffer.begin(), slot.buffer.begin() + static_cast<ptrdiff_t>(2 * drop));
        slot.bufferBase += drop;
        slot.bufferFrames -= drop;
    }

    Decoder& decoder = *slot.clip->m_decoder;
    const size_t channels = static_cast<size_t>(decoder.Channels());
    slot.scratch.resize(DecodeBlock * channels);
    while (slot.bufferBase + slot.bufferFrames <= lastNeeded)
    {
        size_t n = decoder.Read(slot.scratch.data(), DecodeBlock);
        if (n == 0)
        {
            // Silence after the last frame, for the interpolation.
            slot.endOfData = true;
            // Three stereo frames of zeros, so that p1[2..5] past the last frame read silence.
            // bufferFrames does not count them.
            slot.buffer.resize(slot.buffer.size() + 6, 0.0f);
            return;
        }
        size_t old = slot.buffer.size();
        slot.buffer.resize(old + 2 * n);
        float* dst = slot.buffer.data() + old;
        const float* src = slot.scratch.data();
        if (channels == 1)
        {
            for (size_t f = 0; f < n; ++f)
                dst[2 * f] = dst[2 * f + 1] = src[f];
        }
        else if (channels == 2)
        {
            std::memcpy(dst, src, 2 * n * sizeof(float));
        }
        else
        {
            // More than two channels: even ones to the left, odd ones to
            // the right.
            const float leftScale = 1.0f / static_cast<float>((channels + 1) / 2);
            const float rightScale = 1.0f / static_cast<float>(channels / 2);
            for (size_t f = 0; f < n; ++f)
            {
                float left = 0.0f;
                float right = 0.0f;
                for (size_t c = 0; c < channels; ++c)
                    (c % 2 == 0 ? left : right) += src[f * channels + c];
                dst[2 * f] = left * leftScale;
                dst[2 * f + 1] = right * rightScale;
            }
        }
        slot.bufferFrames += n;
    }
}

void System::MixSlot(uint32_t index, float* out, size_t frames)
{
    Slot& slot = m_slots[index];
    const float volume = slot.volume;
    const uint64_t rate = static_cast<uint64_t>(m_sampleRate);
    const uint64_t stepWhole = slot.stepWhole;
    const uint64_t stepRemainder = slot.stepRemainder;
    const float fractionScale = 1.0f / static_cast<float>(rate);
    size_t done = 0;
    while (done < frames)
    {
        const size_t chunk = std::min(frames - done, MixChunk);
        // Source frames this chunk moves through. Example: step 0 plus 44100/48000 with fraction 0
        // and a chunk of 512 gives 470. The two extra frames cover the interpolation's look-ahead
        // at p1[2] and p1[4].
        const uint64_t advance = stepWhole * chunk + (slot.fraction + stepRemainder * chunk) / rate;
        FillSlot(slot, slot.position + advance + 2);

        // Until the data has ended, the fill ensures enough frames, so no bound is needed.
        const uint64_t end = slot.endOfData ? slot.bufferBase + slot.bufferFrames : UINT64_MAX;
        const float* buffer = slot.buffer.data();
        float* dst = out + 2 * done;
        uint64_t position = slot.position;
        uint64_t fraction = slot.fraction;
        size_t k = 0;
        // The shortcut applies only at equal rates and with no fractional position.
        if (stepWhole == 1 && stepRemainder == 0 && fraction == 0)
        {
            // Same rate as the output: no interpolation.
            for (; k < chunk && position < end; ++k, ++position)
            {
                const float* p = buffer + 2 * (position - slot.bufferBase);
                dst[2 * k] += volume * p[0];
                dst[2 * k + 1] += volume * p[1];
            }
        }
        else
        {
            for (; k < chunk && position < end; ++k)
            {
                const size_t i = static_cast<size_t>(position - slot.bufferBase);
                const float* p1 = buffer + 2 * i;
                // At the buffer's first frame, p0 repeats p1.
                const float* p0 = i > 0 ? p1 - 2 : p1;
                // fraction is below rate, so t lies in [0, 1).
                const float t = static_cast<float>(fraction) * fractionScale;
                dst[2 * k] += volume * Interpolate(p0[0], p1[0], p1[2], p1[4], t);
                dst[2 * k + 1] += volume * Interpolate(p0[1], p1[1], p1[3], p1[5], t);
                position += stepWhole;
                fraction += stepRemainder;
                if (fraction >= rate)
                {
                    fraction -= rate;
                    ++position;
                }
            }
        }
        slot.position = position;
        slot.fraction = fraction;
        done += k;
        // A short chunk happens only when position reached the end of the data.
        if (k < chunk)
        {
            // The clip ran out: the channel ends at the clip's length.
            slot.position = std::max(slot.position, slot.clip->m_frames);
            EndSlot(index);
            return;
        }
    }
}

// The lock also keeps the mix from reading the clip's decoder while it is destroyed below.
void System::ReleaseClip(Clip* clip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint32_t i = 0; i < m_slots.size(); ++i)
    {
        Slot& slot = m_slots[i];
        if (slot.clip != clip)
            continue;
        // Stopped without an end event: whoever gave the channel its user
        // data may be gone with the clip.
        m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                                      [i](const EndEvent& e) { return e.index == i; }),
                       m_events.end());
        FreeSlot(slot);
    }
    m_clips.erase(std::remove_if(m_clips.begin(), m_clips.end(),
                                 [clip](const std::unique_ptr<Clip>& c) { return c.get() == clip; }),
                  m_clips.end());
}

} // namespace Quorin::Audio
