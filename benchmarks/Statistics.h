// Figures over the samples of a benchmark's repetitions: the median and
// other percentiles.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace bench
{

// The value below which the given share of the values lie (nearest rank; the
// median for 0.5 takes the mean of the middle two); 0 for no values.
inline double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    if (share == 0.5)
    {
        const size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    }
    const double rank = std::ceil(share * static_cast<double>(values.size()));
    const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
    return values[index];
}

inline double Median(std::vector<double> values)
{
    return Percentile(std::move(values), 0.5);
}

} // namespace bench
