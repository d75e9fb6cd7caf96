/*
    Wall-clock timing for the benchmarks: milliseconds on the steady clock,
    one call timed, and the median of a run. Any thread.
*/
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

inline double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

template <typename F>
double timed (F&& f)
{
    const double start = nowMs();
    f();
    return nowMs() - start;
}

inline double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}
