// Warning and statement bulletins of the National Weather Service for the
// home location, and the process-wide poll that fetches them from the data
// server.
//
// A bulletin is a plain copyable value. The feed itself is static: the
// download thread polls it every few seconds while a simulation runs
// (ResetUpdate, then Update until IsUpdateDone, pumping the transfer between
// the steps) and takes the most important active bulletin with
// GetTopBulletin. Bulletins are held in a set in a fixed order (priority,
// then the bulletin's own fields) that does not change while they are held;
// whether a bulletin is still active is decided when one is chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cryptopp/secblock.h>

#include "feeds/ArchiveReading.h"
#include "feeds/WebDownload.h"
#include "foundation/DateTime.h"

class NWSBulletinData
{
public:
    using Clock = std::chrono::system_clock;
    using TimePoint = Clock::time_point;

    static constexpr uint8_t CategoryStatement = 0;
    static constexpr uint8_t CategoryWarning = 1;

    // Poll states.
    static constexpr uint8_t PollDue = 0;
    static constexpr uint8_t PollInFlight = 1;
    static constexpr uint8_t PollHandled = 2;

    // The most bulletins the set holds; beyond it the least important go,
    // statements before warnings.
    static constexpr size_t MaxBulletins = 256;

    // The set's order: priority, then the remaining fields, so that equal
    // keys mean the same bulletin. It depends on nothing but the values.
    struct StableOrder
    {
        bool operator()(const NWSBulletinData& a, const NWSBulletinData& b) const;
    };
    using BulletinSet = std::set<NWSBulletinData, StableOrder>;

    // Empty text, statement, inactive, both times at the minimum, priority 0.
    NWSBulletinData();
    // Parses one bulletin: header "CODE,ISSUED,EXPIRES", byte 0x01, text.
    explicit NWSBulletinData(const std::string& bulletinText);
    // The same parse into bulletin; why it stays inactive (no header and
    // text, a header of other than three fields, an unknown product code),
    // or empty when it parsed (it may still have expired). Given
    // stampOutOfRange, a time stamp beyond the clock's range sets it instead
    // of being logged.
    static std::string Parse(const std::string& bulletinText, NWSBulletinData& bulletin,
                             bool* stampOutOfRange = nullptr);

    // Active flag set and the expiry still ahead.
    bool IsActive() const;
    // An active bulletin ranks above an inactive one; otherwise priorities.
    bool operator<(const NWSBulletinData& other) const;
    bool operator>(const NWSBulletinData& other) const;
    bool operator>=(const NWSBulletinData& other) const;

    // Saved form (inside the locale's archive, through a shared pointer).
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(m_text, m_category, m_active);
        SaveTimePointAsDateTime(archive, m_issued);
        SaveTimePointAsDateTime(archive, m_expires);
        archive(m_priority);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive_reading::LoadText(archive, m_text);
        archive(m_category);
        archive_reading::LoadBool(archive, m_active);
        LoadDateTimeAsTimePoint(archive, m_issued);
        LoadDateTimeAsTimePoint(archive, m_expires);
        archive(m_priority);
    }

    // ---- The feed --------------------------------------------------------

    // The home city's codes (state, forecast office, zone, FIPS county); the
    // city owns the texts, which are read anew at every request.
    static void SetLocation(const std::string* state, const std::string* office, const std::string* zone,
                            const std::string* fips);
    // One poll step: starts a request (for every bulletin again when the
    // clock has been set back since the last one), or handles the reply of
    // the one in flight.
    static void Update();
    // True when the current poll has finished; false when the lock is busy.
    static bool IsUpdateDone();
    // Makes the next Update start a new request.
    static void ResetUpdate();
    // Gives up the request in flight without handling a reply (its transfer
    // is cancelled); the next Update starts a new request.
    static void AbortUpdate();
    // A copy of the highest active warning, else of the highest active
    // statement, else null (also when the lock is busy); a bulletin of
    // nothing but blanks is passed by.
    static std::shared_ptr<NWSBulletinData> GetTopBulletin();
    // A copy of the highest active warning that ranks below the given one
    // (the one to crawl once it has ended), else null (also when the lock is
    // busy); one of nothing but blanks is passed by.
    static std::shared_ptr<NWSBulletinData> GetTopWarningBelow(const NWSBulletinData& above);
    // Forgets every bulletin and asks for all of them again next time.
    static void ClearAll();

    static uint8_t ProductToType(const std::string& code);
    // False for a type outside 1 to 19.
    static bool TypeToCategory(uint8_t type, uint8_t& category);
    static uint8_t TypePriority(uint8_t type);
    // 14 digits of the UTC date and time, "YYYYMMDDhhmmss".
    static std::string FormatTimestamp(TimePoint timePoint);
    // The time of 14 such digits (fields outside their ranges roll over); 0
    // otherwise, and for a time outside the clock's range, which is logged,
    // or with outOfRange given sets it instead.
    static TimePoint ParseTimestamp(const std::string& text, bool* outOfRange = nullptr);
    // One bulletin's header (everything before its first byte 0x01 that
    // has at least one byte before it) and its text (everything after that
    // byte, at least one byte); false when there is no such split.
    static bool SplitHeader(const std::string& bulletin, std::string& header, std::string& text);
    // Drops every held bulletin that is not active now.
    static void PurgeInactive();
    // Handles the reply of the bulletin transfer (with the mutex held).
    static void ProcessReply();

    // The shared state of the feed.
    static WebDownload& Transfer();
    static CryptoPP::SecByteBlock& Key();
    static std::mutex& Mutex();
    // The server's address for bulletins, ending in "/v4data.php?".
    static std::string BaseAddress();
    // The clock that bulletins are judged by: the system clock, or the
    // source set for the tests (an empty one restores the system clock).
    static TimePoint Now();
    static void SetClockSource(std::function<TimePoint()> source);
    // For the application's diagnostics and the tests.
    static TimePoint GetAfterTime();
    static uint8_t GetPollState();
    static std::vector<NWSBulletinData> GetBulletins();

    std::string m_text;        // upper case, spaces and tabs trimmed at both ends
    uint8_t m_category = CategoryStatement;
    bool m_active = false;     // parsed completely with a known product code
    TimePoint m_issued = TimePoint::min();
    TimePoint m_expires = TimePoint::min();
    uint64_t m_priority = 0;   // issue time in seconds, shifted by the product's shift

private:
    // op: 0 less, 1 greater, 2 greater or equal.
    bool CompareActive(const NWSBulletinData& other, int op) const;
};

CEREAL_CLASS_VERSION(NWSBulletinData, 1);
