// The download thread's side of the two bulletin presentations: making them
// for a bulletin, and reading back which bulletin one shows.
#include "BulletinPresentations.h"

#include "presentation/VerticalBulletinScroll.h"
#include "presentation/WarningCrawl.h"

namespace bulletin_presentations
{

std::shared_ptr<WarningCrawl> MakeWarningCrawl(const std::shared_ptr<NWSBulletinData>& bulletin, SoundEngine& sound,
                                               std::shared_ptr<Segment>& currentSegment)
{
    if (bulletin == nullptr)
        return nullptr;
    return std::make_shared<WarningCrawl>(bulletin, &sound, &currentSegment);
}

std::shared_ptr<VerticalBulletinScroll> MakeBulletinScroll(const std::shared_ptr<NWSBulletinData>& bulletin)
{
    if (bulletin == nullptr)
        return nullptr;
    return std::make_shared<VerticalBulletinScroll>(bulletin);
}

const NWSBulletinData* BulletinOf(const WarningCrawl& crawl)
{
    return &crawl.GetBulletin();
}

const NWSBulletinData* BulletinOf(const VerticalBulletinScroll& scroll)
{
    return &scroll.GetBulletin();
}

} // namespace bulletin_presentations
