/*
 * Polls file stamps and holds back a difference until it settles. Set and Add record a baseline
 * stamp per path; Changed compares fresh stamps with it, parks a difference in Changing_, and
 * moves the baseline only when it reports the path. Paths_, Stamps_ and Changing_ run in parallel,
 * one index per file.
 */
#include "FileWatch.h"

#include "Utf8.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

TFileWatch::TStamp TFileWatch::StampOf(const std::string& Path) {
  TStamp Stamp;
  std::error_code Error;
  const fs::path File = Utf8Path(Path);
  const fs::file_status Status = fs::status(File, Error);
  // An absent file, or one whose status fails, keeps the default stamp, so two such checks compare
  // equal.
  if (Error || !fs::exists(Status)) return Stamp;
  Stamp.Exists = true;
  Stamp.Time = fs::last_write_time(File, Error);
  if (fs::is_regular_file(Status)) {
    Stamp.Size = fs::file_size(File, Error);
    if (Error) Stamp.Size = 0;
  }
  return Stamp;
}

void TFileWatch::Set(std::vector<std::string> Paths) {
  // Puts duplicates side by side for unique, and gives Add the order its binary search needs.
  std::sort(Paths.begin(), Paths.end());
  Paths.erase(std::unique(Paths.begin(), Paths.end()), Paths.end());
  Paths_ = std::move(Paths);
  Stamps_.clear();
  for (const std::string& Path : Paths_) Stamps_.push_back(StampOf(Path));
  Changing_.assign(Paths_.size(), std::nullopt);
}

void TFileWatch::Add(const std::vector<std::string>& Paths) {
  for (const std::string& Path : Paths) {
    const auto At = std::lower_bound(Paths_.begin(), Paths_.end(), Path);
    if (At != Paths_.end() && *At == Path) continue;
    // Taken before the insert, which may invalidate At.
    const auto Index = At - Paths_.begin();
    Paths_.insert(At, Path);
    Stamps_.insert(Stamps_.begin() + Index, StampOf(Path));
    Changing_.insert(Changing_.begin() + Index, std::nullopt);
  }
}

bool TFileWatch::Waiting() const {
  return std::any_of(Changing_.begin(), Changing_.end(), [](const std::optional<TSeen>& Seen) { return Seen.has_value(); });
}

std::vector<std::string> TFileWatch::Changed(std::uint32_t NowMs) {
  std::vector<std::string> Files;
  // Unsigned, so that the clock's wrap is just another interval.
  if (Checked_ && NowMs - LastCheck_ < (Waiting() ? WaitingInterval : Interval)) return Files;
  Checked_ = true;
  LastCheck_ = NowMs;
  ++Checks_;
  for (std::size_t I = 0; I < Paths_.size(); ++I) {
    const TStamp Now = StampOf(Paths_[I]);
    std::optional<TSeen>& Seen = Changing_[I];
    if (Now == Stamps_[I]) {
      Seen.reset();  // as it was: nothing to tell
      continue;
    }
    // Changed again since it was seen: it is still being written.
    if (!Seen || !(Seen->Stamp == Now)) {
      Seen = TSeen{Now, NowMs};
      continue;
    }
    // A change first seen at 1000 and unaltered since is held at 1100 and 1200, then told at 1300.
    if (NowMs - Seen->Since < StillFor) continue;
    Stamps_[I] = Now;
    Seen.reset();
    Files.push_back(Paths_[I]);
  }
  return Files;
}
