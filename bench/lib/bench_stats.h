// Figures the benchmark programs share.
#pragma once

#include <algorithm>
#include <vector>

namespace bench_stats {

/// The value at fraction p (0..1) of the sorted samples, nearest rank; 0 for no samples.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace bench_stats
