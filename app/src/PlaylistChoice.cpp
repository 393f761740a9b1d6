#include "app/PlaylistChoice.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr int MaxDraws = 10;
// The chosen entry is one of the pool's first ones.
constexpr size_t MaxPoolChoice = 4;

// A uniform float in [0, 1]: the generator's next output times 2^-32, in
// single precision (so a large output may round to exactly 1).
float DrawUnit(std::mt19937& random)
{
    return static_cast<float>(random()) * 0x1p-32f;
}

} // namespace

size_t ChoosePlaylistEntry(std::vector<Season::PlaylistEntry>& playlist, std::mt19937& random)
{
    const size_t n = playlist.size();
    if (n == 0)
        return n;

    for (Season::PlaylistEntry& entry : playlist)
    {
        const uint32_t m = std::min<uint32_t>(entry.counter, static_cast<uint32_t>(n));
        entry.weight = static_cast<float>(m) / static_cast<float>(n);
        entry.counter = m + 1;
    }

    std::vector<size_t> pool;
    for (int draw = 0; draw < MaxDraws && pool.empty(); ++draw)
    {
        const float x = DrawUnit(random);
        for (size_t i = 0; i < n; ++i)
            if (playlist[i].weight > x)
                pool.push_back(i);
    }
    if (pool.empty())
    {
        pool.resize(n);
        for (size_t i = 0; i < n; ++i)
            pool[i] = i;
    }
    std::stable_sort(pool.begin(), pool.end(),
                     [&playlist](size_t a, size_t b) { return playlist[a].weight > playlist[b].weight; });

    std::uniform_int_distribution<size_t> pick(0, std::min(pool.size(), MaxPoolChoice) - 1);
    const size_t chosen = pool[pick(random)];
    playlist[chosen].counter = 0;
    return chosen;
}
