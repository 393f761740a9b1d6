// The part of the start that needs no window: opening and checking the
// asset archive and decoding the intro's picture sheets, on worker threads
// begun once the window is made, while the main thread reads the settings
// and presents the first intro frame; then reading and sorting the reference
// databases, which the intro does not use. The results are handed over at
// the points of the start-up where they were made before.
#pragma once

#include <cstddef>
#include <future>
#include <string>
#include <vector>

#include "app/ArchivePrefetch.h"
#include "app/ReferenceTables.h"
#include "locations/ReferenceDatabases.h"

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
