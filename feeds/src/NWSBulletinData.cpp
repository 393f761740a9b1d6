#include "feeds/NWSBulletinData.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <re2/re2.h>

#include "feeds/Auth.h"
#include "feeds/Endpoints.h"
#include "feeds/LocationCodes.h"
#include "foundation/Log.h"
#include "foundation/RegexOptions.h"
#include "foundation/Text.h"
#include "foundation/Utf8.h"

namespace {

// The held bulletins, the time stamp to send with the next request and the
// poll state. The set and the time stamp are changed under the bulletin
// mutex; the poll state only by the download thread.
NWSBulletinData::BulletinSet s_bulletins;
NWSBulletinData::TimePoint s_after{};
// The clock's time at the last request: a clock found earlier than it has
// been set back.
NWSBulletinData::TimePoint s_lastRequest{};
uint8_t s_pollState = NWSBulletinData::PollDue;
// The held bulletins as the last poll's summary left them: the next summary
// names the bulletins that came, changed and went since.
NWSBulletinData::BulletinSet s_reported;

// The tests' clock, or empty for the system clock.
std::function<NWSBulletinData::TimePoint()> s_clockSource;

// The home city's codes, owned by the city.
const std::string* s_state = nullptr;
const std::string* s_office = nullptr;
const std::string* s_zone = nullptr;
const std::string* s_fips = nullptr;

struct Product
{
    const char* code;
    uint8_t category;
    uint8_t shift;
};

// Types 1 to 19, in type order.
const Product Products[] = {
    {"FFS", NWSBulletinData::CategoryStatement, 0}, {"FFA", NWSBulletinData::CategoryStatement, 0},
    {"FLS", NWSBulletinData::CategoryStatement, 0}, {"CFW", NWSBulletinData::CategoryStatement, 0},
    {"NPW", NWSBulletinData::CategoryStatement, 0}, {"SPS", NWSBulletinData::CategoryStatement, 0},
    {"WSW", NWSBulletinData::CategoryStatement, 0}, {"RFW", NWSBulletinData::CategoryStatement, 0},
    {"SVS", NWSBulletinData::CategoryStatement, 0}, {"FSS", NWSBulletinData::CategoryStatement, 0},
    {"HLS", NWSBulletinData::CategoryStatement, 0}, {"EWW", NWSBulletinData::CategoryWarning, 2},
    {"FFW", NWSBulletinData::CategoryWarning, 1},   {"FLW", NWSBulletinData::CategoryWarning, 0},
    {"FRW", NWSBulletinData::CategoryWarning, 2},   {"SMW", NWSBulletinData::CategoryWarning, 0},
    {"SQW", NWSBulletinData::CategoryWarning, 0},   {"SVR", NWSBulletinData::CategoryWarning, 0},
    {"TOR", NWSBulletinData::CategoryWarning, 3},
};
constexpr uint8_t ProductCount = sizeof(Products) / sizeof(Products[0]);

// The pieces of one reply refused with a line each; the rest are counted.
constexpr size_t MaxRefusalsLogged = 10;
// The bytes of a bulletin's text that its log line shows.
constexpr size_t LoggedTextBytes = 60;

// "warning issued 20240101120000, expires 20240101130000: TEXT...", the
// text on one line and cut between characters.
std::string Describe(const NWSBulletinData& bulletin)
{
    const std::string& text = bulletin.m_text;
    std::string shown = text.substr(0, Utf8CutLength(text, 0, LoggedTextBytes));
    std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    if (shown.size() < text.size())
        shown += "...";
    return std::string(bulletin.m_category == NWSBulletinData::CategoryStatement ? "statement" : "warning") +
           " issued " + NWSBulletinData::FormatTimestamp(bulletin.m_issued) + ", expires " +
           NWSBulletinData::FormatTimestamp(bulletin.m_expires) + ": " + shown;
}

// An update of a held bulletin: the same kind of product issued at the same
// second, with another text or expiry.
bool Updates(const NWSBulletinData& bulletin, const NWSBulletinData::BulletinSet& held)
{
    return std::any_of(held.begin(), held.end(), [&](const NWSBulletinData& other) {
        return other.m_category == bulletin.m_category && other.m_issued == bulletin.m_issued &&
               other.m_priority == bulletin.m_priority;
    });
}

} // namespace

