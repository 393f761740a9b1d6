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
