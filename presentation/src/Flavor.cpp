// Flavor: construction and the lookup of a layout's time list.
#include "presentation/Flavor.h"

#include <cstring>

#include "foundation/Text.h"
#include "presentation/Segment.h"

Flavor::Flavor()
{
    std::memset(m_name, 0, sizeof m_name);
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
