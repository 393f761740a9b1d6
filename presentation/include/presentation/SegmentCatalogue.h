// The catalogue of concrete screens, as the framework sees it. The screens
// are built on this framework in the segments library above it, so the
// framework never names one: it makes the prototypes, the Local Update that
// opens a new flavor's paged layouts and the stored kinds it reads through
// the functions installed here. The screens library installs its catalogue
// in every program that links it (segments/ScreenCatalogue.h).
//
// Needs: nothing but the segment interface. Does not: lock (the catalogue is
// installed once, before main, and only read afterwards).
#pragma once

#include <map>
#include <memory>
#include <string>

class Segment;

namespace cereal
{
class PortableBinaryInputArchive;
}

struct SegmentCatalogue
{
    // The twelve prototypes by their keys (see SegmentFactory.h).
    std::map<int, std::shared_ptr<Segment>> (*makePrototypes)() = nullptr;
    // A new Local Update with its default settings.
    std::shared_ptr<Segment> (*makeLocalUpdate)() = nullptr;
    // Reads the rest of a stored segment of the kind registered under the
    // name; null when no screen is stored under it.
    std::shared_ptr<Segment> (*readStoredKind)(const std::string& name, cereal::PortableBinaryInputArchive& archive) =
        nullptr;
};

// Installs the catalogue; a later installation replaces it.
void InstallSegmentCatalogue(const SegmentCatalogue& catalogue);

// The installed catalogue. Throws std::logic_error when the program has none
// (it does not link the screens library).
const SegmentCatalogue& InstalledSegmentCatalogue();
