// The part of the start that needs no window: opening and checking the
// asset archive and decoding the intro's picture sheets, on worker threads
// while the main thread makes the window; then reading and sorting the
// reference databases, which the intro does not use, on a worker started
// once the window is made. The results are handed over at the points of the
// start-up where they were made before, which log the same lines in the same
// order.
#pragma once

#include <array>
#include <cstddef>
#include <future>
#include <string>
#include <vector>

#include "app/ReferenceTables.h"
#include "engine/GLTexture.h"
#include "locations/ReferenceDatabases.h"

using IntroSheetDecoding = std::array<std::future<Quorin::DecodedPicture>, 2>;

struct ArchivePrefetch
{
    // The archive reader's error text; empty when the archive opened.
    std::string archiveError;
    // Valid only when the archive opened.
    IntroSheetDecoding introSheets;
};

// Opens the archive in the directory (which ends in a separator) on a worker
// thread; once it is open, starts the sheets' decoding on threads of their
// own.
std::future<ArchivePrefetch> BeginArchivePrefetch(const std::string& directory);

// Decodes "Logos/ulmaris0" and "Logos/ulmaris1" on two threads, bottom row
// first, ready to upload. A picture that fails throws from get.
IntroSheetDecoding BeginIntroSheetDecoding();

// Reads "DB/Cities" and "DB/Stations" and builds their sorted indices
// (BuildStationIndices, BuildCityIndices).
ReferenceTables ReadReferenceTables();

// ReadReferenceTables on a thread of its own. Reading a database can throw
// (an entry missing from the archive): the exception comes out of get.
std::future<ReferenceTables> BeginReadingReferenceTables();
