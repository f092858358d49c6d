#pragma once
// What the benchmarks time with: this thread's CPU time (other work on a shared machine
// does not count), and the median of a series of such times.
#include <time.h>

#include <algorithm>
#include <vector>

namespace bench {

inline double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace bench
