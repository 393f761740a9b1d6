// Standard MIDI files, synthesised by FluidSynth (loaded on the first such
// file, CodecLibraries.h) with the system's General MIDI soundfont. The file's length and the millisecond-to-tick mapping come
// from our own reading of its tempo map.
#include "Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <sys/stat.h>

#include "CodecLibraries.h"
#include "engine/audio/AudioSystem.h"

namespace Quorin::Audio
{

namespace
{

// Soundfonts looked for, in order (Debian's General MIDI alternatives).
const char* const SoundfontPaths[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/soundfonts/default.sf2",
};

// Returns the first of SoundfontPaths, in their order, that names a regular file, or null when
// none does; the string is one of the static literals, so it lives for the process.
const char* FindSoundfont()
{
    for (const char* path : SoundfontPaths)
    {
        struct stat status{};
        if (::stat(path, &status) == 0 && S_ISREG(status.st_mode))
            return path;
    }
    return nullptr;
}

// Runs its body only once per process, however many decoders open: it passes a null function for
// each log level from FLUID_PANIC up to LAST_LOG_LEVEL, so FluidSynth prints none of its messages.
void SilenceFluidSynth(const FluidSynthFunctions& fs)
{
    static std::once_flag once;
    std::call_once(once, [&fs] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fs.fluid_set_log_function(level, nullptr, nullptr);
    });
}

// The timing of a MIDI file: ticks per quarter note (or SMPTE ticks per
// second), its tempo changes and its last tick.
class MidiTiming
{
public:
    // Reads the header chunk, then the chunks after it. Chunks not tagged MTrk are skipped by
    // their length. A chunk's end is clamped to the data, so a truncated last track is read as far
    // as it goes. Fails when a track fails or no track was read.
    bool Parse(const uint8_t* data, size_t size)
    {
        m_data = data;
        m_size = size;
        m_at = 0;
        if (!Tag("MThd") || U32() != 6)
            return false;
        U16(); // format
        const unsigned tracks = U16();
        const unsigned division = U16();
        if (!m_ok || tracks == 0 || division == 0)
            return false;
        if ((division & 0x8000) != 0)
        {
            // SMPTE division: the high byte is minus the frames per second as a signed byte, the
            // low byte the ticks per frame; e.g. 0xE728 gives 25 fps × 40 = 1000 ticks per second,
            // and 29 is taken as 29.97.
            const int fps = -static_cast<int8_t>(division >> 8);
            const unsigned perFrame = division & 0xFF;
            if (fps <= 0 || perFrame == 0)
                return false;
            m_smpteTicksPerSecond = static_cast<double>(fps == 29 ? 29.97 : fps) * perFrame;
        }
        else
        {
            m_ticksPerQuarter = division;
        }
        unsigned parsed = 0;
        // Stops early when fewer than 8 bytes remain for a chunk's tag and length, even if the
        // header counts more tracks.
        for (unsigned t = 0; t < tracks && m_at + 8 <= m_size; ++t)
        {
            bool isTrack = Tag("MTrk");
            const size_t length = U32();
            const size_t end = std::min(m_size, m_at + length);
            if (isTrack)
            {
                if (!ParseTrack(end))
                    return false;
                ++parsed;
            }
            m_at = end;
        }
        return m_ok && parsed > 0;
    }

    // Adds up the time of each tempo span before tick, then the rest at the last tempo; e.g. 480
    // ticks per quarter, no tempo events, tick 960 gives 960 × 500000 / (1e6 × 480) = 1.0 s.
    double TickToSeconds(uint64_t tick) const
    {
        if (m_smpteTicksPerSecond > 0.0)
            return static_cast<double>(tick) / m_smpteTicksPerSecond;
        double seconds = 0.0;
        uint64_t lastTick = 0;
        // 500000 microseconds per quarter note is the tempo until the first tempo event.
        double tempo = 500000.0; // microseconds per quarter note
        for (const auto& [at, value] : m_tempos)
        {
            if (at >= tick)
                break;
            seconds += static_cast<double>(at - lastTick) * tempo / (1e6 * m_ticksPerQuarter);
            lastTick = at;
            tempo = value;
        }
        return seconds + static_cast<double>(tick - lastTick) * tempo / (1e6 * m_ticksPerQuarter);
    }

    // Inverse of TickToSeconds: walks the spans until the next one would pass target, then
    // converts the rest at that tempo; e.g. 480 ticks per quarter, tempo 250000 from tick 960, 1.5
    // s gives 960 + 0.5 × 1e6 × 480 / 250000 = 1920.
    uint64_t SecondsToTick(double target) const
    {
        if (m_smpteTicksPerSecond > 0.0)
            return static_cast<uint64_t>(target * m_smpteTicksPerSecond);
        double seconds = 0.0;
        uint64_t lastTick = 0;
        double tempo = 500000.0;
        for (const auto& [at, value] : m_tempos)
        {
            double span = static_cast<double>(at - lastTick) * tempo / (1e6 * m_ticksPerQuarter);
            if (seconds + span > target)
                break;
            seconds += span;
            lastTick = at;
            tempo = value;
        }
        return lastTick + static_cast<uint64_t>((target - seconds) * 1e6 * m_ticksPerQuarter / tempo);
    }

