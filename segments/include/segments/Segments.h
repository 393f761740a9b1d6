// The broadcast screens: one class per screen, each a Segment of the
// presentation framework (DataSegment, NWS_Segment or the regional and radar
// map bases), with the weather icons they show.
//
// Needs: the presentation framework for layers, text passes, narration and the
// lower display line; the feeds' data sets, read once when a showing begins;
// the archive for fonts, layers, icons and map tiles.
// Does not: download anything, or decide the order of the screens (the flavor
// and the simulation driver do).
#pragma once
