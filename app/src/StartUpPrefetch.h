// The part of the start that needs no window: opening and checking the
// asset archive and decoding the intro's first picture sheet, on worker
// threads while the main thread makes the window; then decoding the second
// sheet, whose frames show later, and reading and sorting the reference
// databases, which the intro does not use, on workers started once the
// window is made. The results are handed over at the points of the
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
    std::future<Quorin::DecodedPicture> firstIntroSheet;
};

// Opens the archive in the directory (which ends in a separator) on a worker
// thread; once it is open, starts the first sheet's decoding on a thread of
// its own.
std::future<ArchivePrefetch> BeginArchivePrefetch(const std::string& directory);

// Decodes "Logos/ulmaris0" (sheet 0) or "Logos/ulmaris1" (sheet 1) on a
// thread of its own, bottom row first, ready to upload. A picture that
// fails throws from get.
std::future<Quorin::DecodedPicture> BeginIntroSheetDecoding(size_t sheet);
// Both sheets, each on its own thread.
IntroSheetDecoding BeginIntroSheetDecoding();

// Reads "DB/Cities" and "DB/Stations" and builds their sorted indices
// (BuildStationIndices, BuildCityIndices).
ReferenceTables ReadReferenceTables();

// ReadReferenceTables on a thread of its own. Reading a database can throw
// (an entry missing from the archive): the exception comes out of get.
std::future<ReferenceTables> BeginReadingReferenceTables();
