// Songs through the real sound engine on its manual output: nothing reaches a
// device, and the output moves only when the test mixes, so every position is
// exact. The music files are small WAV files written by the test.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Sound.h"
#include "engine/SoundEngine.h"
#include "locations/Song.h"

namespace {

constexpr int OutputRate = 48000; // the manual output's rate
constexpr int FileRate = 8000;

// Mono 16-bit PCM WAV of a quiet tone, `ms` long.
void WriteWav(const std::string& path, unsigned ms)
{
    // The length is widened to 64 bits before multiplying so that long tones cannot overflow; 5000
    // ms gives 40000 frames, and so 80000 data bytes at two bytes per frame.
    const uint32_t frames = static_cast<uint32_t>(static_cast<uint64_t>(ms) * FileRate / 1000);
    const uint32_t dataSize = frames * 2;
    std::string bytes;
    bytes.reserve(44 + dataSize);
    // Appends exactly four characters, the chunk tag, without its terminating zero.
    auto text = [&bytes](const char* t) { bytes.append(t, 4); };
    // Writes the low byte first, because every WAV header field is little-endian.
    auto u16 = [&bytes](uint32_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    text("RIFF");
    // The RIFF size counts everything after its own eight bytes: the 36 remaining header bytes
    // plus the sample data.
    u32(36 + dataSize);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(FileRate);
    // The byte rate is the rate times two bytes per mono 16-bit frame; the two fields after it are
    // the block size (2 bytes) and the bits per sample (16).
    u32(FileRate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataSize);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double value = 3000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / FileRate);
        // Casting through int16_t first keeps the two's-complement bit pattern of negative samples
        // before the bytes are split.
        u16(static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class SongTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps parallel runs of the suite from sharing or deleting
        // each other's files.
        s_dir = std::filesystem::temp_directory_path() / ("zephra-song-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_dir);
        // Written once for the whole suite and shared by every test; the lengths of 70, 60, 20 and
        // 5 seconds are the m_length values the tests expect.
        WriteWav(File("seventy.wav"), 70000);
        WriteWav(File("sixty.wav"), 60000);
        WriteWav(File("twenty.wav"), 20000);
        WriteWav(File("five.wav"), 5000);
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(s_dir); }

    static std::string File(const std::string& name) { return (s_dir / name).string(); }

    void SetUp() override
    {
        // On the manual output, playback moves only when Advance mixes, so positions read between
        // mixes are exact.
        m_engine = std::make_unique<SoundEngine>(Quorin::Audio::OutputMode::Manual);
        m_engine->Init();
        // Song::Engine is static and shared by every Song; it is cleared in TearDown before the
        // engine is destroyed, so it never points at a freed engine.
        Song::Engine = m_engine.get();
    }

    void TearDown() override
    {
        Song::Engine = nullptr;
        m_engine.reset();
    }

    // Lets the output play the given milliseconds, then runs one tick.
    void Advance(unsigned ms)
    {
        // The frame count is ms times 48 frames per millisecond, so Advance(1000) mixes 48000
        // frames; the mix must report 0.
        ASSERT_EQ(m_engine->GetSystem()->MixManual(static_cast<size_t>(ms) * OutputRate / 1000), 0);
        // The tick runs after the mix, so a sound that ended or was stopped during the mix shows
        // in the state checked after Advance.
        m_engine->Update();
    }

    // Builds both songs unloaded with the given offset; nothing is loaded until Load or Play.
    std::shared_ptr<Song> Linked(const std::string& main, const std::string& linked, int32_t offset)
    {
        auto song = std::make_shared<Song>(File(main));
        song->m_linked = std::make_shared<Song>(File(linked));
        song->m_offset = offset;
        return song;
    }

    static std::filesystem::path s_dir;
    std::unique_ptr<SoundEngine> m_engine;
};

std::filesystem::path SongTest::s_dir;

TEST_F(SongTest, LoadNeedsTheEngine)
{
    // Overrides the engine set in SetUp; TearDown clears it again.
    Song::Engine = nullptr;
    Song song(File("five.wav"));
    try
    {
        song.Load();
        FAIL() << "loaded without an engine";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Song: SoundEngine pointer is null!");
    }
    // Play needs the engine as well, because it loads first.
    EXPECT_THROW(song.Play(), std::runtime_error);
}

TEST_F(SongTest, ConstructionCopiesThePathAndSetsDefaults)
{
    // A 5000-character path is cut to 4095 characters, one less than the fixed path buffer, so the
    // terminator fits.
    const Song song(std::string(5000, 'x'));
    EXPECT_EQ(std::string(song.m_path), std::string(4095, 'x'));
    EXPECT_EQ(song.m_start, 0u);
    EXPECT_EQ(song.m_offset, 0);
    EXPECT_EQ(song.m_volume, 1.0f);
    EXPECT_EQ(song.m_linked, nullptr);
    EXPECT_EQ(song.m_narrationEnabled, 0);
    EXPECT_EQ(song.m_narrationVolume, 1.0f);
    EXPECT_EQ(song.m_length, 0u);
    EXPECT_FALSE(song.HasError());
    EXPECT_EQ(song.m_sound, nullptr);
}

TEST_F(SongTest, MissingFileIsAnErrorUntilLoadedAgain)
{
    const std::string path = File("later.wav");
    // Removed first so the first Load fails even if an earlier run left the file behind.
    std::filesystem::remove(path);
    Song song(path);
    song.Load();
    ASSERT_TRUE(song.HasError());
    // rfind with position 0 matches only at the start, so this checks that the text begins with
    // the prefix.
    EXPECT_EQ(song.m_errorText.rfind("FMOD error: ", 0), 0u) << song.m_errorText;
    EXPECT_EQ(song.m_sound, nullptr);

    // Silent and harmless in error.
    song.Play();
    EXPECT_TRUE(song.HasError());
    EXPECT_FALSE(song.IsPlaying());
    EXPECT_FALSE(song.IsPaused());
    EXPECT_FALSE(song.IsAtEnd());
    EXPECT_EQ(song.GetPosition(), 0u);
    song.SetPaused(true);
    song.SetVolume(0.5f);
    song.Stop();
    song.SwitchToLinked(true);

    // The file now exists, so the second Load clears the earlier error and reads the 5000 ms
    // length.
    WriteWav(path, 5000);
    song.Load();
    EXPECT_FALSE(song.HasError()) << song.m_errorText;
    EXPECT_EQ(song.m_length, 5000u);
    std::filesystem::remove(path);
}

TEST_F(SongTest, PlaysPausesAndStops)
{
    Song song(File("five.wav"));
    // Play starts at m_start, so the position right after Play is 500, before any mix.
    song.m_start = 500;
    song.m_volume = 0.5f;
    song.Play();
    ASSERT_FALSE(song.HasError()) << song.m_errorText;
    EXPECT_EQ(song.m_length, 5000u);
    EXPECT_TRUE(song.IsPlaying());
    EXPECT_EQ(song.GetPosition(), 500u);
    EXPECT_EQ(song.m_sound->GetVolume(), 0.5f);

    // 500 + 1000 mixed milliseconds gives 1500.
    Advance(1000);
    EXPECT_EQ(song.GetPosition(), 1500u);

    song.SetPaused(true);
    EXPECT_TRUE(song.IsPaused());
    // While paused, mixing does not move the position.
    Advance(1000);
    EXPECT_EQ(song.GetPosition(), 1500u);
    song.SetPaused(false);
    EXPECT_FALSE(song.IsPaused());
    // 1500 + 250 gives 1750.
    Advance(250);
    EXPECT_EQ(song.GetPosition(), 1750u);

    // Ducking changes the sound, not the song's own volume.
    song.SetVolume(0.1f);
    EXPECT_EQ(song.m_sound->GetVolume(), 0.1f);
    EXPECT_EQ(song.m_volume, 0.5f);
    song.RestoreVolume();
    EXPECT_EQ(song.m_sound->GetVolume(), 0.5f);

    song.Stop();
    Advance(10);
    EXPECT_FALSE(song.IsPlaying());
    // Once stopped, SetVolume leaves the sound's volume at the earlier 0.5.
    song.SetVolume(0.2f); // not playing: nothing
    EXPECT_EQ(song.m_sound->GetVolume(), 0.5f);

    // To the end: the sound stops by itself.
    song.PlayFrom(4900);
    EXPECT_EQ(song.GetPosition(), 4900u);
    Advance(200);
    EXPECT_FALSE(song.IsPlaying());
}

TEST_F(SongTest, PlayFromStartsAtZeroPastTheEnd)
{
    Song song(File("five.wav"));
    // A start inside the song is kept; one at or past the length, such as 5000 for a 5000 ms song,
    // restarts at 0.
    song.PlayFrom(2000);
    EXPECT_EQ(song.GetPosition(), 2000u);
    song.PlayFrom(5000);
    EXPECT_TRUE(song.IsPlaying());
    EXPECT_EQ(song.GetPosition(), 0u);
    song.PlayFrom(123456);
    EXPECT_EQ(song.GetPosition(), 0u);
}

TEST_F(SongTest, AStartPastTheEndPutsTheSongInError)
{
    Song song(File("five.wav"));
    // Unlike PlayFrom, Play with an m_start past the 5000 ms length fails, and the failed sound is
    // released.
    song.m_start = 6000;
    song.Play();
    EXPECT_TRUE(song.HasError());
    EXPECT_NE(song.m_errorText.find("Cannot set position"), std::string::npos) << song.m_errorText;
    EXPECT_EQ(song.m_sound, nullptr);
    EXPECT_FALSE(song.IsPlaying());
}

TEST_F(SongTest, LoadTakesTheLinkedSongsLengthForTheOffsetRange)
{
    auto song = Linked("twenty.wav", "sixty.wav", 0);
    song->Load();
    EXPECT_EQ(song->m_length, 20000u);
    EXPECT_EQ(song->m_linked->m_length, 60000u);
    EXPECT_NE(song->m_linked->m_sound, nullptr);
    // The range runs from minus this song's length (-20000) to the linked song's length (60000).
    EXPECT_EQ(song->m_offsetMin, -20000);
    EXPECT_EQ(song->m_offsetMax, 60000);

    // A linked song that fails keeps its error; this song stays usable and
    // its range stays as it was.
    std::strcpy(song->m_linked->m_path, File("missing.wav").c_str());
    // Sentinel values that show the failed linked load leaves the range untouched.
    song->m_offsetMin = -7;
    song->m_offsetMax = 7;
    song->Play();
    EXPECT_FALSE(song->HasError());
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_TRUE(song->m_linked->HasError());
    EXPECT_EQ(song->m_offsetMin, -7);
    EXPECT_EQ(song->m_offsetMax, 7);
    // Nothing to switch to.
    song->SwitchToLinked(true);
    EXPECT_TRUE(song->IsPlaying());
}

TEST_F(SongTest, SwitchToLinkedStartsAtTheEquivalentPosition)
{
    struct Case
    {
        const char* main;
        int32_t offset;
        unsigned position;
        unsigned expected;
    };
    // The expected start is the position plus the offset, clamped to the linked song: 3000 - 5000
    // is below 0, giving 0; 8000 - 5000 gives 3000; 50000 + 20000 = 70000 passes 60000, giving
    // 59999.
    const Case cases[] = {
        {"twenty.wav", -5000, 3000, 0},      // before the linked song's start: 0
        {"twenty.wav", -5000, 8000, 3000},
        {"twenty.wav", 0, 1234, 1234},
        {"seventy.wav", 20000, 50000, 59999}, // past the linked song's end: its last millisecond
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.offset) + " at " + std::to_string(c.position));
        auto song = Linked(c.main, "sixty.wav", c.offset);
        // The linked song must start at its own volume, not at the main song's.
        song->m_linked->m_volume = 0.25f;
        song->PlayFrom(c.position);
        ASSERT_EQ(song->GetPosition(), c.position);
        song->SwitchToLinked(true);
        EXPECT_TRUE(song->m_linked->IsPlaying());
        EXPECT_EQ(song->m_linked->GetPosition(), c.expected);
        EXPECT_EQ(song->m_linked->m_sound->GetVolume(), 0.25f);
        // The switch records the main song's position and the linked song's start, which switching
        // back uses.
        EXPECT_EQ(song->m_switchPosition, c.position);
        EXPECT_EQ(song->m_linkedStart, c.expected);

        // Switching again while the linked song plays changes nothing.
        song->SwitchToLinked(true);
        EXPECT_EQ(song->m_linkedStart, c.expected);
        EXPECT_EQ(song->m_linked->GetPosition(), c.expected);

        // After a mix, the main song has stopped; Stop then ends the linked song before the next
        // case.
        Advance(10);
        EXPECT_FALSE(song->IsPlaying());
        song->Stop();
    }
}

