#pragma once
// Rates for the benchmarks: how many times per second a piece of work runs.

#include <chrono>

namespace testsupport {

template <typename Work>
double PerSecond(int repetitions, Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i) work();
    return repetitions / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace testsupport
