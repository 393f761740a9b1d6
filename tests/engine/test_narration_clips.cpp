// The sounds of the archive's Audio folder as committed under assets/audio:
// each is decoded and played by the program's own sound layer on its manual
// output (no device), the way a segment plays its narration from archive
// bytes. A narration must fit the screens (they only start one that ends well
// before the screen does), the warning beep must stay short, and none may be
// silent or far off the common level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Sound.h"
#include "engine/SoundEngine.h"
#include "foundation/Assets.h"
#include "foundation/DataManager.h"

namespace
{

const std::string AudioFolder = "Audio/";
const std::string WarnName = "warn";

std::filesystem::path ClipPath(const std::string& name)
{
    return std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets" / "audio" / (name + ".ogg");
}

// The item names of the archive's Audio folder, in index order.
std::vector<std::string> AudioNames()
{
    std::vector<std::string> names;
    for (const std::string& entry : DataManager::BuildNameList())
    {
        if (entry.compare(0, AudioFolder.size(), AudioFolder) == 0)
            names.push_back(entry.substr(AudioFolder.size()));
    }
    return names;
}

AudioAsset ReadClip(const std::string& name)
{
    std::ifstream in(ClipPath(name), std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    AudioAsset asset;
    asset.size = bytes->size();
    asset.bytes = std::move(bytes);
    return asset;
}

struct Measured
{
    unsigned lengthMs = 0;
    double peak = 0.0;     // of the mixed output, full scale 1
    double rms = 0.0;      // over the clip's length
    bool endedInTime = false;
};

double Decibels(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

class NarrationClips : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<SoundEngine>(Quorin::Audio::OutputMode::Manual);
        m_engine->Init();
        m_rate = m_engine->GetSystem()->GetSampleRate();
    }

    // Plays the clip from its archive bytes to its end, measuring what the
    // output receives.
    Measured Play(const std::string& name)
    {
        Measured result;
        std::unique_ptr<Sound> sound = m_engine->CreateSoundFromMemory(ReadClip(name));
        result.lengthMs = sound->GetLength();
        sound->Play();

        const size_t clipFrames = static_cast<size_t>(result.lengthMs) * m_rate / 1000;
        const size_t block = static_cast<size_t>(m_rate) / 10;
        std::vector<float> out(block * 2);
        double sumSquares = 0.0;
        size_t mixed = 0;
        // The clip's length and then a tenth of a second more: by then the
        // layer must have reached its end.
        while (mixed < clipFrames + block)
        {
            EXPECT_EQ(m_engine->GetSystem()->MixManual(block, out.data()), 0);
            for (float sample : out)
            {
                result.peak = std::max(result.peak, static_cast<double>(std::fabs(sample)));
                sumSquares += static_cast<double>(sample) * sample;
            }
            mixed += block;
        }
        m_engine->Update();
        result.endedInTime = !sound->IsPlaying();
        result.rms = std::sqrt(sumSquares / (2.0 * std::max<size_t>(clipFrames, 1)));
        return result;
    }

    std::unique_ptr<SoundEngine> m_engine;
    int m_rate = 0;
};

TEST_F(NarrationClips, EveryAudioEntryOfTheArchiveHasItsClip)
{
    const std::vector<std::string> names = AudioNames();
    ASSERT_EQ(names.size(), 203u);
    EXPECT_EQ(names.front(), WarnName);
    for (const std::string& name : names)
    {
        std::error_code error;
        EXPECT_GT(std::filesystem::file_size(ClipPath(name), error), 0u) << ClipPath(name);
    }
}

// Every clip decodes through the sound layer, lasts 0.5 to 4.5 s (the beep
// under 2 s), plays to its end in that time, sounds, and sits near the level
// of the others.
TEST_F(NarrationClips, EveryClipDecodesFitsAndSounds)
{
    std::vector<double> narrationLevels;
    for (const std::string& name : AudioNames())
    {
        SCOPED_TRACE(name);
        Measured clip;
        try
        {
            clip = Play(name);
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << "cannot play " << ClipPath(name) << ": " << error.what();
            continue;
        }
        const unsigned maxMs = name == WarnName ? 2000u : 4500u;
        EXPECT_GE(clip.lengthMs, 500u);
        EXPECT_LT(clip.lengthMs, maxMs);
        EXPECT_TRUE(clip.endedInTime) << "still playing after its length of " << clip.lengthMs << " ms";
        EXPECT_GT(Decibels(clip.peak), -20.0) << "peak " << clip.peak;
        EXPECT_LE(clip.peak, 1.0);
        EXPECT_GT(Decibels(clip.rms), -30.0) << "rms " << clip.rms;
        if (name != WarnName)
            narrationLevels.push_back(Decibels(clip.rms));
    }
    ASSERT_FALSE(narrationLevels.empty());
    const auto [quietest, loudest] = std::minmax_element(narrationLevels.begin(), narrationLevels.end());
    EXPECT_LT(*loudest - *quietest, 6.0) << "narration levels spread from " << *quietest << " to "
                                         << *loudest << " dBFS";
}

} // namespace