// ---------------------------------------------------------------------------
// One bulletin

NWSBulletinData::NWSBulletinData() = default;

NWSBulletinData::NWSBulletinData(const std::string& bulletinText)
{
    Parse(bulletinText, *this);
}

std::string NWSBulletinData::Parse(const std::string& bulletinText, NWSBulletinData& bulletin,
                                   bool* stampOutOfRange)
{
    std::string text = bulletinText;
    ToUpper(text);

    std::string header;
    if (!SplitHeader(text, header, bulletin.m_text))
        return "no header and text parted by a byte 0x01";

    const std::vector<std::string> fields = Split(header, ',');
    if (fields.size() != 3)
        return "a header of " + std::to_string(fields.size()) + " fields, where 3 are needed";

    const uint8_t type = ProductToType(fields[0]);
    bulletin.m_issued = ParseTimestamp(fields[1], stampOutOfRange);
    bulletin.m_expires = ParseTimestamp(fields[2], stampOutOfRange);

    uint8_t category = CategoryStatement;
    if (!TypeToCategory(type, category))
        return "the product code \"" + fields[0].substr(0, Utf8CutLength(fields[0], 0, 16)) + "\" is not known";
    bulletin.m_category = category;
    Trim(bulletin.m_text, " \t");
    // An issue time before 1970 has no unsigned key of its own: it ranks
    // lowest, as an unreadable one does, instead of wrapping to the top.
    const int64_t issuedSeconds = std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::seconds>(bulletin.m_issued.time_since_epoch()).count());
    bulletin.m_priority = static_cast<uint64_t>(issuedSeconds) << TypePriority(type);
    bulletin.m_active = true;
    return {};
}

bool NWSBulletinData::IsActive() const
{
    return m_active && m_expires > Now();
}

bool NWSBulletinData::CompareActive(const NWSBulletinData& other, int op) const
{
    const bool active = IsActive();
    const bool otherActive = other.IsActive();
    if (active != otherActive)
    {
        // The active one is the greater.
        return op == 0 ? otherActive : active;
    }
    switch (op)
    {
    case 0:
        return m_priority < other.m_priority;
    case 1:
        return m_priority > other.m_priority;
    default:
        return m_priority >= other.m_priority;
    }
}

bool NWSBulletinData::operator<(const NWSBulletinData& other) const
{
    return CompareActive(other, 0);
}

bool NWSBulletinData::operator>(const NWSBulletinData& other) const
{
    return CompareActive(other, 1);
}

bool NWSBulletinData::operator>=(const NWSBulletinData& other) const
{
    return CompareActive(other, 2);
}

bool NWSBulletinData::StableOrder::operator()(const NWSBulletinData& a, const NWSBulletinData& b) const
{
    return std::tie(a.m_priority, a.m_issued, a.m_expires, a.m_category, a.m_active, a.m_text) <
           std::tie(b.m_priority, b.m_issued, b.m_expires, b.m_category, b.m_active, b.m_text);
}

// ---------------------------------------------------------------------------
// Product table and time stamps

