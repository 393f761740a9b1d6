/*
 * Runs the slow parts of the start on worker threads through std::async, each handing its result
 * back as a future. The archive is opened first; only an open with no error string starts the two
 * intro sheet decodes, each on a thread of its own, since they read from that archive. The
 * databases and their indices are built separately. An exception thrown in any worker, such as a
 * failed PNG decode, is stored in its future and comes out of get on the thread that takes the
 * result. Every step records its time with startup_timeline::Mark.
 */
#include "StartUpPrefetch.h"

#include "app/Finders.h"
#include "app/StartUpTimeline.h"
#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"

std::future<ArchivePrefetch> BeginArchivePrefetch(const std::string& directory)
{
    // The directory is captured by value: the caller's string may be gone before the thread runs.
    return std::async(std::launch::async, [directory] {
        startup_timeline::Mark("archive_check_begun");
        ArchivePrefetch prefetch;
        prefetch.archiveError = DataManager::Open(directory);
        startup_timeline::Mark("archive_checked");
        // On a failed open introSheets keeps its default futures, none of them valid.
        if (prefetch.archiveError.empty())
            prefetch.introSheets = BeginIntroSheetDecoding();
        return prefetch;
    });
}

IntroSheetDecoding BeginIntroSheetDecoding()
{
    static const char* const SheetNames[] = {"Logos/ulmaris0", "Logos/ulmaris1"};
    static const char* const DecodedSteps[] = {"intro_sheet0_decoded", "intro_sheet1_decoded"};
    IntroSheetDecoding sheets;
    for (size_t i = 0; i < sheets.size(); ++i)
    {
        // The name is copied into the lambda for the exception text; the step is a pointer into a
        // static array, which outlives the thread.
        sheets[i] = std::async(std::launch::async, [name = std::string(SheetNames[i]), step = DecodedSteps[i]] {
            const SharedBytes bytes = DataManager::GetData(name);
            Quorin::DecodedPicture picture;
            const OpResult decoded = Quorin::DecodePNG(bytes->data(), bytes->size(), 0, 0, picture);
            if (!decoded.success)
            {
                throw ZephraException("DataManager::GetTexture: Failure retrieving texture '" + name +
                                      "': " + decoded.errorText);
            }
            Quorin::FlipRows(picture.pixels, static_cast<int>(picture.width), static_cast<int>(picture.height));
            startup_timeline::Mark(step);
            return picture;
        });
    }
    return sheets;
}

ReferenceTables ReadReferenceTables()
{
    ReferenceTables tables;
    {
        const SharedBytes bytes = DataManager::GetData("DB/Cities");
        tables.cityBytes = bytes->size();
        LoadCityDatabase(bytes->data(), bytes->size(), tables.cities);
    }
    {
        const SharedBytes bytes = DataManager::GetData("DB/Stations");
        tables.stationBytes = bytes->size();
        LoadStationDatabase(bytes->data(), bytes->size(), tables.stations);
    }
    // Built only after both vectors are complete: the indices are built over these vectors, and
    // growing either one afterwards could move its elements.
    BuildStationIndices(tables.stations, tables.stationsById, tables.stationsByLatitude, tables.stationsByLongitude);
    BuildCityIndices(tables.cities, tables.citiesByName, tables.citiesByZip);
    startup_timeline::Mark("databases_read");
    return tables;
}

std::future<ReferenceTables> BeginReadingReferenceTables()
{
    // std::launch::async forces a new thread; without it the read could be deferred until get, on
    // the caller's thread.
    return std::async(std::launch::async, &ReadReferenceTables);
}
