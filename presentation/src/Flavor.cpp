// Flavor: construction and the lookup of a layout's time list.
#include "presentation/Flavor.h"

#include <cstring>

#include "foundation/Text.h"
#include "presentation/Segment.h"
#include "presentation/SegmentCatalogue.h"

Flavor::Flavor()
{
    std::memset(m_name, 0, sizeof m_name);
    // Layouts 1 to 3 are played for a Local Update of that many pages, so
    // each begins with one (three distinct objects). Made directly rather
    // than from the prototypes, which are gone during teardown.
    for (size_t layout = 1; layout < LayoutCount; ++layout)
        m_layouts[layout].push_back(InstalledSegmentCatalogue().makeLocalUpdate());
}

Flavor::Flavor(const std::string& name) : Flavor()
{
    CopyStringToBuffer(name, m_name, sizeof m_name);
}

Flavor::~Flavor() = default;

const Flavor::TimeList& Flavor::ListOf(const TimeLists& lists, int layout)
{
    static const TimeList none;
    if (layout < 0 || static_cast<size_t>(layout) >= LayoutCount)
        return none;
    return lists[static_cast<size_t>(layout)];
}

bool Flavor::IsWarningFlavorEnabled(int layout) const
{
    if (layout < 0 || static_cast<size_t>(layout) >= LayoutCount)
        return false;
    return (m_warningFlavorMask & (1u << layout)) != 0;
}
