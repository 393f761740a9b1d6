// The seasonal playlists' and the flavors' rules that need no window: which
// files a playlist takes, the every-day-taken rule for new seasons, the
// order of the seasons and the year at a glance, and the on/off time lists.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/SeasonRules.h"
#include "app/Simulator.h"
#include "foundation/DateTime.h"

namespace
{

std::shared_ptr<Season> MakeSeason(const char* name, std::vector<Season::SeasonDate> dates)
{
    auto season = std::make_shared<Season>();
    std::snprintf(season->m_name, sizeof season->m_name, "%s", name);
    season->m_dates.insert(dates.begin(), dates.end());
    return season;
}

TEST(SeasonRules, AudioFilesByLowerCaseExtension)
{
    const std::pair<const char*, bool> cases[] = {
        {"/music/a.ogg", true},        {"/music/B.MP3", true},     {"x.Flac", true},
        {"song.aiff", true},           {"tune.s3m", true},         {"/music/notes.txt", false},
        {"/music/ogg", false},         {"/music.ogg/readme", false}, {"/music/a.ogg.bak", false},
    };
    for (const auto& [path, audio] : cases)
        EXPECT_EQ(IsAudioFilePath(path), audio) << path;
    EXPECT_EQ(AudioFileExtensions().size(), 12u);
}

TEST(SeasonRules, NewSeasonNeedsSomeFreeDayOfTheYear)
{
    ProfileData profile;
    EXPECT_TRUE(HasFreeSeasonDay(profile));

    // Every day of a year without 29 February, split over two seasons.
    std::vector<Season::SeasonDate> first;
    std::vector<Season::SeasonDate> second;
    for (uint8_t month = 1; month <= 12; ++month)
        for (uint8_t day = 1; day <= DateTime::DaysInMonth(month); ++day)
            (month <= 6 ? first : second).push_back({month, day});
    ASSERT_EQ(first.size() + second.size(), 365u);
    profile.m_seasons.push_back(MakeSeason("First", first));
    profile.m_seasons.push_back(MakeSeason("Second", second));
    EXPECT_FALSE(HasFreeSeasonDay(profile));

    // One free day, 1 January included, is enough.
    for (const Season::SeasonDate freed : {Season::SeasonDate{1, 1}, Season::SeasonDate{12, 31}})
    {
        profile.m_seasons[freed.month <= 6 ? 0 : 1]->m_dates.erase(freed);
        EXPECT_TRUE(HasFreeSeasonDay(profile)) << int(freed.month) << "/" << int(freed.day);
        profile.m_seasons[freed.month <= 6 ? 0 : 1]->m_dates.insert(freed);
    }
}

TEST(SeasonRules, SeasonsSortByFirstDateUndatedLastAndSummaryByDate)
{
    ProfileData profile;
    profile.m_seasons = {MakeSeason("New", {}), MakeSeason("Summer", {{6, 21}}),
                         MakeSeason("Winter", {{12, 26}, {1, 1}}), MakeSeason("Other", {}),
                         MakeSeason("Spring", {{3, 21}})};
    SortSeasons(profile.m_seasons);
    std::vector<std::string> names;
    for (const auto& season : profile.m_seasons)
        names.push_back(season->m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Winter", "Spring", "Summer", "New", "Other"}));
    EXPECT_EQ(SeasonYearSummary(profile), (std::vector<std::string>{"Jan 01 - Winter", "Mar 21 - Spring",
                                                                    "Jun 21 - Summer", "Dec 26 - Winter"}));
}

TEST(FlavorRules, TimeListsStaySortedWithoutRepeats)
{
    std::vector<double> list;
    AddTimeToList(list, 5.0);
    AddTimeToList(list, 5.0);
    EXPECT_EQ(list, (std::vector<double>{5.0}));
    AddTimeToList(list, 2.0);
    AddTimeToList(list, 7.25);
    EXPECT_EQ(list, (std::vector<double>{2.0, 5.0, 7.25}));
}

// The field holds a float and the list shows thousandths, so a time typed as
// the list shows it is the entry already there, even when that entry came
// from a table in thirtieths of a second: a second entry would be an on/off
// pair a fraction of a millisecond long and turn every later entry's meaning
// round.
TEST(FlavorRules, ATimeTypedAsTheListShowsItIsNoNewEntry)
{
    const std::vector<double> thirtieths{123 / 30.0, 164 / 30.0, 243 / 30.0};
    struct Case
    {
        float typed;
        size_t size;
    };
    for (const Case c : {Case{4.1f, 3}, Case{5.467f, 3}, Case{8.1f, 3}, Case{4.101f, 4}, Case{5.466f, 4}})
    {
        std::vector<double> list = thirtieths;
        AddTimeToList(list, static_cast<double>(c.typed));
        EXPECT_EQ(list.size(), c.size) << c.typed;
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end())) << c.typed;
    }
}

} // namespace
