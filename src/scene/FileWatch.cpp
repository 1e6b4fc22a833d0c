/*
 * Finds changed files by comparing each path's present stamp with the one kept from before. Paths_
 * is sorted without duplicates and Stamps_ runs parallel to it by index; Set and Add keep both in
 * step, and Changed relies on that.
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
  // A missing file gets the default stamp, so it compares equal until it appears.
  if (Error || !fs::exists(Status)) return Stamp;
  Stamp.Exists = true;
  Stamp.Time = fs::last_write_time(File, Error);
  if (fs::is_regular_file(Status)) {
    Stamp.Size = fs::file_size(File, Error);
    // A failed file_size returns the largest value, not 0.
    if (Error) Stamp.Size = 0;
  }
  return Stamp;
}

void TFileWatch::Set(std::vector<std::string> Paths) {
  std::sort(Paths.begin(), Paths.end());
  Paths.erase(std::unique(Paths.begin(), Paths.end()), Paths.end());
  Paths_ = std::move(Paths);
  Stamps_.clear();
  for (const std::string& Path : Paths_) Stamps_.push_back(StampOf(Path));
}

void TFileWatch::Add(const std::vector<std::string>& Paths) {
  for (const std::string& Path : Paths) {
    const auto At = std::lower_bound(Paths_.begin(), Paths_.end(), Path);
    if (At != Paths_.end() && *At == Path) continue;
    // Taken before the insertion, which may invalidate At.
    const auto Index = At - Paths_.begin();
    Paths_.insert(At, Path);
    Stamps_.insert(Stamps_.begin() + Index, StampOf(Path));
  }
}

std::vector<std::string> TFileWatch::Changed(std::uint32_t NowMs) {
  std::vector<std::string> Files;
  // Unsigned, so that the clock's wrap is just another interval.
  if (Checked_ && NowMs - LastCheck_ < Interval) return Files;
  Checked_ = true;
  LastCheck_ = NowMs;
  ++Checks_;
  for (std::size_t I = 0; I < Paths_.size(); ++I) {
    const TStamp Now = StampOf(Paths_[I]);
    if (Now == Stamps_[I]) continue;
    // Replaced at once, so the next check compares with this state.
    Stamps_[I] = Now;
    Files.push_back(Paths_[I]);
  }
  return Files;
}
