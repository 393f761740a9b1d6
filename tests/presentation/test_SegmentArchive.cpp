// The stored form of segments and flavors: the bytes that the profile file
// holds for them, what loading makes of them, and what a load drops.
#include <array>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "presentation/FlavorArchive.h"
#include "presentation/SegmentFactory.h"
#include "segments/CurrentConditions92.h"
#include "segments/LatestObs92.h"
#include "segments/LocalForecast.h"
#include "segments/LocalUpdate.h"
#include "segments/RadarSegment.h"

namespace
{

// Bytes in the order a portable binary archive writes them (little-endian).
class Bytes
{
public:
    // Builds expected archive bytes; each call appends and returns the builder so that calls
    // chain.
    Bytes& U8(uint8_t value)
    {
        m_bytes.push_back(value);
        return *this;
    }
    Bytes& U32(uint32_t value) { return Raw(&value, sizeof value); }
    Bytes& U64(uint64_t value) { return Raw(&value, sizeof value); }
    Bytes& F64(double value) { return Raw(&value, sizeof value); }
    // A string is stored as its length in 64 bits followed by its characters, with no terminator;
    // an empty string is only a zero count.
    Bytes& Text(const std::string& text)
    {
        U64(text.size());
        return Raw(text.data(), text.size());
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    // Appends the value's bytes in the order they lie in memory.
    Bytes& Raw(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        return *this;
    }
    std::vector<uint8_t> m_bytes;
};

// cereal sets this top bit on the first appearance of a polymorphic name id or a shared object id;
// later references write the bare number.
constexpr uint32_t New = 0x80000000u;

// Writes the values into one archive and returns the bytes after its
// endianness flag.
template <class... Values>
std::vector<uint8_t> Write(const Values&... values)
{
    // The archive's scope ends before the stream is read, so all of its output is in the string.
    std::ostringstream stream(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        archive(values...);
    }
    const std::string bytes = stream.str();
    // The portable binary archive opens with a one-byte endianness flag; 1 is the little-endian
    // form that the expected bytes assume, and the flag is cut off so that tables start at the
    // data.
    EXPECT_EQ(bytes.at(0), 1);
    return std::vector<uint8_t>(bytes.begin() + 1, bytes.end());
}

// A stream of bytes written by Write, with the endianness flag put back.
std::istringstream Stream(const std::vector<uint8_t>& bytes)
{
    // Puts the flag byte 1 back, so the reader takes the data as little-endian.
    std::string all(1, '\1');
    all.append(bytes.begin(), bytes.end());
    return std::istringstream(all, std::ios::binary);
}

// Reads the values from bytes written by Write.
template <class... Values>
void Read(const std::vector<uint8_t>& bytes, Values&... values)
{
    std::istringstream stream = Stream(bytes);
    cereal::PortableBinaryInputArchive archive(stream);
    archive(values...);
}

// Builds a segment of kind T with only the two base fields that these tables carry.
template <class T>
std::shared_ptr<Segment> Make(double duration, const std::string& narration)
{
    auto segment = std::make_shared<T>();
    segment->m_duration = duration;
    segment->m_narration = narration;
    return segment;
}

class SegmentArchiveTest : public ::testing::Test
{
protected:
    // Each test logs to a cleared memory log, so log checks see only its own lines; the destructor
    // switches memory logging off again.
    SegmentArchiveTest()
    {
        LogToMemory() = true;
        LogClearMemory();
    }
    ~SegmentArchiveTest() override { LogToMemory() = false; }

