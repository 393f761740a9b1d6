// Test helper of the presentation tests: a song of silence on a sound engine
// whose manual output moves only when the test mixes, with an optional
// linked song, written as WAV files into a temporary folder of its own.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/SoundEngine.h"
#include "engine/audio/AudioSystem.h"
#include "locations/Song.h"
#include "support/TestSegment.h"

namespace PresentationTest
{

class TestMusic
{
public:
    // Song::Engine becomes this music's engine until it goes.
    explicit TestMusic(const std::string& name)
        : m_folder(std::filesystem::temp_directory_path() / ("zephra-" + name + "-" + std::to_string(::getpid())))
    {
        m_engine.Init();
        Song::Engine = &m_engine;
        std::filesystem::create_directories(m_folder);
    }

    ~TestMusic()
    {
        m_songs.clear();
        Song::Engine = nullptr;
        std::filesystem::remove_all(m_folder);
    }

    // A song of the given length, not yet playing.
    std::shared_ptr<Song> MakeSong(const std::string& name, unsigned milliseconds, float volume = 1.0f)
    {
        const std::string path = (m_folder / (name + ".wav")).string();
        const AudioAsset wav = SilentWav(milliseconds);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.bytes->data()), static_cast<std::streamsize>(wav.size));
        auto song = std::make_shared<Song>(path);
        song->m_volume = volume;
        m_songs.push_back(song);
        return song;
    }

    // Lets the output play the given seconds, as the device would.
    void Mix(double seconds)
    {
        Quorin::Audio::System* system = m_engine.GetSystem();
        system->MixManual(static_cast<size_t>(std::lround(seconds * system->GetSampleRate())));
        m_engine.Update();
    }

    SoundEngine& Engine() { return m_engine; }

private:
    SoundEngine m_engine{Quorin::Audio::OutputMode::Manual};
    std::filesystem::path m_folder;
    std::vector<std::shared_ptr<Song>> m_songs;
};

} // namespace PresentationTest
