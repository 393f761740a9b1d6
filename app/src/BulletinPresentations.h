// How the download thread makes the two presentations of an active bulletin
// (the warning crawl for a warning, the vertical bulletin scroll for a
// statement) and reads back which bulletin a presentation shows.
#pragma once

#include <memory>

class NWSBulletinData;
class Segment;
class SoundEngine;
class VerticalBulletinScroll;
class WarningCrawl;

namespace bulletin_presentations
{

// A new crawl for the bulletin, beeping through the sound engine over the
// segment that is current when it plays; null when none can be made.
std::shared_ptr<WarningCrawl> MakeWarningCrawl(const std::shared_ptr<NWSBulletinData>& bulletin, SoundEngine& sound,
                                               std::shared_ptr<Segment>& currentSegment);
// A new scroll for the bulletin; null when none can be made.
std::shared_ptr<VerticalBulletinScroll> MakeBulletinScroll(const std::shared_ptr<NWSBulletinData>& bulletin);

// The bulletin that the presentation shows (null when it has none).
const NWSBulletinData* BulletinOf(const WarningCrawl& crawl);
const NWSBulletinData* BulletinOf(const VerticalBulletinScroll& scroll);

} // namespace bulletin_presentations
