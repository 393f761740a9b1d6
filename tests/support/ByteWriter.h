// A small writer of the byte layouts that the data server sends: portable
// binary archives in little-endian order (or, for the files of a big-endian
// machine, in big-endian order), written field by field from the layout
// tables, without the program's own serialisation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class ByteWriter
{
public:
    enum class Order
    {
        Little,
        Big
    };

    explicit ByteWriter(Order order = Order::Little) : m_order(order) {}

    ByteWriter& U8(uint8_t value);
    ByteWriter& U16(uint16_t value);
    ByteWriter& U32(uint32_t value);
    ByteWriter& U64(uint64_t value);
    ByteWriter& I16(int16_t value);
    ByteWriter& I32(int32_t value);
    ByteWriter& I64(int64_t value);
    ByteWriter& F32(float value);
    ByteWriter& F64(double value);
    ByteWriter& Bool(bool value);
    // A text: unsigned 64-bit length, then the bytes.
    ByteWriter& Text(const std::string& text);
    // A fixed character array, written whole (padded with NULs to size).
    ByteWriter& Chars(const std::string& text, size_t size);
    ByteWriter& Bytes(const void* bytes, size_t length);
    ByteWriter& Bytes(const std::vector<uint8_t>& bytes);
    // n copies of one byte.
    ByteWriter& Fill(size_t count, uint8_t value);

    // Portable archive: the leading byte order marker (1 little-endian, 0
    // big-endian; the numbers after it follow it).
    ByteWriter& ArchiveStart();
    // A class version, written only at the first occurrence of the type name
    // in this archive.
    ByteWriter& ClassVersion(const std::string& type, uint32_t version);
    // A time point as the archives store it: the time-point version (0) and
    // the date-time version (1) once, then day, month, year (16-bit), hour,
    // minute and second of the UTC calendar reading of the given seconds.
    ByteWriter& TimePoint(int64_t secondsSinceEpoch);
    // A time point stored as a date-time only: the date-time version (1)
    // once, then the same six fields.
    ByteWriter& DateTimeValue(int64_t secondsSinceEpoch);
    // A date-time of the six fields as given (which may lie outside their
    // ranges): the date-time version (1) once, then the fields.
    ByteWriter& DateTimeFields(int16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                               uint8_t second);

    const std::vector<uint8_t>& Data() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    template <typename Unsigned>
    ByteWriter& Number(Unsigned value, size_t size);

    Order m_order;
    std::vector<uint8_t> m_bytes;
    std::set<std::string> m_versioned;
};

} // namespace testsupport
