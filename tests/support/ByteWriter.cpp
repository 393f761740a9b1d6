#include "ByteWriter.h"

#include <cstring>

namespace testsupport {

namespace {

// UTC calendar date of a day count from 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

template <typename Unsigned>
ByteWriter& ByteWriter::Little(Unsigned value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        m_bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::U8(uint8_t value) { return Little(value, 1); }
ByteWriter& ByteWriter::U16(uint16_t value) { return Little(value, 2); }
ByteWriter& ByteWriter::U32(uint32_t value) { return Little(value, 4); }
ByteWriter& ByteWriter::U64(uint64_t value) { return Little(value, 8); }
ByteWriter& ByteWriter::I16(int16_t value) { return Little(static_cast<uint16_t>(value), 2); }
ByteWriter& ByteWriter::I32(int32_t value) { return Little(static_cast<uint32_t>(value), 4); }
ByteWriter& ByteWriter::I64(int64_t value) { return Little(static_cast<uint64_t>(value), 8); }
ByteWriter& ByteWriter::Bool(bool value) { return U8(value ? 1 : 0); }

ByteWriter& ByteWriter::F32(float value)
{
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
    U64(text.size());
    return Bytes(text.data(), text.size());
}

ByteWriter& ByteWriter::Chars(const std::string& text, size_t size)
{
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
    return U8(1);
}

ByteWriter& ByteWriter::ClassVersion(const std::string& type, uint32_t version)
{
    if (m_versioned.insert(type).second)
        U32(version);
    return *this;
}

ByteWriter& ByteWriter::TimePoint(int64_t secondsSinceEpoch)
{
    ClassVersion("time_point", 0);
    return DateTimeValue(secondsSinceEpoch);
}

ByteWriter& ByteWriter::DateTimeValue(int64_t secondsSinceEpoch)
{
    ClassVersion("DateTime", 1);
    int64_t days = secondsSinceEpoch / 86400;
    int64_t rest = secondsSinceEpoch % 86400;
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    U8(static_cast<uint8_t>(day));
    U8(static_cast<uint8_t>(month));
    I16(static_cast<int16_t>(year));
    U8(static_cast<uint8_t>(rest / 3600));
    U8(static_cast<uint8_t>(rest / 60 % 60));
    return U8(static_cast<uint8_t>(rest % 60));
}

} // namespace testsupport
