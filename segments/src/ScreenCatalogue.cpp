// The catalogue of the broadcast screens: the table of the twelve
// prototypes, the Local Update a new flavor opens with and the reader of the
// stored kinds, installed for the framework.
#include "segments/ScreenCatalogue.h"

#include "presentation/SegmentCatalogue.h"
#include "presentation/SegmentFactory.h"

#include "segments/Almanac.h"
#include "segments/CurrentConditions92.h"
#include "segments/ExtendedForecast.h"
#include "segments/LatestObs92.h"
#include "segments/LocalForecast.h"
#include "segments/LocalUpdate.h"
#include "segments/Outlook9209.h"
#include "segments/RadarSegment.h"
#include "segments/RegionalForecast92.h"
#include "segments/RegionalObs92.h"
#include "segments/StoredSegments.h"
#include "segments/TravelCitiesForecast.h"

namespace
{

// Every call builds new instances: twelve entries, one per segment_key, of which the two radar
// keys both hold a RadarSegment that differs only by its constructor flag.
SegmentPrototypeMap BuildPrototypes()
{
    // TravelForecast maps to the graphical GraphicalTCF class, and ExtendedForecast maps to
    // ExtendedForecast9209.
    return SegmentPrototypeMap{
        {segment_key::Almanac, std::make_shared<Almanac>()},
        {segment_key::CurrentConditions, std::make_shared<CurrentConditions92>()},
        {segment_key::ExtendedForecast, std::make_shared<ExtendedForecast9209>()},
        {segment_key::LocalForecast, std::make_shared<LocalForecast>()},
        {segment_key::LatestObservations, std::make_shared<LatestObs92>()},
        {segment_key::LocalUpdate, std::make_shared<LocalUpdate>()},
        {segment_key::Outlook, std::make_shared<Outlook9209>()},
        {segment_key::TravelForecast, std::make_shared<GraphicalTCF>()},
        {segment_key::CurrentRadar, std::make_shared<RadarSegment>(true)},
        {segment_key::LocalRadar, std::make_shared<RadarSegment>(false)},
        {segment_key::RegionalForecast, std::make_shared<RegionalForecast92>()},
        {segment_key::RegionalObservations, std::make_shared<RegionalObs92>()},
    };
}

// This LocalUpdate is built apart from the prototype table, and each call returns a new one.
std::shared_ptr<Segment> BuildLocalUpdate()
{
    return std::make_shared<LocalUpdate>();
}

} // namespace

void UseBroadcastScreens()
{
    // No segment is built here; the catalogue holds only the addresses of the three functions.
    SegmentCatalogue catalogue;
    catalogue.makePrototypes = &BuildPrototypes;
    catalogue.makeLocalUpdate = &BuildLocalUpdate;
    // ReadStoredSegmentKind returns null for a name it does not know, so an unknown stored kind
    // yields no segment.
    catalogue.readStoredKind = &ReadStoredSegmentKind;
    InstallSegmentCatalogue(catalogue);
}
