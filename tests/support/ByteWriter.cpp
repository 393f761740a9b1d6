/*
 * Appends fields to one growing byte vector, each method returning the writer so calls chain.
 * Every number passes through Number, which picks the byte order from m_order; signed, float and
 * bool values are first turned into unsigned bit patterns and reuse it. Class versions are
 * remembered by type name in m_versioned, so each is written only the first time its type appears
 * in this writer. The time-point and date-time writers rely on that.
 */
#include "ByteWriter.h"

#include <chrono>
#include <cstring>

namespace testsupport {

// Output byte i is the value's byte i (little-endian) or byte size-1-i (big-endian). For example,
// U16(0x1234) gives 34 12 little-endian and 12 34 big-endian. Widening to uint64_t first keeps
// every shift, up to 56 bits, within the operand's width.
template <typename Unsigned>
ByteWriter& ByteWriter::Number(Unsigned value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        const size_t byte = m_order == Order::Little ? i : size - 1 - i;
        m_bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * byte)));
    }
    return *this;
}

ByteWriter& ByteWriter::U8(uint8_t value) { return Number(value, 1); }
ByteWriter& ByteWriter::U16(uint16_t value) { return Number(value, 2); }
ByteWriter& ByteWriter::U32(uint32_t value) { return Number(value, 4); }
ByteWriter& ByteWriter::U64(uint64_t value) { return Number(value, 8); }
// Signed values are written as their two's-complement bit pattern, so I16(-2) gives FE FF
// little-endian.
ByteWriter& ByteWriter::I16(int16_t value) { return Number(static_cast<uint16_t>(value), 2); }
ByteWriter& ByteWriter::I32(int32_t value) { return Number(static_cast<uint32_t>(value), 4); }
ByteWriter& ByteWriter::I64(int64_t value) { return Number(static_cast<uint64_t>(value), 8); }
ByteWriter& ByteWriter::Bool(bool value) { return U8(value ? 1 : 0); }

ByteWriter& ByteWriter::F32(float value)
{
    // memcpy carries the float's bits over unchanged, so NaN and negative zero keep their exact
    // patterns.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

ByteWriter& ByteWriter::F64(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return U64(bits);
}

ByteWriter& ByteWriter::Text(const std::string& text)
{
    // An empty text writes only the eight length bytes.
    U64(text.size());
    return Bytes(text.data(), text.size());
}

ByteWriter& ByteWriter::Chars(const std::string& text, size_t size)
{
    // Longer texts are cut at size, and shorter ones are padded with zero bytes, so exactly size
    // bytes are always written.
    for (size_t i = 0; i < size; ++i)
        m_bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
}

ByteWriter& ByteWriter::Bytes(const void* bytes, size_t length)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_bytes.insert(m_bytes.end(), begin, begin + length);
    return *this;
}

ByteWriter& ByteWriter::Bytes(const std::vector<uint8_t>& bytes)
{
    return Bytes(bytes.data(), bytes.size());
}

ByteWriter& ByteWriter::Fill(size_t count, uint8_t value)
{
    m_bytes.insert(m_bytes.end(), count, value);
    return *this;
}

ByteWriter& ByteWriter::ArchiveStart()
{
    return U8(m_order == Order::Little ? 1 : 0);
}

ByteWriter& ByteWriter::ClassVersion(const std::string& type, uint32_t version)
{
    // insert reports false for a type name already seen, so a second call with the same type
    // writes nothing.
    if (m_versioned.insert(type).second)
        U32(version);
    return *this;
}

ByteWriter& ByteWriter::TimePoint(int64_t secondsSinceEpoch)
{
    // Writes time_point version 0 once; DateTimeValue then adds DateTime version 1 once.
    ClassVersion("time_point", 0);
    return DateTimeValue(secondsSinceEpoch);
}

ByteWriter& ByteWriter::DateTimeValue(int64_t secondsSinceEpoch)
{
    // The UTC calendar reading (proleptic Gregorian), from the standard library.
    const std::chrono::sys_seconds instant{std::chrono::seconds{secondsSinceEpoch}};
    // floor rather than truncation: -1 second gives 1969-12-31 at 23:59:59, keeping the time of
    // day non-negative.
    const std::chrono::sys_days date = std::chrono::floor<std::chrono::days>(instant);
    const std::chrono::year_month_day civil{date};
    const std::chrono::hh_mm_ss<std::chrono::seconds> time{instant - date};
    return DateTimeFields(static_cast<int16_t>(static_cast<int>(civil.year())),
                          static_cast<uint8_t>(static_cast<unsigned>(civil.month())),
                          static_cast<uint8_t>(static_cast<unsigned>(civil.day())),
                          static_cast<uint8_t>(time.hours().count()), static_cast<uint8_t>(time.minutes().count()),
                          static_cast<uint8_t>(time.seconds().count()));
}

ByteWriter& ByteWriter::DateTimeFields(int16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                                       uint8_t second)
{
    ClassVersion("DateTime", 1);
    // Field order is day, month, then the 16-bit year, followed by hour, minute and second.
    U8(day).U8(month).I16(year);
    return U8(hour).U8(minute).U8(second);
}

} // namespace testsupport
