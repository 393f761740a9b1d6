// The segment factory: one prototype of each of the twelve screen kinds,
// keyed 0 to 11, from which every segment of a flavor is made. A new segment
// is always a prototype's CreateNewDerived (a fresh segment of the same kind)
// given its own duration, narration and, for the text screens, page
// durations. The built-in flavors, the configuration window's list of
// segments that can be added and the simulation driver's fallback segment
// all come from here.
//
// Needs: the installed screen catalogue (SegmentCatalogue.h), which makes
// the concrete screens for it. Does not: initialise the
// prototypes (no window, renderer or archive is needed to build them), or
// lock anything (main thread only).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class Segment;

using SegmentPrototypeMap = std::map<int, std::shared_ptr<Segment>>;

// The prototype keys.
namespace segment_key
{
inline constexpr int Almanac = 0;
inline constexpr int CurrentConditions = 1;
inline constexpr int ExtendedForecast = 2;
inline constexpr int LocalForecast = 3;
inline constexpr int LatestObservations = 4;
inline constexpr int LocalUpdate = 5;
inline constexpr int Outlook = 6;
inline constexpr int TravelForecast = 7;
inline constexpr int CurrentRadar = 8;
inline constexpr int LocalRadar = 9;
inline constexpr int RegionalForecast = 10;
inline constexpr int RegionalObservations = 11;
inline constexpr int Count = 12;
} // namespace segment_key

// The key under which SegmentPrototypeSets holds SegmentPrototypes.
inline constexpr int SegmentPrototypeSetKey = 5;

// The prototype map, built on first use with the twelve screens' default
// constructors (key 8 a current radar, key 9 a local radar).
SegmentPrototypeMap& SegmentPrototypes();
// The prototype maps by key: the single entry 5, SegmentPrototypes. The
// configuration window takes its list of addable segments from it.
std::map<int, SegmentPrototypeMap*>& SegmentPrototypeSets();
// The prototype under the key, as a one-element list. A key that is not in
// the map throws std::out_of_range.
std::vector<std::shared_ptr<Segment>> GetSegmentPrototypes(int key);
// Releases the twelve prototypes while the engine still exists (application
// teardown); the map stays, empty.
void ClearSegmentPrototypes();
// Makes the twelve prototypes again after ClearSegmentPrototypes, for a new
// application object in the same process (the tests make many); nothing when
// they exist.
void RestoreSegmentPrototypes();

// A new segment of the kind under the key, with the duration and the
// narration id. A narration id that the catalogue lacks is reported on the
// standard error stream and kept. A text screen's pages get duration / 3
// each when page2 and page3 are both exactly 1.0 (so "10/1/1" is three pages
// of 10/3 s), else duration, page2 and page3; other kinds ignore the page
// arguments. A key that is not in the map throws std::out_of_range.
std::shared_ptr<Segment> CreateSegment(SegmentPrototypeMap& prototypes, int key, const std::string& narration,
                                       double duration, double page2, double page3);
