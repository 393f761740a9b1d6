// Deterministic dice for the sample data: the same station, position or day
// always rolls the same numbers, so that a map of cities looks the same on
// every request of one hour, and different places look different.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace sampledata {

// A 64-bit hash of a text (FNV-1a), the seed of a place's dice.
uint64_t HashText(const std::string& text);

// A sequence of numbers from a seed and any number of further keys (a day,
// an hour, a place), each roll the next number of the sequence (splitmix64).
class SampleDice
{
public:
    SampleDice(uint64_t seed, std::initializer_list<int64_t> keys = {});

    uint64_t Next();
    // Uniform in [low, high).
    double Uniform(double low, double high);
    // Uniform whole number in [low, high].
    int Whole(int low, int high);
    // True with the given probability.
    bool Chance(double probability);
    // One of the choices, each as likely as its weight (weights of 0 never
    // come up; at least one weight must be above 0).
    template <class Choice>
    Choice Pick(std::initializer_list<std::pair<Choice, double>> choices)
    {
        double total = 0;
        for (const auto& choice : choices)
            total += choice.second;
        double roll = Uniform(0.0, total);
        for (const auto& choice : choices)
        {
            if (roll < choice.second)
                return choice.first;
            roll -= choice.second;
        }
        // Rounding can leave the roll at the very end: the last choice
        // that can come up.
        Choice last = choices.begin()->first;
        for (const auto& choice : choices)
        {
            if (choice.second > 0)
                last = choice.first;
        }
        return last;
    }

private:
    uint64_t m_state;
};

} // namespace sampledata
