// The weighted choice of the playlist entry that a simulation plays: entries
// played long ago are likelier, the one just played is unlikely, and with
// the generator's default seed the choices of a fresh run repeat for the
// same profile.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "locations/Season.h"

// Updates every entry's weight and play counter, draws, and returns the
// index of the chosen entry (whose counter becomes 0). Each entry's weight
// is min(counter, n) / n and its counter min(counter, n) + 1; up to ten
// draws of x in [0, 1] look for entries weighing more than x; the pool is
// the last draw's candidates, or every entry when none weighs more, sorted
// by weight (greatest first, ties in playlist order); the chosen entry is
// one of the pool's first four. An empty playlist changes nothing and
// returns playlist.size().
size_t ChoosePlaylistEntry(std::vector<Season::PlaylistEntry>& playlist, std::mt19937& random);
