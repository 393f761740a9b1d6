// The locale's wall clock and its replaceable source.
#include "presentation/LocaleClock.h"

#include <utility>

#include "locations/ConfigData.h"
#include "presentation/Segment.h"

namespace
{

std::function<DateTime()>& Source()
{
    static std::function<DateTime()> source;
    return source;
}

} // namespace

DateTime LocaleNow()
{
    if (Source())
        return Source()();
    if (Segment::Config != nullptr)
        return DateTime(Segment::Config->GetLocaleNow());
    return DateTime::Now();
}

void SetLocaleNowSource(std::function<DateTime()> source)
{
    Source() = std::move(source);
}
