// zephra-pack: builds the asset archive Data.000 from assets/manifest.txt.
//
//   zephra-pack --assets DIR --manifest FILE --generated DIR --output FILE
#include <cstdio>
#include <map>
#include <string>

#include "ArchiveManifest.h"

namespace
{

// Prints the accepted command line to standard error and returns exit status 2. main returns it
// for any malformed command line, while failures reading the manifest or packing return 1.
int Usage()
{
    std::fprintf(stderr, "usage: zephra-pack --assets DIR --manifest FILE --generated DIR --output FILE\n");
    return 2;
}

// One line per folder: how many of its entries are stand-ins, and which.
void PrintStandins(const std::vector<ManifestLine>& standins)
{
    // Headline count, then one line per folder. Only the entries PackArchive flagged standin reach
    // this function.
    std::printf("zephra-pack: %zu stand-in%s in use\n", standins.size(),
                standins.size() == 1 ? "" : "s");
    std::map<std::string, std::vector<std::string>> byFolder;
    for (const ManifestLine& line : standins)
    {
        // The folder is the text before the last slash: "Audio/_a" and "Audio/_b" print as one
        // line "Audio/ (2): _a, _b". A name with no slash gets npos, so the whole name is both
        // folder and item.
        const size_t slash = line.name.rfind('/');
        byFolder[line.name.substr(0, slash)].push_back(line.name.substr(slash + 1));
    }
    for (const auto& [folder, items] : byFolder)
    {
        std::string list;
        for (const std::string& item : items)
            list += (list.empty() ? "" : ", ") + item;
        std::printf("zephra-pack:   %s/ (%zu): %s\n", folder.c_str(), items.size(), list.c_str());
    }
}

// One line per group of narration entries that hold the same bytes.
void PrintSameNarrations(const std::vector<std::vector<std::string>>& groups)
{
    // Totals the names across all groups. Two groups of two print as "4 narration entries".
    size_t entries = 0;
    for (const std::vector<std::string>& group : groups)
        entries += group.size();
    std::printf("zephra-pack: %zu narration entr%s of identical content\n", entries,
                entries == 1 ? "y" : "ies");
    for (const std::vector<std::string>& group : groups)
    {
        std::string list;
        for (const std::string& name : group)
            list += (list.empty() ? "" : ", ") + name;
        std::printf("zephra-pack:   same content (%zu): %s\n", group.size(), list.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    // Arguments are taken as key/value pairs, so the loop steps by two from argv[1].
    for (int i = 1; i < argc; i += 2)
    {
        const std::string key = argv[i];
        // Rejects an unknown key, or a key in last position with no value after it.
        if (i + 1 >= argc || (key != "--assets" && key != "--manifest" && key != "--generated" &&
                              key != "--output"))
            return Usage();
        // A repeated key overwrites the earlier value. "--assets a --assets b --manifest m
        // --generated g" leaves three keys and fails the size check below.
        options[key] = argv[i + 1];
    }
    if (options.size() != 4)
        return Usage();

    std::vector<ManifestLine> lines;
    // ReadManifest checks only the syntax. Missing or unreadable source files are found by
    // PackArchive.
    OpResult read = ReadManifest(options["--manifest"], lines);
    if (!read)
    {
        std::fprintf(stderr, "zephra-pack: %s\n", read.errorText.c_str());
        return 1;
    }

    PackReport report;
    OpResult packed = PackArchive(lines, options["--assets"], options["--generated"],
                                  options["--output"], report);
    if (!packed)
    {
        std::fprintf(stderr, "zephra-pack: %s\n", packed.errorText.c_str());
        return 1;
    }

    // The uint64_t sizes are cast so that they match %llu on every platform.
    std::printf("zephra-pack: wrote %s: %zu entries, %llu bytes of content, data up to %llu, "
                "%llu bytes in all\n",
                options["--output"].c_str(), lines.size(),
                static_cast<unsigned long long>(report.entryBytes),
                static_cast<unsigned long long>(report.dataEnd),
                static_cast<unsigned long long>(report.fileSize));
    // The flagged and duplicate lists are printed only after the archive was written successfully.
    PrintStandins(report.standins);
    PrintSameNarrations(report.sameNarrations);
    return 0;
}
