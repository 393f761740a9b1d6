// The part of the start that needs no window: opening and checking the
// asset archive, decoding the intro's picture sheets and reading and sorting
// the reference databases. It runs on worker threads while the main thread
// makes the window, and hands its results over at the points of the start-up
// where they were made before, which log the same lines in the same order.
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
    // Both valid only when the archive opened. Reading a database can throw
    // (an entry missing from the archive): the exception comes out of get.
    IntroSheetDecoding introSheets;
    std::future<ReferenceTables> tables;
};

// Opens the archive in the directory (which ends in a separator) on a worker
// thread; once it is open, starts the sheets' decoding and the databases'
// reading on threads of their own.
std::future<ArchivePrefetch> BeginArchivePrefetch(const std::string& directory);

// Decodes "Logos/ulmaris0" and "Logos/ulmaris1" on two threads, bottom row
// first, ready to upload. A picture that fails throws from get.
IntroSheetDecoding BeginIntroSheetDecoding();

// Reads "DB/Cities" and "DB/Stations" and builds their sorted indices
// (BuildStationIndices, BuildCityIndices).
ReferenceTables ReadReferenceTables();
