#include "SampleSettings.h"

#include <cstring>
#include <vector>

#include <zephra/BuildSettings.h>

#include "app/Paths.h"
#include "app/ProfileFile.h"
#include "feeds/HMACArchive.h"
#include "presentation/BuiltInFlavors.h"
#include "presentation/Flavor.h"
#include "presentation/Segment.h"
#include "presentation/SegmentFactory.h"

namespace sample_settings
{
namespace
{

struct StationRecord
{
    const char* city;
    const char* id;
    const char* name;
    const char* lonDeg;
    const char* lonMin;
    const char* latDeg;
    const char* latMin;
};

// Public airport station positions, in degrees and minutes.
constexpr StationRecord DesMoines{"Des Moines", "KDSM", "Des Moines Intl", "-93", "39", "41", "32"};
constexpr StationRecord Ames{"Ames", "KAMW", "Ames Municipal", "-93", "37", "41", "59"};
constexpr StationRecord ObservationStations[] = {
    Ames,
    {"Waterloo", "KALO", "Waterloo Regional", "-92", "24", "42", "33"},
    {"Cedar Rapids", "KCID", "Eastern Iowa", "-91", "43", "41", "53"},
    {"Mason City", "KMCW", "Mason City Municipal", "-93", "20", "43", "09"},
    {"Ottumwa", "KOTM", "Ottumwa Regional", "-92", "27", "41", "06"},
    {"Sioux City", "KSUX", "Sioux Gateway", "-96", "23", "42", "24"},
    {"Dubuque", "KDBQ", "Dubuque Regional", "-90", "42", "42", "24"},
};
// Around Des Moines and inside the regional map's window around it, placed
// so that no city's name, temperature or picture touches another city's on
// either regional screen, even with three-character temperatures (the map
// options test checks the drawn boxes). Sioux City, Waterloo and Davenport,
// the nearer choices, each ran into a neighbour: Sioux City's picture into
// Omaha's name, Waterloo's into Des Moines' and Davenport's names.
constexpr StationRecord RegionalStations[] = {
    DesMoines,
    {"Omaha", "KOMA", "Eppley Airfield", "-95", "54", "41", "18"},
    {"Le Mars", "KLRJ", "Le Mars Municipal", "-96", "12", "42", "47"},
    {"Oelwein", "KOLZ", "Oelwein Municipal", "-91", "58", "42", "41"},
    {"Moline", "KMLI", "Quad City International", "-90", "31", "41", "27"},
    {"Kirksville", "KIRK", "Kirksville Regional", "-92", "33", "40", "06"},
};

void SetStation(CityASOS& city, const StationRecord& record, const char* state)
{
    city.SetName(record.city);
    city.m_station.m_id = record.id;
    city.m_station.m_name = record.name;
    city.m_station.m_state = state;
    city.m_station.SetLongitude(record.lonDeg, record.lonMin);
    city.m_station.SetLatitude(record.latDeg, record.latMin);
    // Cities that have a position of their own stand at their station.
    if (auto* placed = dynamic_cast<CityLongLat*>(&city))
        placed->m_longLat = city.m_station.GetLongLat();
}

const char* StateOf(const StationRecord& record)
{
    static const std::pair<const char*, const char*> states[] = {{"KOMA", "NE"}, {"KIRK", "MO"}, {"KMLI", "IL"}};
    for (const auto& [id, state] : states)
        if (std::strcmp(id, record.id) == 0)
            return state;
    return "IA";
}

} // namespace

void MakeLocale(ConfigData& config)
{
    CityHome& home = config.m_home;
    home.SetName("Des Moines");
    home.m_longLat = glm::vec2(-93.6091f, 41.6005f);
    home.m_state = "IA";
    home.m_zone = "060";
    home.m_fips = "153";
    home.m_cwa = "DMX";
    home.m_manualEdit = 0;
    home.HashLocationCodes(home.m_codesDigest);

    SetStation(config.m_ccPrimary, DesMoines, "IA");
    std::strncpy(config.m_ccPrimary.m_ldlName, "Des Moines", sizeof(config.m_ccPrimary.m_ldlName) - 1);
    SetStation(config.m_ccBackup, Ames, "IA");
    for (size_t i = 0; i < ObservationCityCount; ++i)
        SetStation(config.m_obsCityStore[i], ObservationStations[i], "IA");

    config.m_regionalCities.clear();
    for (const StationRecord& record : RegionalStations)
    {
        auto city = std::make_shared<CityRegional>();
        SetStation(*city, record, StateOf(record));
        config.m_regionalCities.push_back(city);
    }
    config.SortRegionalCities();
    config.ResetTravelCities();
    std::strncpy(config.m_extendedForecastTitle, "Des Moines", sizeof(config.m_extendedForecastTitle) - 1);
    config.m_timeZone = "Chicago";
}

std::shared_ptr<Flavor> MakeShortFlavor()
{
    // Longer than the flavor plays.
    constexpr double LineSeconds = 600.0;
    struct Entry
    {
        int key;
        double seconds;
        double page2;
        double page3;
    };
    // Every screen long enough to be seen, short enough for a quick run; the
    // text screens' "x/1/1" spreads x over three pages.
    const Entry entries[] = {
        {segment_key::CurrentConditions, 6.0, 0.0, 0.0}, {segment_key::LatestObservations, 6.0, 0.0, 0.0},
        {segment_key::LocalForecast, 9.0, 1.0, 1.0},     {segment_key::ExtendedForecast, 6.0, 0.0, 0.0},
        {segment_key::Almanac, 6.0, 0.0, 0.0},           {segment_key::Outlook, 6.0, 0.0, 0.0},
        {segment_key::LocalRadar, 8.0, 0.0, 0.0},
    };
    auto flavor = std::make_shared<Flavor>("Sample (short)");
    for (size_t layout = 0; layout < Flavor::LayoutCount; ++layout)
    {
        // Layout 0's Local Update only measures the nowcast; layouts 1 to 3
        // begin with one already and show its pages, 4 s each here.
        std::vector<std::shared_ptr<Segment>>& segments = flavor->m_layouts[layout];
        std::shared_ptr<Segment> update =
            CreateSegment(SegmentPrototypes(), segment_key::LocalUpdate, "", 4.0, 4.0, 4.0);
        if (segments.empty())
            segments.push_back(update);
        else
            segments.front() = update;
        for (const Entry& entry : entries)
            flavor->m_layouts[layout].push_back(
                CreateSegment(SegmentPrototypes(), entry.key, "", entry.seconds, entry.page2, entry.page3));
        flavor->m_radarTimes[layout] = StandardRadarTimes();
        // The lower display line stays on for the whole presentation.
        flavor->m_ldlTimes[layout] = {0.0, LineSeconds};
        flavor->m_ldlTimesNoCrawl[layout] = {0.0, LineSeconds};
    }
    return flavor;
}

std::shared_ptr<Flavor> MakeSampleFlavor()
{
    // Longer than the flavor plays.
    constexpr double LineSeconds = 600.0;
    struct Entry
    {
        int key;
        const char* narration;
        double seconds;
    };
    // Every screen whose data the sample data server answers, then the
    // almanac, which the program works out itself: none of them needs the
    // National Weather Service, so none shows its unavailable form offline.
    // The travel cities screen plays for a time of its own.
    const Entry entries[] = {
        {segment_key::CurrentConditions, "_92_J_CC", 12.0},
        {segment_key::LatestObservations, "", 12.0},
        {segment_key::RegionalObservations, "_92_JM_RO", 12.0},
        {segment_key::RegionalForecast, "_92_DJL_RF", 12.0},
        {segment_key::ExtendedForecast, "_92_J_EF", 16.0},
        {segment_key::TravelForecast, "_92_JL_TF", 1.0},
        {segment_key::Almanac, "_92_JM_AL", 12.0},
    };
    auto flavor = std::make_shared<Flavor>(SampleFlavorName);
    for (size_t layout = 0; layout < Flavor::LayoutCount; ++layout)
    {
        // Layouts 1 to 3 keep the Local Update that they begin with: online,
        // a nowcast's pages play before the sequence.
        for (const Entry& entry : entries)
            flavor->m_layouts[layout].push_back(
                CreateSegment(SegmentPrototypes(), entry.key, entry.narration, entry.seconds, 1.0, 1.0));
        flavor->m_radarTimes[layout] = StandardRadarTimes();
        // The lower display line stays on for the whole presentation.
        flavor->m_ldlTimes[layout] = {0.5, LineSeconds};
        flavor->m_ldlTimesNoCrawl[layout] = {0.5, LineSeconds};
    }
    return flavor;
}

void MakeProfile(ProfileData& profile, const std::string& localePath, const std::shared_ptr<Flavor>& flavor,
                 bool loop)
{
    profile.m_flavors = GetBuiltInFlavors();
    std::shared_ptr<Flavor> played = flavor != nullptr ? flavor : profile.m_flavors.front();
    if (flavor != nullptr)
        profile.m_flavors.push_back(flavor);
    profile.m_seasons.clear();
    profile.CreateDefaultSeasons();
    // Every season plays it: the season is that of the locale's date when the
    // program starts, which need not be this machine's date now.
    for (const std::shared_ptr<Season>& season : profile.m_seasons)
    {
        Season::PlaylistEntry entry;
        std::strncpy(entry.name, "Sample broadcast", sizeof(entry.name) - 1);
        entry.flavor = played;
        season->m_playlist.push_back(entry);
    }
    profile.m_loopContinuously = loop ? 1 : 0;
    profile.m_defaultLocalePath = localePath;
}

OpResult WriteSettings(const std::string& directory, const ProfileData& profile, const ConfigData& config)
{
    const OpResult locale = SaveHMACArchive<ConfigData>(profile.m_defaultLocalePath, config,
                                                        BuildSettings::SeedLocaleFile);
    if (!locale.success)
        return locale;
    return WriteProfileFile(JoinPath(directory, "profile.dat"), profile);
}

} // namespace sample_settings
