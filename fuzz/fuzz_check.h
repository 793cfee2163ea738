#pragma once
// The fuzz targets' check. A failed one names its line before it stops the run, so the stops a run
// keeps sort by the check each fails, and a replayed input says which it fails.
#include <cstdio>
#include <cstdlib>

inline void Check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %s:%d\n", file, line);
  std::abort();
}
