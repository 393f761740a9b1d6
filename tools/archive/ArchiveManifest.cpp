#include "ArchiveManifest.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "foundation/ArchiveWriter.h"

namespace
{

const std::string GeneratedPrefix = "@generated:";
const std::string NarrationPrefix = "Audio/_";

} // namespace

bool IsNarrationEntry(const std::string& name)
{
    return name.compare(0, NarrationPrefix.size(), NarrationPrefix) == 0;
}

OpResult ReadManifest(const std::string& path, std::vector<ManifestLine>& lines)
{
    lines.clear();
    std::ifstream in(path);
    if (!in)
        return OpResult::Fail("cannot read the manifest " + path);

    std::string text;
    size_t number = 0;
    while (std::getline(in, text))
    {
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;

        const std::string where = path + ":" + std::to_string(number) + ": ";
        const std::vector<std::string> fields = Split(text, '\t');
        if (fields.size() < 2 || fields.size() > 3)
            return OpResult::Fail(where + "expected <name> TAB <source> [TAB standin]");

        ManifestLine line;
        line.name = fields[0];
        line.source = fields[1];
        line.lineNumber = number;
        if (fields.size() == 3)
        {
            if (fields[2] != "standin")
                return OpResult::Fail(where + "unknown flag '" + fields[2] + "'");
            line.standin = true;
        }
        if (line.source.compare(0, GeneratedPrefix.size(), GeneratedPrefix) == 0)
        {
            line.generated = true;
            line.source.erase(0, GeneratedPrefix.size());
        }
        if (line.name.empty() || line.source.empty())
            return OpResult::Fail(where + "empty name or source");
        lines.push_back(std::move(line));
    }
    if (in.bad())
        return OpResult::Fail("failure reading the manifest " + path);
    return OpResult::Ok();
}

std::string ResolveSource(const ManifestLine& line, const std::string& assetsDir,
                          const std::string& generatedDir)
{
    return (line.generated ? generatedDir : assetsDir) + "/" + line.source;
}

OpResult PackArchive(const std::vector<ManifestLine>& lines, const std::string& assetsDir,
                     const std::string& generatedDir, const std::string& outputPath,
                     PackReport& report)
{
    report = PackReport{};
    ArchiveWriter writer;
    // Narration content -> the names that carry it, in manifest order.
    std::map<std::vector<uint8_t>, std::vector<std::string>> narrations;
    for (const ManifestLine& line : lines)
    {
        const std::string where = "manifest line " + std::to_string(line.lineNumber) + ": ";
        const std::string source = ResolveSource(line, assetsDir, generatedDir);
        std::error_code error;
        if (!std::filesystem::is_regular_file(source, error))
            return OpResult::Fail(where + "missing source file " + source + " for '" + line.name + "'");

        std::vector<uint8_t> bytes;
        OpResult read = ReadFile(source, bytes);
        if (!read)
            return OpResult::Fail(where + "cannot read " + source + ": " + read.errorText);
        report.entryBytes += bytes.size();
        if (IsNarrationEntry(line.name) && !line.standin)
            narrations[bytes].push_back(line.name);

        OpResult added = writer.Add(line.name, std::move(bytes));
        if (!added)
            return OpResult::Fail(where + added.errorText);
        if (line.standin)
            report.standins.push_back(line);
    }

    for (auto& entry : narrations)
    {
        if (entry.second.size() > 1)
            report.sameNarrations.push_back(std::move(entry.second));
    }
    std::sort(report.sameNarrations.begin(), report.sameNarrations.end());

    const std::string partial = outputPath + ".partial";
    ArchiveLayout layout;
    OpResult written = writer.Write(partial, &layout);
    if (!written)
    {
        std::remove(partial.c_str());
        return written;
    }

    std::error_code error;
    std::filesystem::rename(partial, outputPath, error);
    if (error)
    {
        std::remove(partial.c_str());
        return OpResult::Fail("cannot move the archive into place at " + outputPath + ": " +
                              error.message());
    }
    report.dataEnd = layout.dataEnd;
    report.fileSize = layout.fileSize;
    return OpResult::Ok();
}
