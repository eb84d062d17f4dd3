#pragma once

#include <cstdint>

// A well-spread number for each input (splitmix64's finaliser): the benchmarks' data at random,
// the same on every run.
inline uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
