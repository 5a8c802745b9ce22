#pragma once

// Work that is mostly starting programs, spread over a few threads.

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace test_support {

// Runs work(0) to work(count - 1) on the given number of threads and joins them; each index
// runs once, in no fixed order.
inline void RunAtOnce(size_t count, std::function<void(size_t)> const& work, int threads = 3) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < threads; ++w) {
    workers.emplace_back([&] {
      for (size_t k = next++; k < count; k = next++) work(k);
    });
  }
  for (std::thread& t : workers) t.join();
}

}  // namespace test_support
