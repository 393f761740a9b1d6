/*
 * Checks short location codes by exact length and by ASCII character class, and makes any code
 * printable for a log line.
 */
#include "feeds/LocationCodes.h"

namespace location_codes {

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <typename Test>
bool AllOf(const std::string& text, size_t length, Test test)
{
    // A wrong length fails before any character is tested, so an empty string is never a valid
    // code.
    if (text.size() != length)
        return false;
    for (char c : text)
    {
        if (!test(c))
            return false;
    }
    return true;
}

} // namespace

bool IsStationId(const std::string& text)
{
    return AllOf(text, 4, [](char c) { return IsLetter(c) || IsDigit(c); });
}

bool IsStateCode(const std::string& text)
{
    return AllOf(text, 2, IsLetter);
}

bool IsOfficeCode(const std::string& text)
{
    return AllOf(text, 3, IsLetter);
}

bool IsZoneNumber(const std::string& text)
{
    return AllOf(text, 3, IsDigit);
}

bool IsCountyNumber(const std::string& text)
{
    return AllOf(text, 3, IsDigit);
}

std::string Printable(const std::string& code, bool markCut)
{
    // At most 16 bytes are shown and control bytes become '?'. "..." marks a cut only when markCut
    // is set: a 20-byte code gives 16 bytes plus "...".
    constexpr size_t MaxLength = 16;
    std::string shown = code.substr(0, MaxLength);
    for (char& c : shown)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    if (markCut && code.size() > MaxLength)
        shown += "...";
    return shown;
}

} // namespace location_codes
