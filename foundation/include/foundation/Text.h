// Text, number, rectangle and file helpers.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "foundation/Color.h"

// Result of a file or settings operation.
struct OpResult
{
    bool success = true;
    std::string errorText;

    static OpResult Ok() { return {}; }
    static OpResult Fail(std::string text) { return {false, std::move(text)}; }
    explicit operator bool() const { return success; }
};

// A read-only stream buffer over bytes in memory: its get area covers the
// block, reading past the end gives end-of-file, it neither seeks nor grows.
// The bytes are not copied, so they must outlive every stream built on it.
struct membuf : std::streambuf
{
    membuf(const char* begin, const char* end);
    membuf(const uint8_t* begin, const uint8_t* end)
        : membuf(reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(end)) {}
};

// Light grey of the data texts. A compile-time constant: objects built
// before main (the clock, the segment prototypes) already read it.
inline constexpr RGBAColor DefaultTextColor{215, 215, 215, 255};

// An integer rectangle: left, top, width, height.
struct IntRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Texts (byte strings, POSIX character classes).
void Trim(std::string& text, const std::string& characters);
void TrimRight(std::string& text, const std::string& characters);
std::string PadLeft(const std::string& text, size_t width, char fill);
std::string PadRight(const std::string& text, size_t width, char fill);
void ToUpper(std::string& text);
void ToLower(std::string& text);
// Up to length bytes of two texts, the letters A to Z without regard to case
// and every other byte as it is, as strncasecmp compares in the C locale.
// Not strncasecmp itself: it follows the character-type locale, which the
// window library takes from the environment, and in a Turkish one "I" and
// "i" are different letters.
int CompareNoCase(const char* first, const char* second, size_t length);
void ToUpperWide(std::wstring& text);
void ToLowerWide(std::wstring& text);
bool EndsWith(const std::string& text, const std::string& suffix);
// Replaces every occurrence of find (literal, left to right, no overlap) by
// replacement, inserted unchanged. An empty find changes nothing.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);
void StripNewlines(std::string& text);
// True when the text has nothing but spaces, tabs and line ends (or nothing).
bool IsBlank(const std::string& text);
// Copies the text up to its first NUL, at most size - 1 characters, and
// fills the rest of the buffer with NULs (strncpy's padding), so that equal
// texts leave equal buffers whatever the buffer held; returns buffer.
char* CopyStringToBuffer(const std::string& text, char* buffer, size_t size);
// Makes a buffer read from outside hold a clean text: it ends at its first
// NUL (or in its last byte when it has none) and every byte after that is
// zero, as CopyStringToBuffer leaves it.
void TerminateChars(char* buffer, size_t size);
void SplitInto(const std::string& text, char delimiter, std::vector<std::string>& out);
std::vector<std::string> Split(const std::string& text, char delimiter);
// Pieces between occurrences of the separator, the rest last (possibly empty).
// An empty separator appends the whole text once.
void SplitByString(const std::string& text, const std::string& separator, std::vector<std::string>& out);
// Lines of at most width characters as the fonts draw them (Utf8Columns: a
// UTF-8 character is one, an ellipsis three), broken at spaces. A word no
// longer than the width is never split; a longer one is cut after its last
// ellipsis within the width, else at the width between characters, and its
// rest shares the next line with the words that fit after it. Each line
// trimmed of spaces and tabs at the right end, or at both ends with
// trimBoth. Width 0 means no limit: the whole text trimmed as one line.
std::vector<std::string> WordWrap(const std::string& text, size_t width, bool trimBoth);
void NormalizeLatLon(std::string& first, std::string& second);

// Validated number parsing: true only when the whole text is a plain decimal
// number (optional "-" for the signed ones, no "+", no spaces) that fits the
// output type; otherwise false and the output is not to be relied on.
bool StringToInt(const std::string& text, int32_t& out);
bool StringToUInt(const std::string& text, uint32_t& out);
bool StringToUInt16(const std::string& text, uint16_t& out);
bool StringToUInt8(const std::string& text, uint8_t& out);
bool StringToFloat(const std::string& text, float& out);
bool StringToDouble(const std::string& text, double& out);

bool IsIntegral(double value);
bool PointInRect(const glm::ivec2& point, const IntRect& rect);
glm::ivec2 RectDistance(const glm::ivec2& point, const IntRect& rect);

// Fixed integer hash behind key filling; result 0 to 2^31 - 1.
int32_t IntegerNoise(int32_t value);

// Files. Failures come back as OpResult with the system's reason.
// The system's text for an errno value; "unknown error" for 0.
std::string SystemErrorText(int error);
bool FileExists(const std::string& path);
OpResult OpenFile(std::ifstream& stream, const std::string& path, std::ios_base::openmode mode);
// OpenFile's checks: a path that is no regular file (notRegular set) is
// refused by its status, without waiting for a named pipe's writer. False,
// with the cause without the path in reason, when the path is refused or
// cannot be looked at; true once the stream was opened, with the cause in
// reason when that open failed.
bool OpenRegularFile(std::ifstream& stream, const std::string& path, std::ios_base::openmode mode,
                     std::string& reason, bool& notRegular);
OpResult GetFileSize(const std::string& path, uint64_t& size);
OpResult ReadFile(const std::string& path, std::vector<uint8_t>& bytes);
// Writes header (when given) then payload. A regular file (or a new one) is
// replaced atomically through a temporary file in the same directory, so a
// failed save leaves the old content intact; the content and then the
// directory's new entry are flushed to the disk before success is reported,
// so a save done outlasts a power cut. Other entries (devices, pipes) are
// written in place. Every write, flush and the close are checked.
OpResult WriteFile(const std::string& path, const std::vector<uint8_t>& payload,
                   const std::vector<uint8_t>* header = nullptr);
