/*
 * Implements the deterministic dice. The constructor folds each key into the seed and advances
 * once per key, and Next steps and mixes the state. Uniform, Whole and Chance all draw from Next,
 * so one seed and key list always give one sequence.
 */
#include "SampleDice.h"

namespace sampledata {

uint64_t HashText(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
    {
        // Bytes are taken unsigned, so characters above 127 hash the same wherever char is signed.
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

SampleDice::SampleDice(uint64_t seed, std::initializer_list<int64_t> keys) : m_state(seed)
{
    for (const int64_t key : keys)
    {
        m_state ^= static_cast<uint64_t>(key) + 0x9E3779B97F4A7C15ull + (m_state << 6) + (m_state >> 2);
        Next();
    }
}

uint64_t SampleDice::Next()
{
    m_state += 0x9E3779B97F4A7C15ull;
    uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SampleDice::Uniform(double low, double high)
{
    // The top 53 bits give every double of [0, 1) evenly.
    const double unit = static_cast<double>(Next() >> 11) / 9007199254740992.0;
    return low + (high - low) * unit;
}

int SampleDice::Whole(int low, int high)
{
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low + 1);
    // Whole(1, 6) takes Next() % 6 + 1.
    return low + static_cast<int>(Next() % span);
}

bool SampleDice::Chance(double probability)
{
    return Uniform(0.0, 1.0) < probability;
}

} // namespace sampledata
