// What the benchmark files share: the sample data's folders, and the load context that reads from disk.
#pragma once

#include "LoadContext.h"

#include <filesystem>

namespace bench {

namespace fs = std::filesystem;

inline const fs::path DataDir = KELVARIN_BENCH_DATA_DIR;
inline const fs::path PlayerDir = DataDir / "md3";

// The loaders read the files they are given by their paths on disk.
inline const TLoadContext& OnDisk() {
  static const TLoadContext Plain;
  return Plain;
}

}  // namespace bench
