// The installed catalogue of concrete screens.
#include "presentation/SegmentCatalogue.h"

#include <stdexcept>

namespace
{

// A function-local static exists on first use, whatever the order in which other files' statics
// are initialized.
SegmentCatalogue& Installed()
{
    static SegmentCatalogue catalogue;
    return catalogue;
}

} // namespace

void InstallSegmentCatalogue(const SegmentCatalogue& catalogue)
{
    Installed() = catalogue;
}

const SegmentCatalogue& InstalledSegmentCatalogue()
{
    const SegmentCatalogue& catalogue = Installed();
    // If any one of the three calls is unset, the catalogue counts as not installed, so callers
    // never invoke a null function.
    if (catalogue.makePrototypes == nullptr || catalogue.makeLocalUpdate == nullptr ||
        catalogue.readStoredKind == nullptr)
        throw std::logic_error("No screens are installed: the program does not link the segments library");
    return catalogue;
}
