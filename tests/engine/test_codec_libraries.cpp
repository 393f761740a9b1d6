// FFmpeg and FluidSynth are loaded when the first ASF or MIDI file is
// opened, not mapped with the program; without them those files fail as
// unsupported ones do. SDL is loaded when the audio device is opened; without
// it the sound runs silent. This program links the engine alone, so nothing
// else maps the libraries for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/MappedLibraries.h"
#include "SoundTestFiles.h"
#include "engine/Sound.h"
#include "engine/SoundEngine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CodecLibraries.h"
#include "foundation/Log.h"

namespace
{

using testsupport::Mapped;

// First in this file: nothing before it has opened a device.
TEST(SoundDeviceLibrary, IsMappedOnlyWhenTheDeviceIsOpened)
{
    const std::string soname = Quorin::Audio::SoundDeviceLibrarySoname();
    {
        SoundEngine engine(Quorin::Audio::OutputMode::Manual);
        engine.Init();
        EXPECT_FALSE(Mapped(soname)) << soname << " is mapped before the device is opened";
    }
    // SDL's own silent driver: a device that opens on any machine.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        SoundEngine engine(Quorin::Audio::OutputMode::Auto);
        engine.Init();
        EXPECT_EQ(engine.GetSystem()->GetOutputMode(), Quorin::Audio::OutputMode::Device);
        EXPECT_TRUE(Mapped(soname));
    }
    unsetenv("SDL_AUDIODRIVER");
}

// Without SDL the program runs silent, with the same note as when no device
// opens; a device asked for by itself fails as a device that does not open.
TEST(SoundDeviceLibrary, AMissingLibraryRunsSilent)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string soname = Quorin::Audio::SoundDeviceLibrarySoname();
    Quorin::Audio::ReplaceCodecLibraryForTesting(soname, "libzephra-not-installed.so.0");
    soundtest::LoggedLines().clear();
    LogCallback = &soundtest::CaptureLog;
    {
        SoundEngine engine(Quorin::Audio::OutputMode::Auto);
        ASSERT_NO_THROW(engine.Init());
        EXPECT_EQ(engine.GetSystem()->GetOutputMode(), Quorin::Audio::OutputMode::Null);
        EXPECT_NO_THROW(engine.Update());
    }
    int notes = 0;
    for (const std::string& line : soundtest::LoggedLines())
    {
        if (line.rfind("Sound output: no audio device could be opened (cannot load libzephra-not-installed.so.0", 0) ==
            0)
            ++notes;
    }
    EXPECT_EQ(notes, 1);
    LogCallback = nullptr;

    Quorin::Audio::System system;
    EXPECT_EQ(system.Init(8, Quorin::Audio::OutputMode::Device), Quorin::Audio::ErrOutput);

    Quorin::Audio::ReplaceCodecLibraryForTesting(soname, "");
    unsetenv("SDL_AUDIODRIVER");
}

class CodecLibrariesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<SoundEngine>(Quorin::Audio::OutputMode::Manual);
        m_engine->Init();
        soundtest::WriteBytes(m_dir.File("a.mid"), soundtest::MakeMidi());
        soundtest::WriteBytes(m_dir.File("broken.wma"), soundtest::MakeAsfHead());
    }

    void TearDown() override
    {
        for (const std::string& soname : Quorin::Audio::CodecLibrarySonames())
            Quorin::Audio::ReplaceCodecLibraryForTesting(soname, "");
        m_engine.reset();
    }

    soundtest::TempDir m_dir;
    std::unique_ptr<SoundEngine> m_engine;
};

TEST_F(CodecLibrariesTest, AreMappedOnlyWhenTheirFirstFileIsOpened)
{
    const std::vector<std::string> sonames = Quorin::Audio::CodecLibrarySonames();
    ASSERT_EQ(sonames.size(), 5u);
    for (const std::string& soname : sonames)
        EXPECT_FALSE(Mapped(soname)) << soname << " is mapped before any sound is opened";

    // A damaged ASF file still needs FFmpeg to be judged.
    EXPECT_THROW(m_engine->CreateSound(m_dir.File("broken.wma")), Quorin::SoundFileException);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Mapped(sonames[i])) << sonames[i];
    EXPECT_FALSE(Mapped(sonames[4])) << "FluidSynth is mapped for an ASF file";

    if (!Quorin::Audio::CanPlayMidi())
        GTEST_SKIP() << "no General MIDI soundfont installed";
    EXPECT_NO_THROW(m_engine->CreateSound(m_dir.File("a.mid")));
    EXPECT_TRUE(Mapped(sonames[4]));
}

// Each file kind with each of its libraries missing in turn.
TEST_F(CodecLibrariesTest, AMissingLibraryFailsLikeAnUnsupportedFile)
{
    const std::vector<std::string> sonames = Quorin::Audio::CodecLibrarySonames();
    for (size_t missing = 0; missing < sonames.size(); ++missing)
    {
        const bool midi = missing == 4;
        if (midi && !Quorin::Audio::CanPlayMidi())
            continue; // without a soundfont the library is never asked for
        Quorin::Audio::ReplaceCodecLibraryForTesting(sonames[missing], "libzephra-not-installed.so.0");
        const std::string file = m_dir.File(midi ? "a.mid" : "broken.wma");
        try
        {
            m_engine->CreateSound(file);
            ADD_FAILURE() << "no exception without " << sonames[missing];
        }
        catch (const Quorin::SoundFileException& e)
        {
            EXPECT_STREQ(e.what(), "FMOD error: The file is not in a supported sound format.") << sonames[missing];
        }
        Quorin::Audio::ReplaceCodecLibraryForTesting(sonames[missing], "");
    }
}

} // namespace