    uint64_t LastTick() const { return m_lastTick; }

private:
    // Advances 4 bytes even when the tag differs, so the chunk length after it is still read; only
    // running out of data clears m_ok.
    bool Tag(const char* tag)
    {
        if (m_at + 4 > m_size)
        {
            m_ok = false;
            return false;
        }
        bool same = std::memcmp(m_data + m_at, tag, 4) == 0;
        m_at += 4;
        return same;
    }
    // Past the end it clears m_ok and yields 0, so callers read on and check m_ok once afterwards.
    unsigned Byte()
    {
        if (m_at >= m_size)
        {
            m_ok = false;
            return 0;
        }
        return m_data[m_at++];
    }
    unsigned U16()
    {
        unsigned high = Byte();
        return (high << 8) | Byte();
    }
    uint32_t U32()
    {
        uint32_t high = U16();
        return (high << 16) | U16();
    }
    // A variable-length quantity: 7 bits per byte, high bit set while more follow, at most 4
    // bytes; e.g. 0x81 0x00 gives 128. A longer one, or one cut off at end, clears m_ok.
    uint32_t Variable(size_t end)
    {
        uint32_t value = 0;
        for (int i = 0; i < 4 && m_at < end; ++i)
        {
            unsigned b = Byte();
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return value;
        }
        m_ok = false;
        return value;
    }

    // Each delta time adds to tick, and m_lastTick keeps the highest tick of any event in any
    // track. m_events counts across all tracks, so the cap applies to the file as a whole.
    bool ParseTrack(size_t end)
    {
        uint64_t tick = 0;
        unsigned status = 0;
        while (m_at < end && m_ok)
        {
            if (++m_events > MaxMidiEvents)
                return false;
            tick += Variable(end);
            unsigned b = Byte();
            if (b == 0xFF)
            {
                const unsigned type = Byte();
                const uint32_t length = Variable(end);
                if (m_at + length > end)
                    return false;
                // A tempo meta event holds 3 big-endian bytes of microseconds per quarter note; a
                // later one at the same tick, from any track, replaces the earlier.
                if (type == 0x51 && length == 3)
                {
                    double tempo = static_cast<double>((m_data[m_at] << 16) | (m_data[m_at + 1] << 8) | m_data[m_at + 2]);
                    if (tempo > 0.0)
                        m_tempos[tick] = tempo;
                }
                m_at += length;
                m_lastTick = std::max(m_lastTick, tick);
                // End of track ends the chunk before its stated length.
                if (type == 0x2F)
                    return true;
                continue;
            }
            if (b == 0xF0 || b == 0xF7)
            {
                const uint32_t length = Variable(end);
                m_at += length;
                m_lastTick = std::max(m_lastTick, tick);
                continue;
            }
            // A byte without the high bit is the first data byte under running status, reusing the
            // last status byte.
            unsigned data1 = 0;
            if ((b & 0x80) != 0)
            {
                status = b;
                data1 = Byte();
            }
            else
            {
                if (status == 0)
                    return false; // running status with nothing to run
                data1 = b;
            }
            (void)data1;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            const unsigned kind = status & 0xF0;
            if (kind != 0xC0 && kind != 0xD0)
                Byte();
            m_lastTick = std::max(m_lastTick, tick);
        }
        return m_ok;
    }

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_at = 0;
    bool m_ok = true;
    unsigned m_ticksPerQuarter = 0;
    double m_smpteTicksPerSecond = 0.0;
    std::map<uint64_t, double> m_tempos;
    uint64_t m_lastTick = 0;
    size_t m_events = 0;
};

class MidiDecoder final : public Decoder
{
public:
    // Frees in reverse order of creation: the player was made from the synth, the synth from the
    // settings. m_fs is set before any of them exists, so it is never null here when used.
    ~MidiDecoder() override
    {
        if (m_player != nullptr)
        {
            m_fs->fluid_player_stop(m_player);
            m_fs->delete_fluid_player(m_player);
        }
        if (m_synth != nullptr)
            m_fs->delete_fluid_synth(m_synth);
        if (m_settings != nullptr)
            m_fs->delete_fluid_settings(m_settings);
    }

