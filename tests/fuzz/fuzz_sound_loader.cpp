// Fuzz target: a sound held in memory (an "Audio/" archive entry: narration
// and music in any of the formats the sound layer reads) made into a sound,
// measured, positioned and mixed for a moment on the manual output, as the
// screens play narration and music.
//
// Input: one byte for the start position (in 256ths of the length), then the
// sound file's bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "engine/QuorinException.h"
#include "engine/SoundEngine.h"

namespace
{

SoundEngine& Engine()
{
    static SoundEngine engine(Quorin::Audio::OutputMode::Manual);
    return engine;
}

// A MIDI song of one short note, kept loaded for the whole run: FluidSynth
// shares a soundfont's samples among the synthesizers that have it loaded,
// so with this one alive every MIDI input reads only the presets instead of
// the soundfont's megabytes of samples.
std::unique_ptr<Sound> KeptMidiSong()
{
    static const std::vector<uint8_t> song = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,         // one track, 96 ticks a beat
        'M', 'T', 'r', 'k', 0, 0, 0, 12,                            // 12 bytes of events
        0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0, // note on, off, end
    };
    AudioAsset asset;
    asset.bytes = std::make_shared<std::vector<uint8_t>>(song);
    asset.size = asset.bytes->size();
    try
    {
        return Engine().CreateSoundFromMemory(asset);
    }
    catch (const Quorin::SoundEngineException&)
    {
        return nullptr; // no soundfont here: MIDI inputs are refused anyway
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    // FluidSynth reads a soundfont's samples on OpenMP threads, which by
    // default spin for a while after every load: with a MIDI input every few
    // runs they took a fifth of the target's processor time, on cores that
    // other fuzzing jobs need. Set before the library (loaded with the first
    // MIDI input) starts its threads; a value already set is kept.
    setenv("OMP_WAIT_POLICY", "passive", 0);
    Engine().Init();
    static std::unique_ptr<Sound> kept = KeptMidiSong();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    const uint8_t start = input.Byte();
    AudioAsset asset;
    asset.bytes = std::make_shared<std::vector<uint8_t>>(input.RestBytes());
    asset.size = asset.bytes->size();

    try
    {
        std::unique_ptr<Sound> sound = Engine().CreateSoundFromMemory(asset);
        const unsigned length = sound->GetLength();
        sound->SetPosition(static_cast<unsigned>(static_cast<uint64_t>(length) * start / 256));
        sound->Play();
        // A tenth of a second at the output's rate.
        Engine().GetSystem()->MixManual(static_cast<size_t>(Engine().GetSystem()->GetSampleRate() / 10));
        Engine().Update();
        sound->Stop();
        Engine().Update();
    }
    catch (const Quorin::SoundEngineException&)
    {
        // A file the layer cannot read is refused with this error.
    }
    return 0;
}
