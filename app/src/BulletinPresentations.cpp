// The warning crawl and the vertical bulletin scroll are not part of this
// build yet: no presentation is made, so an active bulletin is polled and
// remembered but not shown.
#include "BulletinPresentations.h"

namespace bulletin_presentations
{

std::shared_ptr<WarningCrawl> MakeWarningCrawl(const std::shared_ptr<NWSBulletinData>& /*bulletin*/,
                                               SoundEngine& /*sound*/, std::shared_ptr<Segment>& /*currentSegment*/)
{
    return nullptr;
}

std::shared_ptr<VerticalBulletinScroll> MakeBulletinScroll(const std::shared_ptr<NWSBulletinData>& /*bulletin*/)
{
    return nullptr;
}

const NWSBulletinData* BulletinOf(const WarningCrawl& /*crawl*/)
{
    return nullptr;
}

const NWSBulletinData* BulletinOf(const VerticalBulletinScroll& /*scroll*/)
{
    return nullptr;
}

} // namespace bulletin_presentations
