// The packer's side of the asset archive: reads assets/manifest.txt, which
// names the source of every archive entry, and packs the sources into an
// archive through ArchiveWriter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Text.h"

struct ManifestLine
{
    std::string name;       // archive entry name
    std::string source;     // path relative to the assets or the generated folder
    bool generated = false; // "@generated:" source, made by the build
    bool standin = false;   // a placeholder until the real content lands
    size_t lineNumber = 0;
};

// Parses "<name> TAB <source> [TAB standin]" lines; "#" starts a comment line
// and blank lines are skipped. Checks the syntax only.
OpResult ReadManifest(const std::string& path, std::vector<ManifestLine>& lines);

// The file that a line's source names.
std::string ResolveSource(const ManifestLine& line, const std::string& assetsDir,
                          const std::string& generatedDir);

// Narration entries: the archive's "Audio/" entries whose item name is a
// narration id ("_" first); "Audio/warn" is the warning beep.
bool IsNarrationEntry(const std::string& name);

struct PackReport
{
    std::vector<ManifestLine> standins;
    // Narration entries whose bytes equal another's, one group per content,
    // each in manifest order (stand-ins, already listed above, left out): a
    // narration offered for two eras or announcers should not be one clip.
    std::vector<std::vector<std::string>> sameNarrations;
    uint64_t entryBytes = 0;   // sum of the entries' own sizes
    uint64_t dataEnd = 0;      // absolute end of the enciphered data
    uint64_t fileSize = 0;
};

// Packs the manifest's sources into an archive at outputPath. The archive is
// written next to it first and moved into place only when complete, so a
// failed run leaves no archive behind. Refuses a missing source file, a name
// that the archive does not know, a name given twice or missing, and data
// that would run past the index.
OpResult PackArchive(const std::vector<ManifestLine>& lines, const std::string& assetsDir,
                     const std::string& generatedDir, const std::string& outputPath,
                     PackReport& report);
