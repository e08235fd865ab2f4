/*
 * Turns a list of frame times into their mean and nearest-rank 99th percentile; 150 samples give
 * rank 149, the second largest.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/window_runner.h"

namespace eng {

void FrameTimeFigures(std::vector<double> ms, double& mean, double& p99) {
    mean = p99 = 0.0;
    if (ms.empty()) return;
    mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    std::sort(ms.begin(), ms.end());
    const size_t rank = size_t(std::ceil(0.99 * double(ms.size())));
    p99 = ms[std::clamp<size_t>(rank, 1, ms.size()) - 1];
}

}  // namespace eng
