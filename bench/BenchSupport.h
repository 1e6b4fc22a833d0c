// What the benchmark files share: the sample data's folders, the load context that reads from disk, and
// the scratch folder of made files.
#pragma once

#include "LoadContext.h"

#include <filesystem>
#include <system_error>

namespace bench {

namespace fs = std::filesystem;

inline const fs::path DataDir = KELVARIN_BENCH_DATA_DIR;
inline const fs::path PlayerDir = DataDir / "md3";

// The loaders read the files they are given by their paths on disk.
inline const TLoadContext& OnDisk() {
  static const TLoadContext Plain;
  return Plain;
}

// The scratch folder a benchmark's files are made in once (Root, set by
// the maker; empty: none made), removed at the end of the run.
struct TScratchFolder {
  TScratchFolder() = default;
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  ~TScratchFolder() {
    std::error_code Error;
    if (!Root.empty()) fs::remove_all(Root, Error);
  }
  fs::path Root;
};

}  // namespace bench
