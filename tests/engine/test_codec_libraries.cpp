// FFmpeg and FluidSynth are loaded when the first ASF or MIDI file is
// opened, not mapped with the program; without them those files fail as
// unsupported ones do. This program links the engine alone, so nothing else
// maps the libraries for it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "SoundTestFiles.h"
#include "engine/Sound.h"
#include "engine/SoundEngine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CodecLibraries.h"

namespace
{

// Whether a library with this soname is mapped into this process.
bool Mapped(const std::string& soname)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        if (line.find("/" + soname) != std::string::npos)
            return true;
    }
    return false;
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