TEST_F(SongTest, SwitchingBackResumesWhereTheSongWouldBe)
{
    // Offset 1000 maps main position 5000 to linked 6000; after 10000 ms, switching back gives
    // 15000, which is both 5000 + 10000 and linked 16000 - 1000.
    auto song = Linked("twenty.wav", "sixty.wav", 1000);
    song->m_volume = 0.8f;
    song->PlayFrom(5000);
    song->SwitchToLinked(true);
    EXPECT_EQ(song->m_linked->GetPosition(), 6000u);
    Advance(10000);
    song->SwitchToLinked(false);
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_EQ(song->GetPosition(), 15000u);
    EXPECT_EQ(song->m_sound->GetVolume(), 0.8f);
    Advance(10);
    EXPECT_FALSE(song->m_linked->IsPlaying());

    // Not switched: switching back does nothing.
    song->SwitchToLinked(false);
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_GE(song->GetPosition(), 15000u);
}

TEST_F(SongTest, SwitchingBackPastTheEndLeavesTheLinkedSongPlaying)
{
    auto song = Linked("twenty.wav", "sixty.wav", 0);
    song->PlayFrom(15000);
    song->SwitchToLinked(true);
    Advance(10000);
    // 15000 + 10000 = 25000 lies past the main song's 20000, so it cannot resume and the linked
    // song keeps playing.
    song->SwitchToLinked(false); // 25000 lies past this song's 20000
    EXPECT_TRUE(song->m_linked->IsPlaying());
    EXPECT_FALSE(song->IsPlaying());
    EXPECT_EQ(song->m_linked->GetPosition(), 25000u);

    // Stopping the song stops its linked chain.
    song->Stop();
    Advance(10);
    EXPECT_FALSE(song->m_linked->IsPlaying());
}

TEST_F(SongTest, UnloadReleasesTheChainAndKeepsErrors)
{
    auto song = Linked("five.wav", "five.wav", 0);
    // A three-song chain whose last song fails to load.
    song->m_linked->m_linked = std::make_shared<Song>(File("missing.wav"));
    song->Load();
    ASSERT_NE(song->m_sound, nullptr);
    ASSERT_NE(song->m_linked->m_sound, nullptr);
    EXPECT_TRUE(song->m_linked->m_linked->HasError());
    // Unloading releases every sound down the chain, but the third song's load error survives it.
    song->UnloadSounds();
    EXPECT_EQ(song->m_sound, nullptr);
    EXPECT_EQ(song->m_linked->m_sound, nullptr);
    EXPECT_TRUE(song->m_linked->m_linked->HasError());
    EXPECT_FALSE(song->IsPlaying());
    song->SwitchToLinked(true); // without sounds: nothing
    EXPECT_FALSE(song->m_linked->IsPlaying());
}

} // namespace