    Result Open(const uint8_t* data, size_t size, int renderRate)
    {
        // The file is parsed before the library is loaded, so a broken file fails as ErrFileBad
        // without loading FluidSynth.
        if (!m_timing.Parse(data, size))
            return ErrFileBad;
        const char* soundfont = FindSoundfont();
        if (soundfont == nullptr)
            return ErrFileFormat; // nothing to play General MIDI with
        m_fs = FluidSynth();
        if (m_fs == nullptr)
            return ErrFileFormat; // as any file that nothing here can play
        SilenceFluidSynth(*m_fs);
        // A copy is kept because StartPlayer reloads the player from these bytes at each seek.
        m_file.assign(data, data + size);
        m_settings = m_fs->new_fluid_settings();
        if (m_settings == nullptr)
            return ErrOutOfMemory;
        m_fs->fluid_settings_setnum(m_settings, "synth.sample-rate", renderRate);
        m_fs->fluid_settings_setnum(m_settings, "synth.gain", 0.5);
        m_fs->fluid_settings_setint(m_settings, "synth.threadsafe-api", 0);
        m_synth = m_fs->new_fluid_synth(m_settings);
        if (m_synth == nullptr)
            return ErrOutOfMemory;
        if (m_fs->fluid_synth_sfload(m_synth, soundfont, 1) == FLUID_FAILED)
            return ErrFileFormat;
        m_sampleRate = renderRate;
        m_channels = 2;
        // The length comes from the last event's tick, e.g. 1.0 s at 48000 Hz gives 48000 frames.
        m_frames = static_cast<uint64_t>(std::llround(m_timing.TickToSeconds(m_timing.LastTick()) * renderRate));
        return StartPlayer() ? ResultOk : ErrFileBad;
    }

    size_t Read(float* out, size_t frames) override
    {
        if (m_rendered >= m_frames)
            return 0;
        // Caps output at m_frames, so rendering ends at the computed length even while the synth
        // still sounds.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, m_frames - m_rendered));
        // Left samples go to out from offset 0 and right ones from offset 1, each with stride 2,
        // giving interleaved stereo.
        if (m_fs->fluid_synth_write_float(m_synth, static_cast<int>(n), out, 0, 2, out, 1, 2) != FLUID_OK)
            return 0;
        m_rendered += n;
        return n;
    }

    bool Seek(uint64_t frame) override
    {
        // A fresh player from the start; a later target is reached by the
        // player's own seek to the tick of that moment.
        if (!StartPlayer())
            return false;
        // Read counts from the target frame, so the cap at m_frames still holds after a seek.
        m_rendered = frame;
        if (frame == 0)
            return true;
        // The player takes a seek only once it runs, which it does from its
        // first rendered block; that block is dropped.
        float start[2 * 64];
        m_fs->fluid_synth_write_float(m_synth, 64, start, 0, 2, start, 1, 2);
        const uint64_t tick = m_timing.SecondsToTick(static_cast<double>(frame) / m_sampleRate);
        // fluid_player_seek takes an int, so the tick is clamped to INT32_MAX.
        return m_fs->fluid_player_seek(m_player, static_cast<int>(std::min<uint64_t>(tick, INT32_MAX))) == FLUID_OK;
    }

private:
    bool StartPlayer()
    {
        if (m_player != nullptr)
        {
            m_fs->fluid_player_stop(m_player);
            m_fs->delete_fluid_player(m_player);
            m_player = nullptr;
        }
        // The reset silences notes and clears controllers from the earlier playback, so they do
        // not carry into the new position.
        m_fs->fluid_synth_system_reset(m_synth);
        m_player = m_fs->new_fluid_player(m_synth);
        return m_player != nullptr && m_fs->fluid_player_add_mem(m_player, m_file.data(), m_file.size()) == FLUID_OK &&
               m_fs->fluid_player_play(m_player) == FLUID_OK;
    }

    // Set once the file is known to be playable and the library is loaded.
    const FluidSynthFunctions* m_fs = nullptr;
    MidiTiming m_timing;
    std::vector<uint8_t> m_file;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_player_t* m_player = nullptr;
    uint64_t m_rendered = 0;
};

} // namespace

// Files shorter than 4 bytes are never taken for MIDI.
bool LooksLikeMidi(const uint8_t* head, size_t size)
{
    return size >= 4 && std::memcmp(head, "MThd", 4) == 0;
}

// Uses the same search as Open, so a true answer means Open will find a soundfont.
bool MidiSoundfontAvailable()
{
    return FindSoundfont() != nullptr;
}

// decoder is set only on success; on failure it keeps what it held and the Result says why.
Result OpenMidiDecoder(const uint8_t* data, size_t size, int renderRate, std::unique_ptr<Decoder>& decoder)
{
    auto midi = std::make_unique<MidiDecoder>();
    Result result = midi->Open(data, size, renderRate);
    if (result == ResultOk)
        decoder = std::move(midi);
    return result;
}

} // namespace Quorin::Audio
