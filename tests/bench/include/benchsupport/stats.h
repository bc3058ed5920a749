#pragma once
// Order statistics of a benchmark's samples.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace benchsupport {

// The p-th percentile (0 < p <= 100) by nearest rank: the smallest sample with at least
// p % of all samples at or below it. 0 when there are none.
inline double Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    const size_t n = samples.size();
    size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(n)));
    rank = std::clamp<size_t>(rank, 1, n);
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(rank - 1), samples.end());
    return samples[rank - 1];
}

// The middle sample; of an even count, the mean of the two middle ones.
inline double Median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

}  // namespace benchsupport
