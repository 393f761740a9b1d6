// Writes the seed corpora of the fuzz targets (corpus/<target>/) from our own
// test fixtures: replies written by the loopback server's byte writers,
// settings payloads saved by the program, GIFs and sound files made by the
// tests' own writers, the archive's own glyph table and narration clip. Not
// part of the normal build (target zephra_fuzz_seeds); run it from the source
// tree's tests/fuzz folder after a change of a saved form, and commit what it
// writes:
//   build/tests/fuzz/zephra_fuzz_seeds tests/fuzz/corpus
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sndfile.h>

#include "FuzzSupport.h"
#include "app/ProfileFile.h"
#include "FeedReplies.h"
#include "engine/SoundTestFiles.h"
#include "engine/support/GifWriting.h"
#include "feeds/RadarCache.h"
#include "foundation/DataManager.h"
#include "locations/ConfigData.h"
#include "presentation/Flavor.h"
#include "segments/CurrentConditions92.h"
#include "locations/support/LocaleWriter.h"

namespace
{

using Bytes = std::vector<uint8_t>;

// 2024-03-01 00:00:00 UTC.
constexpr int64_t March2024 = 1709251200;

// Set once in main from the single command-line argument; every seed lands in a folder of its
// target beneath it, and WriteRegression places its inputs beside it.
std::filesystem::path g_root;

// Creates the target's folder when it is missing, writes the bytes unchanged and prints the
// target, name and size of each seed written.
void Write(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const std::filesystem::path folder = g_root / target;
    std::filesystem::create_directories(folder);
    // Opening with trunc means a rerun replaces a seed of the same name whole, so a shorter new
    // form leaves no old bytes behind.
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s/%s: %zu bytes\n", target.c_str(), name.c_str(), bytes.size());
}

// An input too large to fuzz from (libFuzzer would make every input of its
// size) goes to the replayed-only inputs beside the corpora.
void WriteRegression(const std::string& target, const std::string& name, const Bytes& bytes)
{
    // The corpus folder may be named with a trailing separator.
    const std::filesystem::path corpus = g_root.has_filename() ? g_root : g_root.parent_path();
    // With the root "tests/fuzz/corpus" or "tests/fuzz/corpus/", corpus is the same folder either
    // way, so the input goes to "tests/fuzz/regressions/<target>/<name>". Unlike Write, nothing is
    // printed.
    const std::filesystem::path folder = corpus.parent_path() / "regressions" / target;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The text's bytes are written as they stand: no terminator is added and no carriage returns are
// removed.
void WriteText(const std::string& target, const std::string& name, const std::string& text)
{
    Write(target, name, Bytes(text.begin(), text.end()));
}

// The path is taken relative to ZEPHRA_SOURCE_DIR, not the working folder. A file that cannot be
// opened throws; main catches nothing, so the run ends there.
Bytes ReadSource(const std::string& relative)
{
    std::ifstream in(std::filesystem::path(ZEPHRA_SOURCE_DIR) / relative, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + relative);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Used mostly to put a target's leading bytes ahead of a body, as in Concat({0, 2}, reports).
Bytes Concat(const Bytes& head, const Bytes& tail)
{
    Bytes all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

// ---- GIF reader -------------------------------------------------------------

// A picture of width x height with index (x + y) % colours, one image or two
// (the second with its own table and a transparent index).
Bytes MakeGif(int width, int height, bool second)
{
    // Four colours, so every index the raster holds (0 to 3) is in the global table.
    const std::vector<RGBAColor> global = {RGBAColor(0, 0, 0, 255), RGBAColor(4, 233, 231, 255),
                                           RGBAColor(1, 159, 244, 255), RGBAColor(3, 0, 244, 255)};
    // Row-major, one byte per pixel. For 4 x 3 the rows are 0 1 2 3, then 1 2 3 0, then 2 3 0 1.
    Bytes raster(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            raster[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x + y) % 4);
    Bytes bytes;
    GifFileType* gif = EngineTest::OpenGifWriter(bytes, width, height, global);
    EngineTest::AddGifImage(gif, 0, 0, width, height, raster);
    if (second)
    {
        // The second image's own table has only two colours, so each index is brought into 0 or 1
        // before it is added.
        for (uint8_t& index : raster)
            index %= 2;
        EngineTest::AddGifImage(gif, 0, 0, width, height, raster,
                                {RGBAColor(255, 255, 255, 255), RGBAColor(200, 30, 30, 255)}, 0);
    }
    // Called last, after every image has been added to the writer.
    EngineTest::SpewGif(gif);
    return bytes;
}

// Each seed is five leading bytes followed by a whole GIF; the three differ in those bytes, the
// picture's size and whether a second image is present.
void GifSeeds()
{
    Write("gif_reader", "whole_4x3", Concat({0, 0, 0, 0, 0}, MakeGif(4, 3, false)));
    Write("gif_reader", "crop_palette_second_image", Concat({1, 1, 2, 2, 0x81}, MakeGif(6, 5, true)));
    Write("gif_reader", "crop_past_edge", Concat({30, 0, 50, 2, 0}, MakeGif(40, 3, false)));
}

// ---- Archive index --------------------------------------------------------------

void U64(Bytes& out, uint64_t value)
{
    // Little-endian: the lowest byte goes first, so 2 is written as 02 followed by seven zero
    // bytes.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One record per name: every entry one 16-byte chunk of its own, except the
// first, which comes in two chunks stored in reverse order.
Bytes MakeIndex()
{
    // An unsplit record is 8 + 16 + 1 + 3 × 8 = 49 bytes, and the split first record is 73 bytes.
    Bytes index;
    for (size_t i = 0; i < DataManager::EntryCount; ++i)
    {
        const bool split = i == 0;
        U64(index, split ? 2 : 1);
        for (int k = 0; k < 16; ++k)
            index.push_back(static_cast<uint8_t>(i * 7 + k));
        index.push_back(split ? 5 : 0);
        // Each chunk: file offset, size, destination.
        const std::vector<uint64_t> chunks =
            split ? std::vector<uint64_t>{16 * 1000, 16, 16, 16 * 1001, 16, 0} : std::vector<uint64_t>{16 * i, 16, 0};
        for (uint64_t value : chunks)
            U64(index, value);
    }
    return index;
}

void IndexSeeds()
{
    const Bytes index = MakeIndex();
    Write("archive_index", "whole_index", index);
    // Cuts the index inside a record. Needs at least 1000 bytes, which takes 20 entries (73 + 19 ×
    // 49 = 1004); 19 give only 955.
    Write("archive_index", "cut_short", Bytes(index.begin(), index.begin() + 1000));
}

// ---- Settings files ------------------------------------------------------------

void LocaleSeeds()
{
    // A default-constructed ConfigData, saved in the in-memory form SavePayload gives.
    ConfigData plain;
    Write("locale_file", "default_locale", fuzzing::SavePayload(plain));

    ConfigData filled;
    filled.m_home.SetName("Boston");
    filled.m_home.m_longLat = glm::vec2(-71.06f, 42.36f);
    filled.m_ccPrimary.SetName("Boston");
    filled.m_ccPrimary.m_station.m_id = "KBOS";
    filled.m_obsCityStore[0].SetName("Worcester");
    filled.m_obsCityStore[0].m_station.m_id = "KORH";
    for (const char* name : {"Albany", "Hartford"})
    {
        auto city = std::make_shared<CityRegional>();
        city->SetName(name);
        filled.m_regionalCities.push_back(city);
    }
    // The same shared_ptr goes in twice, so cereal saves the city once and the second element as a
    // reference to it.
    filled.m_regionalCities.push_back(filled.m_regionalCities.front()); // shared twice
    std::snprintf(filled.m_extendedForecastTitle, sizeof filled.m_extendedForecastTitle, "%s", "BOSTON AREA");
    filled.m_regionalMapOffset = glm::ivec2(12, -7);
    filled.m_lastScrollBulletin = std::make_shared<NWSBulletinData>(
        testsupport::BulletinPiece("TOR", March2024, March2024 + 3600, "TORNADO WARNING FOR SUFFOLK COUNTY"));
    // Both bulletin members point to one object, which gives the archive a second shared
    // reference.
    filled.m_lastCrawlBulletin = filled.m_lastScrollBulletin;
    filled.m_timeZone = "New_York";
    Write("locale_file", "filled_locale", fuzzing::SavePayload(filled));
}

void ProfileSeeds()
{
    // The profile is written to a file in a temporary folder because WriteProfileFile writes to a
    // path; the seed is then read back from it.
    soundtest::TempDir folder;
    const std::string path = folder.File("profile.dat");
    ProfileData profile;
    profile.CreateDefaultSeasons();
    Season::PlaylistEntry entry;
    std::snprintf(entry.name, sizeof entry.name, "%s", "Morning");
    entry.song = std::make_shared<Song>("music/morning.ogg");
    entry.weight = 3;
    profile.m_seasons.front()->m_playlist.push_back(entry);
    // Copying the entry copies its shared_ptr, so both seasons' playlists share one Song.
    profile.m_seasons.back()->m_playlist.push_back(entry); // the same song twice
    profile.m_crawlSchedule = {0, 1, -1, 2, -1, -1, 3, -1, 9, -1};
    profile.m_logoPath = "logo.png";
    if (!WriteProfileFile(path, profile).success)
        throw std::runtime_error("cannot write " + path);
    const Bytes file = soundtest::ReadBytes(path);
    // Only the bytes after the file's first 32 make the seed, so the file must hold at least 32
    // bytes.
    Write("profile_file", "default_seasons_two_entries", Bytes(file.begin() + 32, file.end()));

    // A flavor whose layout holds one screen twice, played by a season; and
    // the same payload with the repeat made to name the flavor (object 1).
    auto payloadOf = [&](const std::vector<std::shared_ptr<Segment>>& layout) {
        // Each call writes a profile with one flavor whose first layout is the given list, and a
        // season whose only playlist entry names that flavor.
        ProfileData withFlavor;
        auto flavor = std::make_shared<Flavor>("Shared (1999)");
        for (auto& each : flavor->m_layouts)
            each.clear();
        flavor->m_layouts[0] = layout;
        withFlavor.m_flavors = {flavor};
        auto season = std::make_shared<Season>();
        season->m_playlist.resize(1);
        season->m_playlist[0].flavor = flavor;
        withFlavor.m_seasons = {season};
        if (!WriteProfileFile(path, withFlavor).success)
            throw std::runtime_error("cannot write " + path);
        const Bytes written = soundtest::ReadBytes(path);
        return Bytes(written.begin() + 32, written.end());
    };
    const auto screen = std::make_shared<CurrentConditions92>();
    // The second element is the object already saved, so it is written as a reference to it.
    const Bytes shared = payloadOf({screen, screen});
    Write("profile_file", "flavor_with_a_shared_screen", shared);
    const Bytes twoScreens = payloadOf({screen, std::make_shared<CurrentConditions92>()});
    // The two payloads match up to the second screen. In shared that byte is the repeat's
    // reference and in twoScreens it is a new object. If no byte differs, at ends at shared.size()
    // and .at below throws std::out_of_range.
    size_t at = 0;
    while (at < shared.size() && shared[at] == twoScreens[at])
        ++at;
    Bytes namesFlavor = shared;
    namesFlavor.at(at) = 1; // the repeat's number, little-endian: 1
    Write("profile_file", "screen-of-the-other-kind", namesFlavor);
}

void RadarCacheSeeds()
{
    // A cache with no frames gives the smallest payload.
    RadarCache cache;
    Write("radar_cache", "empty", fuzzing::SavePayload(cache));
    auto frame = std::make_shared<Bytes>(MakeGif(8, 8, false));
    // The frames are keyed by time points 420 s apart.
    cache[std::chrono::system_clock::from_time_t(March2024)] = frame;
    cache[std::chrono::system_clock::from_time_t(March2024 + 420)] = frame; // the same bytes twice
    // A frame of three bytes that are no GIF, unlike the other two frames.
    cache[std::chrono::system_clock::from_time_t(March2024 + 840)] = std::make_shared<Bytes>(Bytes{1, 2, 3});
    Write("radar_cache", "three_frames_two_shared", fuzzing::SavePayload(cache));
}

void AstronomicalSeeds()
{
    testsupport::ByteWriter writer;
    // The fields follow in a fixed order: 86400 s (one day), two time points a day apart, an empty
    // text and a flag.
    writer.ArchiveStart().ClassVersion("AstronomicalData", 1).ClassVersion("DownloadableData", 1);
    writer.I64(86400).TimePoint(March2024).TimePoint(March2024 + 86400).Text("").Bool(true);
    writer.I32(2);
    // Each U64 count comes right before that many time points: 2 here, then 1 on the next line.
    writer.U64(2).TimePoint(March2024 + 11 * 3600).TimePoint(March2024 + 35 * 3600);
    writer.U64(1).TimePoint(March2024 + 23 * 3600);
    Write("astronomical_table", "civil_twilight_table", writer.Data());
}

// ---- Text products ---------------------------------------------------------------

void TextSeeds()
{
    // The fixtures are copied unchanged from tests/feeds/data, file names included.
    for (const char* name : {"zone_maz005.txt", "zone_holiday_maz014.txt", "zone_span_riz002.txt"})
        Write("zone_forecast", name, ReadSource(std::string("tests/feeds/data/") + name));
    for (const char* name : {"nowcast_maz005.txt", "nowcast_plain_maz005.txt"})
        Write("nowcast", name, ReadSource(std::string("tests/feeds/data/") + name));
    Write("outlook_kml", "lead14_temp.kml", ReadSource("tests/feeds/data/outlooks/lead14_temp.kml"));
    Write("outlook_kml", "lead14_prcp.kml", ReadSource("tests/feeds/data/outlooks/lead14_prcp.kml"));
    Write("precip_csv", "daily.csv", ReadSource("tests/feeds/data/precip/daily.csv"));
    // An HTML page where a CSV is expected.
    WriteText("precip_csv", "error_page", "<html><body>Service unavailable</body></html>\n");

    WriteText("nws_stamp", "stamp_and_headline",
              "FPUS51 KBOX 010830\nExpires:202403012100;\n\n...WIND ADVISORY IN EFFECT\nUNTIL 6 PM...\n.TODAY...SUNNY.\n");
    WriteText("nws_stamp", "leap_day", "Expires:202402291159;\n");
    // The stamp has 7 digits where the others have 12, followed by a headline line.
    WriteText("nws_stamp", "no_stamp", "Expires:2024030;\n...HEADLINE...\n");

    // Seven stamps, one per line, whose last four digits rise by seven each time.
    WriteText("mosaic_times", "list",
              "20240301_0002\n20240301_0009\n20240301_0016\n20240301_0023\n20240301_0030\n20240301_0037\n"
              "20240301_0044\n");
    // Holds a stamp inside other text, the same stamp on its own line, and a stamp with a leading
    // letter and 7 digits before the underscore.
    WriteText("mosaic_times", "junk_and_repeats", "header 20240301_0002 junk\n20240301_0002\nx2024030_0009\n");
}

// ---- Data-server replies ------------------------------------------------------------

void ReplySeeds()
{
    testsupport::ReportRecord boston;
    boston.downloadAt = March2024;
    boston.expiresAt = March2024 + 600;
    boston.rawData = "KBOS 010054Z 27012G20KT 10SM FEW050 04/M06 A3012";
    boston.ldlConditions = "Partly Cloudy";
    boston.conditions = "Partly Cloudy";
    boston.icon = "PartlyCloudy1";
    boston.tableConditions = "P Cldy";
    boston.pressure = "30.12";
    boston.pressureTendency = "R";
    boston.ceiling = 5000;
    boston.dewpoint = -6;
    boston.windDirection = 270;
    boston.temperature = 4;
    boston.windSpeed = 14;
    boston.windGust = 23;
    boston.visibility = 10;
    boston.observedAt = March2024 - 360;
    testsupport::ReportRecord missing;
    // Only badData is set; every other field keeps its default.
    missing.badData = true;
    const Bytes reports = testsupport::ObservationReply({boston, missing});
    Write("observations_reply", "first_of_two", Concat({0, 2}, reports));
    Write("observations_reply", "second_of_two_missing", Concat({1, 0}, reports));
    // Unlike the two seeds above, this reply holds a single record.
    Write("observations_reply", "beyond_the_list", Concat({3, 250}, testsupport::ObservationReply({boston})));

    testsupport::ForecastPeriod today;
    today.high = "45";
    today.low = "30";
    today.image = "PartlyCloudy1";
    today.forecast = "Partly sunny, with a high near 45. West wind 10 to 15 mph.";
    today.abrevForecast = "Partly Sunny";
    today.day = "Friday";
    today.early90sImage = "PartlyCloudy";
    today.code16 = 3;
    today.expiresAt = March2024 + 3600;
    // Copied from today, then given an empty high, its own day name and the bad-data mark.
    testsupport::ForecastPeriod tonight = today;
    tonight.high = "";
    tonight.day = "Friday Night";
    tonight.badData = true;
    Write("forecasts_reply", "two_periods", Concat({1}, testsupport::ForecastReply(false, true, {today, tonight})));
    Write("forecasts_reply", "server_error", Concat({0}, testsupport::ForecastReply(true, false, {})));

    // The same stamp is passed as the first argument to both BulletinReply calls below.
    const std::string after = testsupport::Timestamp14(March2024);
    // Each bulletin expires 86400 × 3650 s, that is 3650 days, after it begins.
    Write("bulletins_reply", "two_bulletins",
          testsupport::BulletinReply(
              after, {testsupport::BulletinPiece("TOR", March2024, March2024 + 86400 * 3650, "TORNADO WARNING"),
                      testsupport::BulletinPiece("SPS", March2024, March2024 + 86400 * 3650,
                                                 "SPECIAL WEATHER STATEMENT\nGUSTY WINDS")}));
    Write("bulletins_reply", "none", testsupport::BulletinReply(after, {}));
    // A piece written by hand rather than by BulletinPiece, with a code the other seeds do not
    // use.
    Write("bulletins_reply", "unknown_code", testsupport::BulletinReply(after, {"XYZ,2024,2025\x01TEXT"}));
}

void LoginSeeds()
{
    // The byte order marker, then the data version 4.0.203, least significant byte first.
    testsupport::ByteWriter writer;
    writer.ArchiveStart().U32(0x040000CB);
    Write("login_reply", "version_4_0_203", writer.Data());
    // Only two bytes, shorter than the four-byte value above.
    Write("login_reply", "too_short", Bytes{1, 0xCB});
}

// ---- Glyph table and sounds ---------------------------------------------------------

void GlyphSeeds()
{
    // The glyph table is read from the assets, as the program ships it.
    const Bytes table = ReadSource("assets/fonts/tarnixa-bin.bin");
    // The count must fit in one byte, so it is exact only for tables of up to 255 16-byte records.
    const uint8_t records = static_cast<uint8_t>(table.size() / 16);
    const std::string text = "THUNDERSTORMS POSSIBLE AFTER MIDNIGHT. LOWS IN THE UPPER 50S.";
    Write("glyph_table", "tarnixa_wrap_200",
          Concat(Concat({records, 200, 0, 0, 24}, table), Bytes(text.begin(), text.end())));
    // The same table and text as above, under other leading bytes.
    Write("glyph_table", "tarnixa_narrow_spaced",
          Concat(Concat({records, 10, 0, 2, 255}, table), Bytes(text.begin(), text.end())));
}

void SoundSeeds()
{
    // Each sound is written to a file first and read back, because the writers take a path; a
    // single leading byte precedes each file.
    soundtest::TempDir folder;
    const std::string wav = folder.File("tone.wav");
    soundtest::WriteSine(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 400);
    Write("sound_loader", "tone.wav", Concat({0}, soundtest::ReadBytes(wav)));
    const std::string wma = folder.File("tone.wma");
    soundtest::WriteWma(wma, 8000, 1, 800);
    Write("sound_loader", "tone.wma", Concat({128}, soundtest::ReadBytes(wma)));
    Write("sound_loader", "square.mod", Concat({64}, soundtest::MakeMod()));
    Write("sound_loader", "note.mid", Concat({0}, soundtest::MakeMidi()));
    // Unlike the others, this file is taken from the assets, not made by a test writer.
    Write("sound_loader", "warn.ogg", Concat({200}, ReadSource("assets/audio/warn.ogg")));
}


// ---- Inputs of mended faults ------------------------------------------------------
//
// Each shows a fault that was mended: replayed with the corpora, they keep it
// mended. (The earlier ones, named the same way, came from fuzzing.)

// The first of the bytes where the two differ, set to the value: the way to a
// byte that no writer of a sane value would write.
Bytes WithByteAtDifference(Bytes bytes, const Bytes& other, uint8_t value)
{
    // Example: {1, 2, 3} against {1, 5, 3} with value 9 gives {1, 9, 3}. If other is a shorter
    // prefix of bytes, the byte just past its end is the one set.
    size_t at = 0;
    while (at < bytes.size() && at < other.size() && bytes[at] == other[at])
        ++at;
    // Equal strings, or bytes being a prefix of other, leave no byte to change.
    if (at == bytes.size())
        throw std::runtime_error("the two byte strings do not differ");
    bytes[at] = value;
    return bytes;
}

void LocaleFaultSeeds()
{
    using localetest::LocaleLayout;
    using localetest::LocaleWriter;
    // Each call builds a writer for one layout and returns only its payload.
    auto payload = [](const LocaleLayout& layout) { return LocaleWriter(layout).Payload(); };

    LocaleLayout bigEndian;
    bigEndian.bigEndian = true;
    Write("locale_file", "big-endian", payload(bigEndian));

    LocaleLayout leftovers;
    // The explicit lengths keep each embedded '\0' and what follows it: 5 + 1 + 8 = 14, 4 + 1 + 8
    // = 13 and 5 + 1 + 1 = 7. A bare literal would stop at the '\0'.
    leftovers.title.assign("7-Day\0leftover", 14);
    leftovers.homeName.assign("Ames\0old name", 13);
    leftovers.primaryName.assign("Boone\0x", 7);
    Write("locale_file", "bytes-after-terminators", payload(leftovers));

    LocaleLayout radarFlag;
    radarFlag.radarCurrentByte = 2;
    Write("locale_file", "radar-current-byte-2", payload(radarFlag));

    LocaleLayout bulletinFlag;
    bulletinFlag.bulletinActiveByte = 2;
    Write("locale_file", "bulletin-active-byte-2", payload(bulletinFlag));

    LocaleLayout bulletinYear;
    bulletinYear.bulletinExpiresYear = 3000;
    Write("locale_file", "bulletin-expires-year-3000", payload(bulletinYear));

    LocaleLayout radarInterval;
    // 2 to the power 62 seconds.
    radarInterval.radarInterval = int64_t(1) << 62;
    Write("locale_file", "radar-interval-2-62", payload(radarInterval));
}

void ReplyFaultSeeds()
{
    testsupport::ReportRecord good;
    good.downloadAt = March2024;
    good.expiresAt = March2024 + 600;
    good.rawData = "KBOS 010054Z 27012KT 10SM CLR 04/M06 A3012";
    testsupport::ReportRecord bad = good;
    bad.badData = true;
    // The good reply with the byte where it first differs from the bad one set to 2, a value
    // neither writer produces at that place.
    Write("observations_reply", "bad-data-byte-2",
          Concat({0, 0}, WithByteAtDifference(testsupport::ObservationReply({good}),
                                              testsupport::ObservationReply({bad}), 2)));
    testsupport::ReportRecord longInterval = good;
    longInterval.intervalSeconds = int64_t(1) << 62;
    Write("observations_reply", "interval-2-62", Concat({0, 0}, testsupport::ObservationReply({longInterval})));

    testsupport::ForecastPeriod period;
    period.high = "45";
    period.day = "Friday";
    period.expiresAt = March2024 + 3600;
    // The same method for forecasts: the reply made with the second flag false gets a 2 at its
    // first byte that differs from the reply made with it true.
    Write("forecasts_reply", "high-first-byte-2",
          Concat({0}, WithByteAtDifference(testsupport::ForecastReply(false, false, {period}),
                                           testsupport::ForecastReply(false, true, {period}), 2)));

    // A 200 reply without a byte: the failure must say what happened.
    Write("observations_reply", "empty-reply", Bytes{0, 0});
    Write("forecasts_reply", "empty-reply", Bytes{0});
    Write("bulletins_reply", "empty-reply", Bytes{});

    // More pieces than the set keeps, each its own bulletin.
    std::vector<std::string> pieces;
    // Six codes taken in turn, each piece starting 60 s after the last.
    static const char* const codes[] = {"TOR", "SVR", "FFW", "SPS", "WSW", "FLS"};
    for (int i = 0; i < 300; ++i)
    {
        pieces.push_back(testsupport::BulletinPiece(codes[i % 6], March2024 + 60 * i, March2024 + 86400 * 3650,
                                                    "BULLETIN " + std::to_string(i)));
    }
    // 300 bulletins make too large an input to fuzz from, so it is only replayed.
    WriteRegression("bulletins_reply", "more-bulletins-than-kept", testsupport::BulletinReply(testsupport::Timestamp14(March2024), pieces));
}

void TextFaultSeeds()
{
    // 31 April rolls over to 1 May, as the civil calendar does it.
    WriteText("nws_stamp", "april-31", "Expires:202404310000;\n...HEADLINE...\n");
    // A stamp of all nines between two ordinary stamps.
    WriteText("mosaic_times", "stamp-99999999_9999", "20240301_0002\n99999999_9999\n20240301_0009\n");

    // More stamps than the list keeps, listed twice over.
    std::string list;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 1500; ++i)
        {
            char stamp[32];
            // For i = 700 the fields are 02, 05, 04 and 40. Each line is 14 bytes with its
            // newline, so both passes give 3000 × 14 = 42000 bytes.
            std::snprintf(stamp, sizeof stamp, "2024%02d%02d_%02d%02d\n", 1 + i / 600, 1 + i / 24 % 25, i % 24,
                          i % 60);
            list += stamp;
        }
    }
    WriteRegression("mosaic_times", "3000-stamps-repeated", Bytes(list.begin(), list.end()));

    const Bytes table = ReadSource("assets/fonts/tarnixa-bin.bin");
    const uint8_t records = static_cast<uint8_t>(table.size() / 16);
    // 4 + 80000 + 4 = 80008 characters, with a single word of 80000 between two short ones.
    const std::string word = "SEE " + std::string(80000, 'W') + " END";
    WriteRegression("glyph_table", "word-of-80000", Concat(Concat({records, 200, 0, 0, 24}, table), Bytes(word.begin(), word.end())));

    // Braces pick the initializer-list constructor, so std::string{10, 0} is two characters of
    // values 10 and 0, not ten zero bytes.
    WriteText("word_wrap", "short-words-whole", std::string{10, 0} + "THUNDERSTORMS POSSIBLE");
    WriteText("word_wrap", "long-word-cut", std::string{8, 1} + "  A WINDCHILLADVISORY\tIN EFFECT  ");
    WriteText("word_wrap", "no-limit", std::string{0, 0} + "ONE LINE ONLY ");
}

// Writes the seeds of all three groups.
void FaultSeeds()
{
    LocaleFaultSeeds();
    ReplyFaultSeeds();
    TextFaultSeeds();
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the corpus folder; anything else prints the usage line and ends with
    // status 2.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    // Mutes the log and points every server address at the loopback discard port before any seed
    // is built.
    fuzzing::QuietSetUp();
    GifSeeds();
    IndexSeeds();
    LocaleSeeds();
    ProfileSeeds();
    RadarCacheSeeds();
    AstronomicalSeeds();
    TextSeeds();
    ReplySeeds();
    LoginSeeds();
    GlyphSeeds();
    SoundSeeds();
    FaultSeeds();
    return 0;
}