uint8_t NWSBulletinData::ProductToType(const std::string& code)
{
    for (uint8_t i = 0; i < ProductCount; ++i)
    {
        if (code == Products[i].code)
            return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

bool NWSBulletinData::TypeToCategory(uint8_t type, uint8_t& category)
{
    if (type < 1 || type > ProductCount)
        return false;
    category = Products[type - 1].category;
    return true;
}

uint8_t NWSBulletinData::TypePriority(uint8_t type)
{
    if (type < 1 || type > ProductCount)
        return 0;
    return Products[type - 1].shift;
}

std::string NWSBulletinData::FormatTimestamp(TimePoint timePoint)
{
    const DateTime fields(timePoint);
    char printed[64];
    std::snprintf(printed, sizeof(printed), "%.4i%.2u%.2u%.2u%.2u%.2u", static_cast<int>(fields.year),
                  static_cast<unsigned>(fields.month), static_cast<unsigned>(fields.day),
                  static_cast<unsigned>(fields.hour), static_cast<unsigned>(fields.minute),
                  static_cast<unsigned>(fields.second));
    // 14 characters at most: a year outside 0 to 9999 does not widen the stamp.
    std::string stamp(printed);
    if (stamp.size() > 14)
        stamp.resize(14);
    return stamp;
}

bool NWSBulletinData::SplitHeader(const std::string& bulletin, std::string& header, std::string& text)
{
    // A plain search, not a regular expression: on a long bulletin the
    // expression's captures cost far more than the search. The header takes
    // at least one byte, so a 0x01 in front belongs to it; the split byte
    // must leave a text behind it, and when the first 0x01 from the second
    // byte on is the last byte, there is no later one either.
    const size_t split = bulletin.find('\x01', 1);
    if (split == std::string::npos || split + 1 >= bulletin.size())
        return false;
    header.assign(bulletin, 0, split);
    text.assign(bulletin, split + 1, std::string::npos);
    return true;
}

NWSBulletinData::TimePoint NWSBulletinData::ParseTimestamp(const std::string& text, bool* outOfRange)
{
    static const RE2 pattern("(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})", ByteRegexOptions());
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    if (!RE2::FullMatch(text, pattern, &year, &month, &day, &hour, &minute, &second))
        return TimePoint{};
    // Two digits always fit the calendar fields; out-of-range values roll over.
    const DateTime stamp(year, static_cast<uint8_t>(month), static_cast<uint8_t>(day), static_cast<uint8_t>(hour),
                         static_cast<uint8_t>(minute), static_cast<uint8_t>(second));
    // Four digits of year reach past the clock's range, where the time would
    // wrap to an unrelated one: such a stamp reads as no stamp.
    if (!stamp.IsInClockRange())
    {
        if (outOfRange)
            *outOfRange = true;
        else
            LogLine("NWSBulletinData: time stamp %s lies outside the representable range", text.c_str());
        return TimePoint{};
    }
    return stamp.timePoint;
}

// ---------------------------------------------------------------------------
// The feed

WebDownload& NWSBulletinData::Transfer()
{
    static WebDownload transfer;
    return transfer;
}

CryptoPP::SecByteBlock& NWSBulletinData::Key()
{
    static CryptoPP::SecByteBlock key(Auth::KeySize);
    return key;
}

std::mutex& NWSBulletinData::Mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string NWSBulletinData::BaseAddress()
{
    return DataServerQueryBase();
}

void NWSBulletinData::SetLocation(const std::string* state, const std::string* office, const std::string* zone,
                                  const std::string* fips)
{
    s_state = state;
    s_office = office;
    s_zone = zone;
    s_fips = fips;
}

void NWSBulletinData::Update()
{
    if (s_pollState == PollInFlight)
    {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            ProcessReply();
        }
        s_pollState = PollHandled;
        return;
    }

    Auth* auth = NWSBulletinAuth;
    if (auth == nullptr)
        throw std::runtime_error("NWSBulletinData::Update: Authentication ptr was uninitialized!");

    // The codes go into the query: refuse any that is not of its shape.
    const bool codesValid = s_state != nullptr && s_office != nullptr && s_zone != nullptr && s_fips != nullptr &&
                            location_codes::IsStateCode(*s_state) && location_codes::IsOfficeCode(*s_office) &&
                            location_codes::IsZoneNumber(*s_zone) && location_codes::IsCountyNumber(*s_fips);
    if (!codesValid)
    {
        LogLine("NWSBulletinData::Update: the home location codes are not valid, no bulletins requested");
        s_pollState = PollHandled;
        PurgeInactive();
        return;
    }

    {
        // A clock set back may have run ahead: the bulletins that looked
        // expired meanwhile were dropped or passed by, and may be in force
        // again, yet the server sends only those issued after the stamp.
        // Everything is asked for again, as after ClearAll.
        std::lock_guard<std::mutex> lock(Mutex());
        const TimePoint now = Now();
        if (now < s_lastRequest)
            s_after = TimePoint{};
        s_lastRequest = now;
    }
    const std::string query = "cwa=" + *s_office + "&zone=" + *s_zone + "&fips=" + *s_fips + "&st=" + *s_state +
                              "&after=" + FormatTimestamp(s_after);
    const std::string token = auth->MakeToken(Auth::KindBulletins, query, Key());
    // Fetched as bytes: the digest covers the reply exactly as sent, carriage
    // returns included, which a text result would drop.
    Transfer().Download(BaseAddress() + query + "&vtok=" + token, WebDownload::ModeBinary, Auth::DataReplyLimit);
    s_pollState = PollInFlight;
    PurgeInactive();
}

bool NWSBulletinData::IsUpdateDone()
{
    std::unique_lock<std::mutex> lock(Mutex(), std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    return s_pollState == PollHandled;
}

void NWSBulletinData::ResetUpdate()
{
    std::lock_guard<std::mutex> lock(Mutex());
    s_pollState = PollDue;
}

void NWSBulletinData::AbortUpdate()
{
    Transfer().Cancel();
    std::lock_guard<std::mutex> lock(Mutex());
    s_pollState = PollDue;
}

std::shared_ptr<NWSBulletinData> NWSBulletinData::GetTopBulletin()
{
    std::unique_lock<std::mutex> lock(Mutex(), std::try_to_lock);
    if (!lock.owns_lock() || s_bulletins.empty())
        return nullptr;
    // Ascending priority: the last active one of each category ranks highest.
    // One of nothing but blanks shows nothing (the crawl and the scroll pass
    // it by), so it must not stand in for the bulletins below it.
    const NWSBulletinData* warning = nullptr;
    const NWSBulletinData* statement = nullptr;
    for (const NWSBulletinData& bulletin : s_bulletins)
    {
        if (!bulletin.IsActive() || IsBlank(bulletin.m_text))
            continue;
        if (bulletin.m_category != CategoryStatement)
            warning = &bulletin;
        else
            statement = &bulletin;
    }
    if (warning != nullptr)
        return std::make_shared<NWSBulletinData>(*warning);
    if (statement != nullptr)
        return std::make_shared<NWSBulletinData>(*statement);
    return nullptr;
}

std::shared_ptr<NWSBulletinData> NWSBulletinData::GetTopWarningBelow(const NWSBulletinData& above)
{
    std::unique_lock<std::mutex> lock(Mutex(), std::try_to_lock);
    if (!lock.owns_lock())
        return nullptr;
    const NWSBulletinData* warning = nullptr;
    for (const NWSBulletinData& bulletin : s_bulletins)
    {
        if (bulletin.m_category == CategoryStatement || !bulletin.IsActive() || IsBlank(bulletin.m_text) ||
            !(bulletin < above))
            continue;
        warning = &bulletin;
    }
    return warning != nullptr ? std::make_shared<NWSBulletinData>(*warning) : nullptr;
}

void NWSBulletinData::ClearAll()
{
    std::lock_guard<std::mutex> lock(Mutex());
    s_bulletins.clear();
    s_reported.clear();
    s_after = TimePoint{};
    s_lastRequest = TimePoint{};
}

void NWSBulletinData::PurgeInactive()
{
    std::lock_guard<std::mutex> lock(Mutex());
    for (auto it = s_bulletins.begin(); it != s_bulletins.end();)
    {
        if (it->IsActive())
            ++it;
        else
            it = s_bulletins.erase(it);
    }
}

void NWSBulletinData::ProcessReply()
{
    // A failed transfer is logged by the transfer layer, with its reason.
    WebDownload& transfer = Transfer();
    if (!transfer.Succeeded())
        return;
    const std::shared_ptr<std::vector<uint8_t>> reply = transfer.GetBinary();
    if (!reply || !Auth::VerifyReply(reply->data(), reply->size(), Key()))
    {
        LogLine("Bulletin poll: the reply of %zu bytes does not verify, nothing changed",
                reply ? reply->size() : size_t{0});
        return;
    }

    std::string text(reply->begin(), reply->end() - static_cast<std::ptrdiff_t>(Auth::DigestSize));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    const std::vector<std::string> pieces = Split(text, '\x03');
    s_after = ParseTimestamp(pieces.empty() ? std::string() : pieces.front());

    // A server may send every bulletin in force at every poll, thousands in a
    // busy spell: the poll is logged as one summary, a line for each bulletin
    // that came, changed or went, and one for each piece refused (the first
    // few of a reply), never a line per bulletin received.
    size_t expired = 0;
    size_t refused = 0;
    size_t unstamped = 0;
    size_t heldAlready = 0;
    BulletinSet inserted;
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        NWSBulletinData bulletin;
        bool stampOutOfRange = false;
        const std::string refusal = Parse(pieces[i], bulletin, &stampOutOfRange);
        if (!refusal.empty())
        {
            if (++refused <= MaxRefusalsLogged)
                LogLine("Bulletin poll: bulletin %zu of the reply refused: %s", i, refusal.c_str());
            continue;
        }
        // Such a stamp reads as none; the same few lines as the refusals,
        // since a server may send it in every piece of every reply.
        if (stampOutOfRange && ++unstamped <= MaxRefusalsLogged)
            LogLine("Bulletin poll: bulletin %zu of the reply has a time stamp outside the representable range, "
                    "read as none",
                    i);
        if (!bulletin.IsActive())
        {
            ++expired;
            continue;
        }
        if (!s_bulletins.insert(bulletin).second)
        {
            ++heldAlready;
            continue;
        }
        inserted.insert(bulletin);
        // A reply may carry any number of pieces: keep the most important
        // ones. Any warning is chosen before any statement, so the statement
        // that stands first in the set's order goes; without one, the first
        // warning.
        if (s_bulletins.size() > MaxBulletins)
        {
            auto least = std::find_if(s_bulletins.begin(), s_bulletins.end(), [](const NWSBulletinData& held) {
                return held.m_category == CategoryStatement;
            });
            s_bulletins.erase(least != s_bulletins.end() ? least : s_bulletins.begin());
        }
    }

    size_t added = 0;
    size_t changed = 0;
    size_t dropped = 0;
    for (const NWSBulletinData& bulletin : s_bulletins)
    {
        if (s_reported.count(bulletin) != 0)
            continue;
        const bool isUpdate = Updates(bulletin, s_reported);
        ++(isUpdate ? changed : added);
        LogLine("Bulletin %s: %s", isUpdate ? "changed" : "new", Describe(bulletin).c_str());
    }
    for (const NWSBulletinData& bulletin : s_reported)
    {
        if (s_bulletins.count(bulletin) != 0)
            continue;
        ++dropped;
        const std::string why =
            bulletin.IsActive() ? "beyond the " + std::to_string(MaxBulletins) + " most important" : "expired";
        LogLine("Bulletin dropped, %s: %s", why.c_str(), Describe(bulletin).c_str());
    }
    const size_t notKept =
        static_cast<size_t>(std::count_if(inserted.begin(), inserted.end(), [](const NWSBulletinData& bulletin) {
            return s_bulletins.count(bulletin) == 0;
        }));

    std::string summary = "Bulletin poll: " + std::to_string(pieces.empty() ? 0 : pieces.size() - 1) + " received";
    std::string counts;
    const auto add = [&counts](size_t count, const std::string& what) {
        if (count != 0)
            counts += (counts.empty() ? ": " : ", ") + std::to_string(count) + " " + what;
    };
    add(added, "new");
    add(changed, "changed");
    add(heldAlready, "held already");
    add(expired, "expired");
    add(refused, "refused");
    add(unstamped, "with a time stamp out of range");
    add(notKept, "not kept (only the " + std::to_string(MaxBulletins) + " most important are held)");
    summary += counts;
    if (dropped != 0)
        summary += "; " + std::to_string(dropped) + " dropped";
    summary += "; " + std::to_string(s_bulletins.size()) + " held";
    LogLineString(summary);
    s_reported = s_bulletins;
}

NWSBulletinData::TimePoint NWSBulletinData::Now()
{
    return s_clockSource ? s_clockSource() : Clock::now();
}

void NWSBulletinData::SetClockSource(std::function<TimePoint()> source)
{
    s_clockSource = std::move(source);
}

NWSBulletinData::TimePoint NWSBulletinData::GetAfterTime()
{
    std::lock_guard<std::mutex> lock(Mutex());
    return s_after;
}

uint8_t NWSBulletinData::GetPollState()
{
    return s_pollState;
}

std::vector<NWSBulletinData> NWSBulletinData::GetBulletins()
{
    std::lock_guard<std::mutex> lock(Mutex());
    return std::vector<NWSBulletinData>(s_bulletins.begin(), s_bulletins.end());
}
