// The narration catalogue, the choices a segment kind offers, and the start
// rule and volume of a loaded narration, with sounds made in memory on a
// sound engine that mixes only when told to.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Sound.h"
#include "foundation/DataManager.h"
#include "locations/Song.h"
#include "presentation/Narration.h"
#include "presentation/Segment.h"
#include "support/TestSegment.h"

using PresentationTest::SilentWav;
using PresentationTest::TestSegment;

// GetNarrationNames is a map, so its first entry has the smallest key; the empty id sorts before
// every other string. 203 is that entry plus 202 narrations, and comparing addresses checks that
// each call returns the same object.
TEST(NarrationCatalogue, HoldsTheEmptyIdFirstAnd202Narrations)
{
    const auto& names = GetNarrationNames();
    ASSERT_EQ(names.size(), 203u);
    EXPECT_EQ(names.begin()->first, "");
    EXPECT_EQ(names.begin()->second, "None");
    EXPECT_EQ(&names, &GetNarrationNames());

    const std::map<std::string, std::string> samples{
        {"_90E_A_CC", "Early 90 A The Current Conditions"},
        {"_90E_C_RO", "Early 90 C The Current Conditions"},
        {"_90L_JN7_AL", "Late 90 N7 Special Regional Information"},
        {"_90L_M_LF", "Late 90 M Current Conditions (was incorrectly used)"},
        {"_91_E_CR", "91 E The Current Radar.. showing any local precipitation"},
        {"_92_J8L_CR", "92 J 8/92; L 11/92 The Current Local Radar"},
        {"_92_DJL_RF", "92 J/L/94D The Regional Forecast"},
        {"_95_M_LU", "U95 M Local Update (All LU screens)"},
    };
    // Each sample id must occur once and carry exactly this label; the id is streamed with each
    // check so that a failure names it.
    for (const auto& [id, name] : samples)
    {
        ASSERT_EQ(names.count(id), 1u) << id;
        EXPECT_EQ(names.at(id), name) << id;
    }
}

TEST(NarrationCatalogue, EveryNarrationHasItsSoundInTheArchive)
{
    // The archive's entry names go into a set so that each lookup is a single count; a narration's
    // sound is expected under "Audio/" followed by its id.
    const std::vector<std::string> entries = DataManager::BuildNameList();
    const std::set<std::string> names(entries.begin(), entries.end());
    for (const auto& entry : GetNarrationNames())
    {
        if (!entry.first.empty())
        {
            EXPECT_EQ(names.count("Audio/" + entry.first), 1u) << entry.first;
        }
    }
}

TEST(NarrationCatalogue, EveryKindOffersItsOwnNarrations)
{
    // Offered narrations per kind code; the final check requires them to add up to the catalogue's
    // 202.
    const std::map<std::string, size_t> counts{{"CR", 35}, {"LF", 34}, {"RF", 32}, {"CC", 23},
                                               {"AL", 22}, {"EF", 19}, {"TF", 13}, {"RO", 9},
                                               {"OL", 7},  {"LU", 5},  {"LR", 3}};
    size_t total = 0;
    for (const auto& [code, count] : counts)
    {
        TestSegment s;
        s.AddNarrationChoices(code);
        // The extra entry is the empty "no narration" choice, which AddNarrationChoices puts
        // first.
        ASSERT_EQ(s.m_narrationChoices.size(), count + 1) << code;
        EXPECT_EQ(s.m_narrationChoices.front(), "") << code;
        for (size_t i = 1; i < s.m_narrationChoices.size(); ++i)
        {
            const std::string& id = s.m_narrationChoices[i];
            EXPECT_EQ(GetNarrationNames().count(id), 1u) << id;
            EXPECT_NE(id.find("_" + code), std::string::npos) << id;
            // From the second real entry on, each id must be strictly greater than the one before,
            // so the list is sorted with no repeats.
            if (i > 1)
            {
                EXPECT_LT(s.m_narrationChoices[i - 1], id);
            }
        }
        total += count;
    }
    EXPECT_EQ(total, 202u);
}

TEST(NarrationCatalogue, TheCodeMustCloseTheId)
{
    TestSegment lf;
    lf.AddNarrationChoices("LF");
    auto offers = [&](const std::string& id) {
        return std::find(lf.m_narrationChoices.begin(), lf.m_narrationChoices.end(), id) !=
               lf.m_narrationChoices.end();
    };
    // The code may be followed by a digit, as in "_91_N_LF2", while an id of another kind, such as
    // a CC one, is not offered.
    EXPECT_TRUE(offers("_91_N_LF"));
    EXPECT_TRUE(offers("_91_N_LF2"));
    EXPECT_TRUE(offers("_90L_N7_LF2"));
    EXPECT_FALSE(offers("_92_K_CC"));

    TestSegment ro;
    ro.AddNarrationChoices("RO");
    // Because the ids ascend, the first RO choice after the empty one is the smallest RO id.
    EXPECT_EQ(ro.m_narrationChoices[1], "_90E_C_RO");

    // A second call appends a second set.
    TestSegment twice;
    twice.AddNarrationChoices("LR");
    twice.AddNarrationChoices("LR");
    EXPECT_EQ(twice.m_narrationChoices,
              (std::vector<std::string>{"", "_92_JKM_LR", "_95_K_LR1", "_95_M_LR", "", "_92_JKM_LR",
                                        "_95_K_LR1", "_95_M_LR"}));
}

