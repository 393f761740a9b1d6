#include "foundation/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <limits>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <re2/re2.h>

#include <zephra/BuildSettings.h>

#include "foundation/FileWriting.h"
#include "foundation/Log.h"
#include "foundation/RegexOptions.h"
#include "foundation/Utf8.h"

namespace {

void TrimLine(std::string& line, bool trimBoth)
{
    if (trimBoth)
        Trim(line, " \t");
    else
        TrimRight(line, " \t");
}

// Parses a text that the pattern already accepted as a whole decimal number.
template <typename T>
bool ParseDecimal(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseUnsigned(const std::string& text, uint64_t& value)
{
    static const RE2 pattern("^(\\d{1,20})$", ByteRegexOptions());
    return RE2::FullMatch(text, pattern) && ParseDecimal(text, value);
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Nothing stored: a full file system that says so without an error
        // (some FUSE ones) would have the save try again for ever.
        if (written == 0)
        {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool WriteBlocks(int fd, const std::vector<uint8_t>* header, const std::vector<uint8_t>& payload)
{
    if (header && !WriteAll(fd, header->data(), header->size()))
        return false;
    return WriteAll(fd, payload.data(), payload.size());
}

// The bytes from start of the next piece of a word longer than the width:
// up to the end of the last ellipsis ("..." or its one character) that
// ends within width columns after some other character, so that
// "SNOW...HEAVY" in 10 columns reads "SNOW..." and "HEAVY", not "SNOW...HEA"
// and "VY"; else the whole characters of width columns, and one at least,
// so that cutting always moves on.
size_t OverlongWordCut(std::string_view text, size_t start, size_t width)
{
    const size_t cut = Utf8ColumnCut(text, start, width);
    if (cut == 0)
        return Utf8DrawnAt(text, start).length;
    if (start + cut == text.size())
        return cut;
    size_t afterEllipsis = 0;
    size_t dots = 0;
    bool before = false;
    for (size_t at = start; at < start + cut;)
    {
        const Utf8Drawn character = Utf8DrawnAt(text, at);
        at += character.length;
        for (const char glyph : character.glyphs)
        {
            if (glyph == '.')
            {
                ++dots;
                continue;
            }
            before = true;
            dots = 0;
        }
        if (dots >= 3 && before)
            afterEllipsis = at - start;
    }
    return afterEllipsis > 0 ? afterEllipsis : cut;
}

} // namespace

std::string SystemErrorText(int error)
{
    if (error == 0)
        return "unknown error";
    char buffer[256];
    // GNU strerror_r: returns a pointer to the text, not always into buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

const RE2::Options& ByteRegexOptions()
{
    static const RE2::Options options = [] {
        RE2::Options o;
        o.set_encoding(RE2::Options::EncodingLatin1);
        o.set_log_errors(false);
        return o;
    }();
    return options;
}

membuf::membuf(const char* begin, const char* end)
{
    // The get area only: the block is never written through this buffer.
    char* first = const_cast<char*>(begin);
    setg(first, first, const_cast<char*>(end));
}

// ---------------------------------------------------------------- texts

void Trim(std::string& text, const std::string& characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string::npos)
    {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(characters);
    text = text.substr(first, last - first + 1);
}

void TrimRight(std::string& text, const std::string& characters)
{
    const size_t last = text.find_last_not_of(characters);
    text.erase(last == std::string::npos ? 0 : last + 1);
}

std::string PadLeft(const std::string& text, size_t width, char fill)
{
    if (text.size() >= width)
        return text;
    return std::string(width - text.size(), fill) + text;
}

std::string PadRight(const std::string& text, size_t width, char fill)
{
    if (text.size() >= width)
        return text;
    return text + std::string(width - text.size(), fill);
}

namespace
{
// The capital of a Latin letter with a diacritic (U+00E0 to U+017F), 0 for
// one that has none of two bytes (or is a capital already).
char32_t LatinCapital(char32_t code)
{
    if ((code >= 0x00E0 && code <= 0x00FE && code != 0x00F7))
        return code - 0x20;
    if (code == 0x00FF)
        return 0x0178;
    // Latin Extended-A pairs its letters, the capital first, except where
    // a run begins on an odd code point.
    const bool oddRun = (code >= 0x0139 && code <= 0x0148) || (code >= 0x0179 && code <= 0x017E);
    const bool evenRun = (code >= 0x0100 && code <= 0x012F) || (code >= 0x0132 && code <= 0x0137) ||
                         (code >= 0x014A && code <= 0x0177);
    if ((evenRun && code % 2 == 1) || (oddRun && code % 2 == 0))
        return code - 1;
    return 0;
}
} // namespace

void ToUpper(std::string& text)
{
    // Server texts are turned to capitals for the screens: a letter with a
    // diacritic in UTF-8 turns too, so that it is drawn as its capital base
    // letter ("CAÑON" as "CANON", not "CAnON"). Bytes outside a well-formed
    // sequence (the program's own degree sign) stay as they are.
    for (size_t at = 0; at < text.size();)
    {
        char& c = text[at];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        char32_t code = 0;
        const size_t length = Utf8SequenceAt(text, at, code);
        if (length == 2 && code == 0x00DF)
        {
            text.replace(at, 2, "SS");
        }
        else if (const char32_t capital = length == 2 ? LatinCapital(code) : 0; capital != 0)
        {
            text[at] = static_cast<char>(0xC0 | (capital >> 6));
            text[at + 1] = static_cast<char>(0x80 | (capital & 0x3F));
        }
        at += length;
    }
}

void ToLower(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

int CompareNoCase(const char* first, const char* second, size_t length)
{
    const auto lower = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : static_cast<int>(byte);
    };
    for (size_t i = 0; i < length; ++i)
    {
        const int a = lower(first[i]);
        const int b = lower(second[i]);
        if (a != b || a == 0)
            return a - b;
    }
    return 0;
}

void ToUpperWide(std::wstring& text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

void ToLowerWide(std::wstring& text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    // A plain search: no pattern to build per call (the text feeds call this
    // for every product they read), and the replacement goes in as given.
    if (find.empty())
        return;
    size_t position = text.find(find);
    if (position == std::string::npos)
        return;
    std::string result;
    result.reserve(text.size());
    size_t copiedUpTo = 0;
    while (position != std::string::npos)
    {
        result.append(text, copiedUpTo, position - copiedUpTo);
        result.append(replacement);
        copiedUpTo = position + find.size();
        position = text.find(find, copiedUpTo);
    }
    result.append(text, copiedUpTo, std::string::npos);
    text = std::move(result);
}

void StripNewlines(std::string& text)
{
    std::erase(text, '\r');
    std::erase(text, '\n');
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

char* CopyStringToBuffer(const std::string& text, char* buffer, size_t size)
{
    if (size == 0)
        return buffer;
    const size_t count = strnlen(text.c_str(), std::min(text.size(), size - 1));
    std::memcpy(buffer, text.data(), count);
    std::memset(buffer + count, 0, size - count);
    return buffer;
}

void TerminateChars(char* buffer, size_t size)
{
    if (size == 0)
        return;
    const size_t length = strnlen(buffer, size - 1);
    std::memset(buffer + length, 0, size - length);
}

void SplitInto(const std::string& text, char delimiter, std::vector<std::string>& out)
{
    if (text.empty())
        return;
    size_t start = 0;
    for (;;)
    {
        const size_t found = text.find(delimiter, start);
        if (found == std::string::npos)
        {
            // Also the final empty piece when the text ends in the delimiter.
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, found - start));
        start = found + 1;
    }
}

std::vector<std::string> Split(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    SplitInto(text, delimiter, pieces);
    return pieces;
}

void SplitByString(const std::string& text, const std::string& separator, std::vector<std::string>& out)
{
    if (separator.empty())
    {
        // An empty separator would be found at the same place forever.
        out.push_back(text);
        return;
    }
    size_t start = 0;
    for (size_t found = text.find(separator); found != std::string::npos; found = text.find(separator, start))
    {
        out.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    out.push_back(text.substr(start));
}

std::vector<std::string> WordWrap(const std::string& text, size_t width, bool trimBoth)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;

    if (width == 0)
    {
        // No line could hold a single character; treat 0 as "no limit" and
        // keep the text whole rather than losing it.
        std::string line = text;
        TrimLine(line, trimBoth);
        lines.push_back(line);
        return lines;
    }

    // Widths are counted in the characters that the fonts draw: a server
    // text's character of several UTF-8 bytes takes one column, not one per
    // byte, and an ellipsis, drawn as "...", takes three, so that no line
    // comes out wider than its columns.
    //
    // Finishes the current line before the next word. Only an over-long word
    // reaches past the width: it is cut into pieces of at most width
    // columns, and its rest stays on the line when the next word fits after
    // it whole. A word no longer than the width is never split.
    std::string line;
    size_t lineColumns = 0;
    auto finishLine = [&](size_t nextWordColumns) {
        std::string trimmed = line;
        TrimLine(trimmed, trimBoth);
        line.clear();
        lineColumns = 0;
        size_t start = 0;
        size_t restColumns = Utf8Columns(trimmed);
        while (restColumns > width)
        {
            const size_t cut = OverlongWordCut(trimmed, start, width);
            lines.push_back(trimmed.substr(start, cut));
            restColumns -= Utf8Columns(lines.back());
            start += cut;
        }
        if (start == trimmed.size())
            return;
        std::string rest = trimmed.substr(start);
        if (start > 0 && restColumns + 1 + nextWordColumns <= width)
        {
            line = rest + " ";
            lineColumns = restColumns + 1;
        }
        else
        {
            lines.push_back(std::move(rest));
        }
    };

    for (const std::string& word : Split(text, ' '))
    {
        const size_t wordColumns = Utf8Columns(word);
        if (lineColumns + wordColumns > width)
            finishLine(wordColumns);
        line += word;
        line += ' ';
        lineColumns += wordColumns + 1;
    }

    if (!line.empty())
    {
        TrimLine(line, trimBoth);
        if (Utf8Columns(line) > width)
        {
            for (size_t start = 0; start < line.size();)
            {
                const size_t cut = OverlongWordCut(line, start, width);
                lines.push_back(line.substr(start, cut));
                start += cut;
            }
        }
        else
        {
            lines.push_back(line);
        }
    }
    return lines;
}

void NormalizeLatLon(std::string& first, std::string& second)
{
    static const RE2 valid("^(-?\\d{2,3}\\.\\d{1,20})$", ByteRegexOptions());
    static const RE2 leading("^(-?\\d{2,3}\\.\\d{2})", ByteRegexOptions());
    if (!RE2::FullMatch(first, valid) || !RE2::FullMatch(second, valid))
        return;

    for (std::string* text : {&first, &second})
    {
        double value = 0.0;
        if (!ParseDecimal(*text, value))
            continue;
        value = std::round(value * 100.0) / 100.0;
        char printed[512];
        std::snprintf(printed, sizeof printed, "%f", value);
        std::string cut;
        if (RE2::PartialMatch(printed, leading, &cut))
            *text = cut;
    }
}

// ---------------------------------------------------------------- numbers

bool StringToInt(const std::string& text, int32_t& out)
{
    static const RE2 pattern("^(-?\\d{1,19})$", ByteRegexOptions());
    int64_t value = 0;
    if (!RE2::FullMatch(text, pattern) || !ParseDecimal(text, value))
        return false;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool StringToUInt(const std::string& text, uint32_t& out)
{
    uint64_t value = 0;
    if (!ParseUnsigned(text, value) || value > std::numeric_limits<uint32_t>::max())
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

bool StringToUInt16(const std::string& text, uint16_t& out)
{
    uint64_t value = 0;
    if (!ParseUnsigned(text, value) || value > std::numeric_limits<uint16_t>::max())
        return false;
    out = static_cast<uint16_t>(value);
    return true;
}

bool StringToUInt8(const std::string& text, uint8_t& out)
{
    uint64_t value = 0;
    if (!ParseUnsigned(text, value) || value > std::numeric_limits<uint8_t>::max())
        return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool StringToFloat(const std::string& text, float& out)
{
    if (text.size() > 41)
        return false;
    static const RE2 pattern("^(-?\\d{1,38}(?:\\.\\d{1,38})?)$", ByteRegexOptions());
    return RE2::FullMatch(text, pattern) && ParseDecimal(text, out);
}

bool StringToDouble(const std::string& text, double& out)
{
    if (text.size() > 310)
        return false;
    static const RE2 pattern("^(-?\\d{1,308}(?:\\.\\d{1,308})?)$", ByteRegexOptions());
    return RE2::FullMatch(text, pattern) && ParseDecimal(text, out);
}

bool IsIntegral(double value)
{
    return std::trunc(value) == value;
}

bool PointInRect(const glm::ivec2& point, const IntRect& rect)
{
    const int64_t right = int64_t{rect.x} + rect.width;
    const int64_t bottom = int64_t{rect.y} + rect.height;
    return point.x >= rect.x && point.x <= right && point.y >= rect.y && point.y <= bottom;
}

glm::ivec2 RectDistance(const glm::ivec2& point, const IntRect& rect)
{
    auto axis = [](int64_t p, int64_t start, int64_t length) -> int32_t {
        if (p < start)
            return static_cast<int32_t>(p - start);
        if (p > start + length)
            return static_cast<int32_t>(p - start - length);
        return 0;
    };
    return {axis(point.x, rect.x, rect.width), axis(point.y, rect.y, rect.height)};
}

int32_t IntegerNoise(int32_t value)
{
    // Unsigned arithmetic: the wrap-around is intended and well defined.
    uint32_t x = static_cast<uint32_t>(value);
    x = x ^ (x << BuildSettings::NoiseShift);
    const uint32_t result = (x * (x * x * BuildSettings::NoiseA + BuildSettings::NoiseB) + BuildSettings::NoiseC) &
                            0x7fffffffu;
    return static_cast<int32_t>(result);
}

// ---------------------------------------------------------------- files

bool FileExists(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

bool OpenRegularFile(std::ifstream& stream, const std::string& path, std::ios_base::openmode mode,
                     std::string& reason, bool& notRegular)
{
    notRegular = false;
    // Without O_NONBLOCK the open of a named pipe waits for a writer that
    // may never come; the status then refuses it.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
    {
        reason = SystemErrorText(errno);
        return false;
    }
    struct stat status;
    if (::fstat(file, &status) != 0)
    {
        reason = SystemErrorText(errno);
        ::close(file);
        return false;
    }
    ::close(file);
    if (!S_ISREG(status.st_mode))
    {
        notRegular = true;
        reason = S_ISDIR(status.st_mode) ? SystemErrorText(EISDIR) : "not a regular file";
        return false;
    }

    // A failure of this second open shows in the stream's state (and errno).
    errno = 0;
    stream.open(path, mode | std::ios::in);
    if (!stream.is_open())
        reason = SystemErrorText(errno);
    return true;
}

namespace {

// Opens a regular file for GetFileSize and ReadFile; their error text is the
// same whichever step fails.
bool OpenForReading(std::ifstream& stream, const std::string& path, std::ios_base::openmode mode,
                    OpResult& failure)
{
    std::string reason;
    bool notRegular = false;
    if (!OpenRegularFile(stream, path, mode, reason, notRegular) || !stream)
    {
        failure = OpResult::Fail("Unable to open '" + path + "': " + reason);
        return false;
    }
    return true;
}

} // namespace

OpResult OpenFile(std::ifstream& stream, const std::string& path, std::ios_base::openmode mode)
{
    std::string reason;
    bool notRegular = false;
    if (OpenRegularFile(stream, path, mode, reason, notRegular))
        return OpResult::Ok();
    if (notRegular)
        return OpResult::Fail("Supplied file path is not a regular file");
    return OpResult::Fail("Unable to open " + path + ", " + reason);
}

OpResult GetFileSize(const std::string& path, uint64_t& size)
{
    std::ifstream stream;
    OpResult failure;
    if (!OpenForReading(stream, path, std::ios::in, failure))
        return failure;

    const std::streampos start = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    if (!stream || start < 0 || end < start)
        return OpResult::Fail("Unable to open '" + path + "': " + SystemErrorText(errno));
    size = static_cast<uint64_t>(end - start);
    return OpResult::Ok();
}

OpResult ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream stream;
    OpResult failure;
    if (!OpenForReading(stream, path, std::ios::binary, failure))
        return failure;

    // The size is a 64-bit offset: no 2 GiB limit.
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    if (!stream || size < 0)
        return OpResult::Fail("Unable to open '" + path + "': " + SystemErrorText(errno));

    bytes.resize(static_cast<size_t>(size));
    stream.read(reinterpret_cast<char*>(bytes.data()), size);
    if (stream.gcount() != size)
    {
        // A short or failed read must not pass as the file's content.
        const int error = errno;
        bytes.clear();
        return OpResult::Fail("Unable to read '" + path + "': " +
                              (error != 0 ? SystemErrorText(error) : std::string("unexpected end of file")));
    }
    return OpResult::Ok();
}

namespace {

// Writes the blocks into a device or pipe, which has no old content to lose.
OpResult WriteToDevice(const std::string& path, const std::vector<uint8_t>& payload,
                       const std::vector<uint8_t>* header)
{
    // Opened without waiting: a named pipe nobody reads would keep the open
    // waiting for a reader for ever (and fails instead); the writes then
    // wait for a slow reader as usual.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpResult::Fail("Unable to open '" + path + "': " + SystemErrorText(errno));
    const int flags = ::fcntl(fd, F_GETFL);
    bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    ok = ok && WriteBlocks(fd, header, payload);
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
        return OpResult::Fail("Unable to write '" + path + "': " + SystemErrorText(error));
    return OpResult::Ok();
}

// Writes the whole block at offset through writer; false with errno set.
// reached is the offset up to which the block was written, also on failure.
bool WriteAllAt(file_writing::PositionalWriter writer, int fd, const uint8_t* data, size_t size, off_t offset,
                uint64_t& reached)
{
    reached = static_cast<uint64_t>(offset);
    while (size > 0)
    {
        const ssize_t written = writer(fd, data, size, offset);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
        {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
        offset += static_cast<off_t>(written);
        reached = static_cast<uint64_t>(offset);
    }
    return true;
}

// The whole file behind fd, read from its start; false with errno set.
bool ReadAllAt(int fd, std::vector<uint8_t>& bytes, uint64_t size)
{
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break; // shrank meanwhile: what is there is the old content
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return true;
}

// Makes sure that size bytes fit into the file before any old byte is
// overwritten: reserves the blocks, or where the file system cannot reserve,
// compares the growth with the free space. 0 or the error number.
int ReserveSpace(int fd, uint64_t oldSize, uint64_t size)
{
    if (size == 0)
        return 0;
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (reserved != EOPNOTSUPP && reserved != EINVAL)
        return reserved;
    struct statvfs volume;
    if (::fstatvfs(fd, &volume) != 0)
        return errno;
    const uint64_t growth = size > oldSize ? size - oldSize : 0;
    const uint64_t available = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
    return growth > available ? ENOSPC : 0;
}

// The folder that holds the entry of path ("." for a bare name).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Flushes the folder's entries to the disk, where a rename into it is only
// made lasting once the folder is: until then a power cut may undo it. 0 or
// the error number; a folder that may be written but not read (opened) and
// a file system that cannot flush folders are left as they are.
int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

// A name for the temporary file beside target that nobody can guess: in a
// folder that others may write to, names that a save would try in turn (from
// the process id and a count) could all be taken beforehand, and every save
// held back.
std::string TemporaryName(const std::string& target)
{
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits))
    {
        static std::atomic<uint64_t> counter{0};
        bits = (static_cast<uint64_t>(::getpid()) << 32) ^ counter++ ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    const std::string suffix = std::string(".") + hex + ".tmp";

    // The folder's limit on a name's length holds for the temporary too: a
    // target whose name is near it lends the temporary only its first part.
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = FolderOf(target);
    long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const size_t kept = static_cast<size_t>(longest) > suffix.size() ? static_cast<size_t>(longest) - suffix.size() : 0;
    return target.substr(0, nameStart + std::min(target.size() - nameStart, kept)) + suffix;
}

} // namespace

namespace file_writing
{

OpResult WriteInPlace(const std::string& path, const std::vector<uint8_t>& payload,
                      const std::vector<uint8_t>* header, PositionalWriter writer)
{
    // Read and write, so that the old bytes can be put back; a file that may
    // only be written is still saved, without that safety net.
    bool canRestore = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
    {
        canRestore = false;
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return OpResult::Fail("Unable to open '" + path + "': " + SystemErrorText(errno));

    auto fail = [&](int error) {
        ::close(fd);
        return OpResult::Fail("Unable to write '" + path + "': " + SystemErrorText(error));
    };

    struct stat status;
    if (::fstat(fd, &status) != 0)
        return fail(errno);
    const uint64_t oldSize = static_cast<uint64_t>(status.st_size);
    std::vector<uint8_t> old;
    if (canRestore && !ReadAllAt(fd, old, oldSize))
        return fail(errno);

    const size_t headerSize = header ? header->size() : 0;
    const uint64_t size = static_cast<uint64_t>(headerSize) + payload.size();
    if (const int error = ReserveSpace(fd, oldSize, size); error != 0)
    {
        // Nothing was overwritten; a reservation past the old end is undone.
        if (::ftruncate(fd, static_cast<off_t>(oldSize)) != 0)
            LogLine("WriteFile: '%s' could not be cut back to its old size", path.c_str());
        return fail(error);
    }

    LogLine("WriteFile: the folder of '%s' takes no new files; writing it in place, the save is not atomic",
            path.c_str());
    // The new bytes are written from the start on: below changedEnd the
    // file holds new bytes, from it on its old ones, until the cut to the
    // new size.
    uint64_t changedEnd = 0;
    const bool wroteAll =
        (headerSize == 0 || WriteAllAt(writer, fd, header->data(), headerSize, 0, changedEnd)) &&
        WriteAllAt(writer, fd, payload.data(), payload.size(), static_cast<off_t>(headerSize), changedEnd);
    const bool written = wroteAll && ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::fsync(fd) == 0;
    const int error = written ? 0 : errno;
    if (written)
    {
        if (::close(fd) != 0)
            return OpResult::Fail("Unable to write '" + path + "': " + SystemErrorText(errno));
        return OpResult::Ok();
    }

    // Only the old bytes that were overwritten go back: the rest are still
    // there, and a save stopped by a limit on the file's size (the old file
    // already reaching past it) would stop their rewrite at the same limit,
    // though nothing past it had changed. The blocks were reserved, so the
    // old bytes fit where they were.
    const uint64_t restoreSize = canRestore ? old.size() : oldSize;
    const uint64_t overwritten = wroteAll ? restoreSize : std::min(changedEnd, restoreSize);
    uint64_t rewritten = 0;
    const bool bytesBack = overwritten == 0 || (canRestore && WriteAllAt(::pwrite, fd, old.data(),
                                                                         static_cast<size_t>(overwritten), 0,
                                                                         rewritten));
    struct stat now;
    const bool sizeBack = (::fstat(fd, &now) == 0 && static_cast<uint64_t>(now.st_size) == restoreSize) ||
                          ::ftruncate(fd, static_cast<off_t>(restoreSize)) == 0;
    const bool flushed = !bytesBack || !sizeBack || ::fsync(fd) == 0;
    const int flushError = flushed ? 0 : errno;
    if (!bytesBack || !sizeBack)
        LogLine("WriteFile: the failed save of '%s' could not be undone, the file is damaged", path.c_str());
    else if (!flushed)
        LogLine("WriteFile: the failed save of '%s' was undone, but the old content could not be flushed to the "
                "disk: %s",
                path.c_str(), SystemErrorText(flushError).c_str());
    else if (changedEnd == 0)
        LogLine("WriteFile: the failed save of '%s' overwrote nothing, the old content is intact", path.c_str());
    else
        LogLine("WriteFile: the failed save of '%s' was undone, the old content is back", path.c_str());
    return fail(error);
}

} // namespace file_writing

OpResult WriteFile(const std::string& path, const std::vector<uint8_t>& payload, const std::vector<uint8_t>* header)
{
    struct stat status;
    const bool exists = ::stat(path.c_str(), &status) == 0;

    // A device or pipe cannot be replaced; write to it in place.
    if (exists && !S_ISREG(status.st_mode))
        return WriteToDevice(path, payload, header);

    // A file that may not be written is not replaced either.
    if (exists && ::access(path.c_str(), W_OK) != 0)
        return OpResult::Fail("Unable to open '" + path + "': " + SystemErrorText(errno));

    // Replace through a temporary file beside the target (the link's target
    // when the path is a symbolic link), renamed over it once complete, so a
    // failed save never leaves a truncated file.
    std::string target = path;
    struct stat linkStatus;
    if (::lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode))
    {
        if (char* resolved = ::realpath(path.c_str(), nullptr))
        {
            target = resolved;
            std::free(resolved);
        }
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = TemporaryName(target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        // A writable file in a directory that takes no new entries is still
        // written, in place.
        if (exists && (errno == EACCES || errno == EPERM))
            return file_writing::WriteInPlace(target, payload, header, ::pwrite);
        return OpResult::Fail("Unable to open '" + path + "': " + SystemErrorText(errno));
    }

    if (exists)
        (void)::fchmod(fd, status.st_mode & 07777); // keep the old file's permissions

    bool ok = WriteBlocks(fd, header, payload) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
    {
        ::unlink(temporary.c_str());
        return OpResult::Fail("Unable to write '" + path + "': " + SystemErrorText(error));
    }
    // The new content is on the disk; its name is once the folder is.
    if (const int folderError = SyncFolder(FolderOf(target)); folderError != 0)
        return OpResult::Fail("Unable to write '" + path + "': " + SystemErrorText(folderError));
    return OpResult::Ok();
}