    // Counts the lines containing the text, so a message logged twice counts as two.
    static size_t CountLogLines(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : LogMemoryLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_F(SegmentArchiveTest, SimpleSegmentsWriteTheirNameAndVersionOnlyOnce)
{
    const std::shared_ptr<Segment> first = Make<CurrentConditions92>(12.0, "_91_DF_CC");
    const std::shared_ptr<Segment> second = Make<CurrentConditions92>(14.0, "");
    // first is written twice, so the third pointer must come back as the same object.
    const std::vector<uint8_t> bytes = Write(first, second, first);

    // First pointer: name id 1 with the top bit and the name, object id 1 with the top bit, the
    // class version, then duration and narration. Second: the bare name id 1, a new object 2 and
    // its data, with no version because cereal writes each class's version once per archive.
    // Third: name 1 and object 1, with no data.
    const std::vector<uint8_t> expected = Bytes()
                                              .U32(New | 1)
                                              .Text("CurrentConditions92")
                                              .U32(New | 1)
                                              .U32(0) // the class's own version
                                              .F64(12.0)
                                              .Text("_91_DF_CC")
                                              .U32(1) // the name again: its number alone
                                              .U32(New | 2)
                                              .F64(14.0)
                                              .Text("") // no narration: a zero count
                                              .U32(1)
                                              .U32(1) // the first object again
                                              .Get();
    EXPECT_EQ(bytes, expected);

    std::shared_ptr<Segment> a, b, c;
    Read(bytes, a, b, c);
    ASSERT_NE(dynamic_cast<CurrentConditions92*>(a.get()), nullptr);
    ASSERT_NE(dynamic_cast<CurrentConditions92*>(b.get()), nullptr);
    EXPECT_EQ(a->m_duration, 12.0);
    EXPECT_EQ(a->m_narration, "_91_DF_CC");
    EXPECT_EQ(b->m_duration, 14.0);
    EXPECT_EQ(b->m_narration, "");
    // Object 1 read again yields the same pointer, not a copy.
    EXPECT_EQ(c, a);
}

TEST_F(SegmentArchiveTest, TextAndRadarScreensShareOneSegmentVersion)
{
    auto update = std::make_shared<LocalUpdate>();
    update->m_duration = 30.0;
    update->m_narration = "_95_K_LU1";
    update->m_pageDurations = {10.0, 12.0, 14.0};
    auto radar = std::make_shared<RadarSegment>(true);
    radar->m_duration = 8.0;
    const std::shared_ptr<Segment> first = update;
    const std::shared_ptr<Segment> second = radar;
    const std::vector<uint8_t> bytes = Write(first, second);

    // LocalUpdate's data starts with its own version and Segment's. RadarSegment's later base data
    // has no version, because Segment's was already written in this archive. The final byte is the
    // radar flag, 1 for a radar made with true.
    const std::vector<uint8_t> expected = Bytes()
                                              .U32(New | 1)
                                              .Text("LocalUpdate")
                                              .U32(New | 1)
                                              .U32(0) // LocalUpdate's version
                                              .U32(1) // Segment's version, once
                                              .F64(30.0)
                                              .Text("_95_K_LU1")
                                              .F64(10.0)
                                              .F64(12.0)
                                              .F64(14.0)
                                              .U32(New | 2)
                                              .Text("RadarSegment")
                                              .U32(New | 2)
                                              .U32(0) // RadarSegment's version, no second Segment version
                                              .F64(8.0)
                                              .Text("")
                                              .U8(1)
                                              .Get();
    EXPECT_EQ(bytes, expected);
}

TEST_F(SegmentArchiveTest, LoadedScreensKeepTheirStoredSettings)
{
    auto forecast = std::make_shared<LocalForecast>();
    forecast->m_duration = 40.0; // not the pages' sum, and kept so
    forecast->m_pageDurations = {10.0, 12.0, 14.0};
    const std::shared_ptr<Segment> stored[] = {forecast, std::make_shared<RadarSegment>(true),
                                               std::make_shared<RadarSegment>(false)};
    stored[1]->m_narration = "_92_H_CR";
    stored[2]->m_duration = 20.0;

    std::shared_ptr<Segment> loaded[3];
    Read(Write(stored[0], stored[1], stored[2]), loaded[0], loaded[1], loaded[2]);
    const auto* text = dynamic_cast<LocalForecast*>(loaded[0].get());
    ASSERT_NE(text, nullptr);
    // The stored 40 comes back even though the pages sum to 36.
    EXPECT_EQ(text->m_duration, 40.0);
    EXPECT_EQ(text->m_pageDurations, (std::array<double, 3>{10.0, 12.0, 14.0}));

    // Loaded radar screens offer the narrations of their kind, once.
    const RadarSegment freshCurrent(true);
    const RadarSegment freshLocal(false);
    const auto* current = dynamic_cast<RadarSegment*>(loaded[1].get());
    const auto* local = dynamic_cast<RadarSegment*>(loaded[2].get());
    ASSERT_NE(current, nullptr);
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(current->m_curRadar);
    EXPECT_EQ(current->m_narration, "_92_H_CR");
    // The current radar's narration and flag come back as written, and its duration loads as 16.0.
    EXPECT_EQ(current->m_duration, 16.0);
    // AddNarrationChoices appends a set on every call, so equality with a freshly built radar
    // shows that the load leaves exactly one set.
    EXPECT_EQ(current->m_narrationChoices, freshCurrent.m_narrationChoices);
    EXPECT_FALSE(local->m_curRadar);
    EXPECT_EQ(local->m_duration, 20.0);
    EXPECT_EQ(local->m_narrationChoices, freshLocal.m_narrationChoices);
    EXPECT_FALSE(local->m_gradient.m_visible);
    // The two radar kinds offer different lists, so the matches above are not trivially equal.
    EXPECT_NE(freshCurrent.m_narrationChoices, freshLocal.m_narrationChoices);

    // A radar byte other than 0 or 1 is a damaged file.
    std::vector<uint8_t> bytes = Write(stored[1]);
    // The radar flag is the last byte of a lone radar segment's stored form.
    bytes.back() = 2;
    std::shared_ptr<Segment> damaged;
    EXPECT_THROW(Read(bytes, damaged), cereal::Exception);
}

TEST_F(SegmentArchiveTest, EveryPrototypeKindRoundTrips)
{
    std::vector<std::shared_ptr<Segment>> stored;
    // One segment per registered prototype, each with duration 5 plus its key so that the
    // durations differ; SaveList and LoadList are used as a writer and reader pair.
    for (const auto& [key, prototype] : SegmentPrototypes())
        stored.push_back(CreateSegment(SegmentPrototypes(), key, "", 5.0 + key, 1.0, 1.0));
    ASSERT_EQ(stored.size(), 12u);
    std::ostringstream stream(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        flavor_archive::SaveList(archive, stored);
    }
    std::istringstream in(stream.str(), std::ios::binary);
    cereal::PortableBinaryInputArchive archive(in);
    std::vector<std::shared_ptr<Segment>> loaded;
    archive_reading::LoadList(archive, loaded);
    ASSERT_EQ(loaded.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
    {
        // Each loaded segment keeps its kind, name and duration, in the stored order.
        EXPECT_EQ(typeid(*loaded[i]), typeid(*stored[i])) << i;
        EXPECT_EQ(loaded[i]->GetName(), stored[i]->GetName()) << i;
        EXPECT_EQ(loaded[i]->m_duration, stored[i]->m_duration) << i;
    }
}

TEST_F(SegmentArchiveTest, AnEmptyPointerIsASingleZero)
{
    const std::shared_ptr<Segment> none;
    // An empty shared pointer is stored as polymorphic id 0 alone.
    EXPECT_EQ(Write(none), Bytes().U32(0).Get());
    std::shared_ptr<Segment> loaded = Make<LatestObs92>(1.0, "");
    // Reading an empty pointer into one that holds a segment resets it.
    Read(Write(none), loaded);
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(SegmentArchiveTest, TheUniquePointerFormCarriesAValidityByte)
{
    std::unique_ptr<Segment> stored = std::make_unique<LatestObs92>();
    stored->m_duration = 9.0;
    const std::unique_ptr<Segment> none;
    // Unique pointers are not tracked, so no object id is written: the name id and a validity byte
    // come first, then version and data. An empty pointer writes only id 0.
    const std::vector<uint8_t> bytes = Write(stored, none);
    EXPECT_EQ(bytes, Bytes()
                         .U32(New | 1)
                         .Text("LatestObs92")
                         .U8(1) // valid, the data follows
                         .U32(0)
                         .F64(9.0)
                         .Text("")
                         .U32(0) // an empty pointer: its kind id alone
                         .Get());
    std::unique_ptr<Segment> loaded;
    std::unique_ptr<Segment> empty = std::make_unique<LatestObs92>();
    // empty starts out holding an object and must be emptied by the load.
    Read(bytes, loaded, empty);
    ASSERT_NE(dynamic_cast<LatestObs92*>(loaded.get()), nullptr);
    EXPECT_EQ(loaded->m_duration, 9.0);
    EXPECT_EQ(empty, nullptr);
}

TEST_F(SegmentArchiveTest, UnknownKindsFailTheLoad)
{
    // A name that no class is registered under.
    const std::vector<uint8_t> unknown =
        Bytes().U32(New | 1).Text("TravelForecast95").U32(New | 1).U32(0).F64(10.0).Text("").Get();
    std::shared_ptr<Segment> loaded;
    try
    {
        Read(unknown, loaded);
        ADD_FAILURE() << "an unknown kind loaded";
    }
    catch (const cereal::Exception& error)
    {
        // rfind at position 0 checks that the message starts with the text.
        EXPECT_EQ(std::string(error.what()).rfind("Trying to load an unregistered polymorphic type (", 0), 0u)
            << error.what();
    }

    // The exact-type marker (bit 30) is never written for an abstract Segment.
    EXPECT_THROW(Read(Bytes().U32(0x40000000u).U32(New | 1).Get(), loaded), cereal::Exception);
    // A kind number that was never defined.
    EXPECT_THROW(Read(Bytes().U32(3).U32(New | 1).Get(), loaded), cereal::Exception);
}

// The profile's reader of segment pointers: a repeated object number is
// taken only when it names an object of the very kind its name says, since
// segments share one numbering with the flavors, seasons and songs.
TEST_F(SegmentArchiveTest, TheProfilesReaderRefusesANumberOfAnotherKind)
{
    // A Local Update (kind 1, object 1) with its versions and settings.
    const Bytes update = Bytes()
                             .U32(New | 1)
                             .Text("LocalUpdate")
                             .U32(New | 1)
                             .U32(0)
                             .U32(1)
                             .F64(30.0)
                             .Text("")
                             .F64(10.0)
                             .F64(10.0)
                             .F64(10.0);
    // Each case is a second pointer appended after a Local Update, which the first LoadSegment
    // reads as kind 1, object 1.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> after; // what follows the Local Update
        std::string error;          // empty: the second pointer reads
    };
    // Object 1 under a newly named RadarSegment kind is refused even though the number exists. Id
    // 5 was never read, kind 3 names nothing, the declared-type marker carries no kind, and a zero
    // is an empty pointer.
    const Case cases[] = {
        {"the same object again", Bytes().U32(1).U32(1).Get(), ""},
        {"the same object under another kind's name",
         Bytes().U32(New | 2).Text("RadarSegment").U32(1).Get(), "object 1 is named as an object of another kind"},
        {"an object never read", Bytes().U32(1).U32(5).Get(),
         "Error while trying to deserialize a smart pointer. Could not find id 5"},
        {"a kind without a class", Bytes().U32(New | 2).Text("TravelForecast95").U32(New | 2).U32(0).Get(),
         "Trying to load an unregistered polymorphic type (TravelForecast95)"},
        {"a kind number never defined", Bytes().U32(3).U32(New | 2).Get(), "Could not find"},
        {"the declared-type marker", Bytes().U32(0x40000000u).U32(New | 2).Get(), "a segment is stored without its kind"},
        {"no segment", Bytes().U32(0).Get(), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Fresh bytes and a fresh archive for each case, so name and object numbering start again.
        std::vector<uint8_t> bytes = update.Get();
        bytes.insert(bytes.end(), c.after.begin(), c.after.end());
        std::istringstream stream = Stream(bytes);
        cereal::PortableBinaryInputArchive archive(stream);
        std::shared_ptr<Segment> first, second;
        segment_archive::LoadSegment(archive, first);
        ASSERT_NE(dynamic_cast<LocalUpdate*>(first.get()), nullptr);
        try
        {
            segment_archive::LoadSegment(archive, second);
            EXPECT_EQ(c.error, "") << "read";
            // Four bytes after the update can only be the zero id, so the pointer must be empty;
            // any other accepted case must give the first object again.
            if (c.after.size() == 4)
                EXPECT_EQ(second, nullptr);
            else
                EXPECT_EQ(second, first);
        }
        catch (const cereal::Exception& error)
        {
            // A throw is accepted only when the case names an error, and the pointer must stay
            // empty.
            ASSERT_NE(c.error, "") << error.what();
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
            EXPECT_EQ(second, nullptr);
        }
    }
}

// A flavor and a segment share the numbering too: neither number may name
// the other.
TEST_F(SegmentArchiveTest, FlavorsAndSegmentsDoNotNameEachOther)
{
    const std::shared_ptr<Segment> segment = Make<CurrentConditions92>(10.0, "");
    auto flavor = std::make_shared<Flavor>("Plain (1999)");
    // With no segments inside, the flavor is the first tracked object, number 1.
    for (auto& layout : flavor->m_layouts)
        layout.clear();

    // A segment pointer naming the flavor read before it.
    std::vector<uint8_t> bytes = Write(flavor);
    // A new name id 1 for a segment kind, then the bare object number 1, which belongs to the
    // flavor.
    const std::vector<uint8_t> segmentNamesFlavor = Bytes().U32(New | 1).Text("CurrentConditions92").U32(1).Get();
    bytes.insert(bytes.end(), segmentNamesFlavor.begin(), segmentNamesFlavor.end());
    {
        std::istringstream stream = Stream(bytes);
        cereal::PortableBinaryInputArchive archive(stream);
        std::shared_ptr<Flavor> loadedFlavor;
        archive_reading::LoadTracked(archive, loadedFlavor);
        ASSERT_NE(loadedFlavor, nullptr);
        std::shared_ptr<Segment> loaded;
        EXPECT_THROW(segment_archive::LoadSegment(archive, loaded), cereal::Exception);
        EXPECT_EQ(loaded, nullptr);
    }

    // A flavor pointer naming the segment read before it.
    bytes = Write(segment);
    // A 32-bit 1 in little-endian order: the bare object number of the segment just read.
    bytes.insert(bytes.end(), {1, 0, 0, 0});
    {
        std::istringstream stream = Stream(bytes);
        cereal::PortableBinaryInputArchive archive(stream);
        std::shared_ptr<Segment> loaded;
        segment_archive::LoadSegment(archive, loaded);
        ASSERT_NE(loaded, nullptr);
        std::shared_ptr<Flavor> loadedFlavor;
        EXPECT_THROW(archive_reading::LoadTracked(archive, loadedFlavor), cereal::Exception);
        EXPECT_EQ(loadedFlavor, nullptr);
    }
}

TEST_F(SegmentArchiveTest, AFlavorRoundTripsWithSharedSegmentsAndEveryList)
{
    auto flavor = std::make_shared<Flavor>("Test (1999)");
    const std::shared_ptr<Segment> shared = Make<CurrentConditions92>(10.0, "_92_K_CC");
    flavor->m_layouts[0] = {shared, Make<LatestObs92>(12.0, "")};
    flavor->m_layouts[1] = {shared};
    flavor->m_layouts[2].clear();
    flavor->m_layouts[3] = {Make<LatestObs92>(8.0, "_91_DF_CC")};
    flavor->m_ldlTimes[0] = {0.5, 50.0};
    flavor->m_ldlTimesNoCrawl[1] = {0.5, 23.5, 40.5, 88.0};
    flavor->m_crawlTimes[2] = {35.5, 83.5};
    flavor->m_radarTimes[3] = {123.0 / 30.0, 164.0 / 30.0};
    flavor->m_warningFlavorMask = 0x5;

    std::shared_ptr<Flavor> loaded;
    // The flavor is written twice and read twice into the same pointer; the second write is only
    // its number, so the second read yields the same object.
    Read(Write(flavor, flavor), loaded, loaded);
    ASSERT_NE(loaded, nullptr);
    // m_name is a fixed-size array, so it is compared byte by byte.
    EXPECT_EQ(std::memcmp(loaded->m_name, flavor->m_name, Flavor::NameSize), 0);
    for (size_t layout = 0; layout < Flavor::LayoutCount; ++layout)
    {
        ASSERT_EQ(loaded->m_layouts[layout].size(), flavor->m_layouts[layout].size()) << layout;
        for (size_t i = 0; i < loaded->m_layouts[layout].size(); ++i)
        {
            const Segment& was = *flavor->m_layouts[layout][i];
            const Segment& is = *loaded->m_layouts[layout][i];
            EXPECT_EQ(typeid(is), typeid(was));
            EXPECT_EQ(is.m_duration, was.m_duration);
            EXPECT_EQ(is.m_narration, was.m_narration);
        }
        EXPECT_EQ(loaded->m_ldlTimes[layout], flavor->m_ldlTimes[layout]);
        EXPECT_EQ(loaded->m_ldlTimesNoCrawl[layout], flavor->m_ldlTimesNoCrawl[layout]);
        EXPECT_EQ(loaded->m_crawlTimes[layout], flavor->m_crawlTimes[layout]);
        EXPECT_EQ(loaded->m_radarTimes[layout], flavor->m_radarTimes[layout]);
    }
    // One object in two layouts stays one object.
    EXPECT_EQ(loaded->m_layouts[0][0], loaded->m_layouts[1][0]);
    // 0x5 sets bits 0 and 2, so warning flavors 0 and 2 are on while 1 and 4 are off.
    EXPECT_EQ(loaded->m_warningFlavorMask, 0x5u);
    EXPECT_TRUE(loaded->IsWarningFlavorEnabled(0));
    EXPECT_FALSE(loaded->IsWarningFlavorEnabled(1));
    EXPECT_TRUE(loaded->IsWarningFlavorEnabled(2));
    EXPECT_FALSE(loaded->IsWarningFlavorEnabled(4));
}

TEST_F(SegmentArchiveTest, ALoadDropsEmptySegmentsAndUnknownNarrations)
{
    auto flavor = std::make_shared<Flavor>("Damaged (1999)");
    flavor->m_layouts[0] = {nullptr, Make<CurrentConditions92>(10.0, "_92_K_CC"), nullptr};
    flavor->m_layouts[2] = {Make<LatestObs92>(12.0, "_99_NOPE_CC")};

    std::shared_ptr<Flavor> loaded;
    Read(Write(flavor), loaded);
    // Both nulls are removed and the real segment is kept.
    ASSERT_EQ(loaded->m_layouts[0].size(), 1u);
    EXPECT_EQ(loaded->m_layouts[0][0]->m_narration, "_92_K_CC");
    ASSERT_EQ(loaded->m_layouts[2].size(), 1u);
    // The unknown narration is cleared, but the segment and its duration stay.
    EXPECT_EQ(loaded->m_layouts[2][0]->m_narration, "");
    EXPECT_EQ(loaded->m_layouts[2][0]->m_duration, 12.0);
    // Each drop is logged once, with the flavor's name, the layout and the count or the narration.
    EXPECT_EQ(CountLogLines("Flavor \"Damaged (1999)\": dropped 2 empty segments from layout 0"), 1u);
    EXPECT_EQ(CountLogLines("Flavor \"Damaged (1999)\": dropped the unknown narration \"_99_NOPE_CC\""), 1u);
}

TEST_F(SegmentArchiveTest, AShortStreamFailsWithTheLibrarysMessage)
{
    auto flavor = std::make_shared<Flavor>("Short (1999)");
    flavor->m_layouts[0] = {Make<CurrentConditions92>(10.0, "")};
    std::vector<uint8_t> bytes = Write(flavor);
    // Cutting three bytes off the end leaves the reader short of data; cereal's message for a
    // short read starts with "Failed to read ".
    bytes.resize(bytes.size() - 3);
    std::shared_ptr<Flavor> loaded;
    try
    {
        Read(bytes, loaded);
        ADD_FAILURE() << "a short stream loaded";
    }
    catch (const cereal::Exception& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Failed to read ", 0), 0u) << error.what();
    }
}

} // namespace