namespace
{

// 1/32 is exact in binary, so sums of ticks are exact and elapsed times can be compared with
// EXPECT_DOUBLE_EQ.
constexpr double Tick = 1.0 / 32.0;

class NarrationStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine.Init();
        ResetSettings();
    }

    // The narration fields on Segment are static and shared by every segment, so each test, and
    // each case of the loop below, starts with narration on, song volume 0.5, scale 1 and
    // narration allowed.
    void ResetSettings()
    {
        m_song.m_narrationEnabled = 1;
        m_song.m_narrationVolume = 0.5f;
        Segment::NarrationSettings = &m_song;
        Segment::NarrationVolumeScale = 1.0f;
        Segment::AllowNarration = true;
    }

    void TearDown() override
    {
        // The song is destroyed with the fixture, so the shared pointer is cleared rather than
        // left pointing at it.
        Segment::NarrationSettings = nullptr;
        Segment::NarrationVolumeScale = 1.0f;
        Segment::AllowNarration = true;
    }

    // Gives the segment a loaded narration of the given length, as Init would.
    void Load(Segment& segment, unsigned milliseconds)
    {
        segment.m_narration = "_92_K_CC";
        segment.m_narrationSound = m_engine.CreateSoundFromMemory(SilentWav(milliseconds));
    }

    // Ticks until the elapsed time passes the given time; returns the
    // elapsed time at which the narration started, or -1.
    static double RunUntil(Segment& segment, double until, double dt = Tick)
    {
        // Each tick runs Update first and then needs both the started flag and a playing sound;
        // the result is the elapsed time after the tick in which both became true.
        while (segment.m_elapsed < until)
        {
            segment.Update(dt);
            if (segment.m_narrationStarted && segment.m_narrationSound->IsPlaying())
                return segment.m_elapsed;
        }
        return -1.0;
    }

    SoundEngine m_engine{Quorin::Audio::OutputMode::Manual};
    Song m_song{"narration-test"};
};

} // namespace

TEST_F(NarrationStart, StartsInTheFirstTickAfterSevenTenths)
{
    TestSegment s;
    Load(s, 2000);
    // 0.7 / Tick is 22.4, so the first tick to pass 0.7 is the 23rd, at 0.71875; the volume 0.5 is
    // the song's 0.5 times scale 1.
    EXPECT_DOUBLE_EQ(RunUntil(s, 5.0), 23 * Tick);
    EXPECT_FLOAT_EQ(s.m_narrationSound->GetVolume(), 0.5f);
}

TEST_F(NarrationStart, ANarrationThatDoesNotFitNeverStarts)
{
    // 0.7 + 5 + 0.5 > 6.
    TestSegment tooLong;
    tooLong.m_duration = 6.0;
    Load(tooLong, 5000);
    EXPECT_EQ(RunUntil(tooLong, 6.0), -1.0);
    EXPECT_FALSE(tooLong.m_narrationStarted);

    // 0.71875 + 5 + 0.5 < 6.25.
    TestSegment fits;
    fits.m_duration = 6.25;
    Load(fits, 5000);
    EXPECT_GT(RunUntil(fits, 6.0), 0.0);
}

TEST_F(NarrationStart, EachConditionCanHoldItBack)
{
    struct Case
    {
        const char* what;
        std::function<void(Segment&)> prepare;
    };
    // Each case changes one thing in a setup that would otherwise narrate. A single Update of 1.0
    // moves elapsed from 0 straight to 1.0, so no tick falls just after 0.7.
    const Case cases[] = {
        {"a first tick that jumps past the window", [](Segment& s) { s.Update(1.0); }},
        {"narration switched off in the song", [this](Segment&) { m_song.m_narrationEnabled = 0; }},
        {"no song", [](Segment&) { Segment::NarrationSettings = nullptr; }},
        {"narration not allowed", [](Segment&) { Segment::AllowNarration = false; }},
        {"the segment never narrates", [](Segment& s) { s.m_noNarration = true; }},
        {"no sound loaded", [](Segment& s) { s.m_narrationSound.reset(); }},
    };
    for (const Case& c : cases)
    {
        // Earlier cases change the shared statics, so they are reset before each case.
        ResetSettings();
        TestSegment s;
        Load(s, 1000);
        c.prepare(s);
        RunUntil(s, 5.0);
        EXPECT_FALSE(s.m_narrationStarted) << c.what;
    }
}

TEST_F(NarrationStart, OneSegmentObjectNarratesOnce)
{
    TestSegment s;
    Load(s, 1000);
    ASSERT_GT(RunUntil(s, 2.0), 0.0);
    s.StopNarration();
    EXPECT_FALSE(s.m_narrationSound->IsPlaying());
    // A second showing starts the elapsed time again but not the narration.
    s.m_elapsed = 0.0;
    EXPECT_EQ(RunUntil(s, 2.0), -1.0);
}

TEST_F(NarrationStart, VolumeFollowsSongAndScale)
{
    TestSegment s;
    Load(s, 2000);
    // The volume is song volume times scale: 0.5 × 0.5 = 0.25.
    Segment::NarrationVolumeScale = 0.5f;
    ASSERT_GT(RunUntil(s, 2.0), 0.0);
    EXPECT_FLOAT_EQ(s.m_narrationSound->GetVolume(), 0.25f);

    // SetNarrationVolume stores the new scale and applies it at once: 0.5 × 0.2 = 0.1.
    s.SetNarrationVolume(0.2f);
    EXPECT_FLOAT_EQ(s.m_narrationSound->GetVolume(), 0.1f);
    EXPECT_FLOAT_EQ(Segment::NarrationVolumeScale, 0.2f);

    // Without a song the scale is still stored, the sound left alone.
    Segment::NarrationSettings = nullptr;
    s.SetNarrationVolume(1.0f);
    EXPECT_FLOAT_EQ(Segment::NarrationVolumeScale, 1.0f);
    EXPECT_FLOAT_EQ(s.m_narrationSound->GetVolume(), 0.1f);
}
