// Files watched by their modification times: a check asks the file system
// for each file's time and size (and whether it is there at all), never
// opening or reading a file, and runs at most once per interval, so that
// watching costs nothing a frame would notice. A change is told once the
// file has stood still: a file being written (an artist's tool saving it)
// is read when it is whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class TFileWatch {
public:
  // The shortest time between two checks, in milliseconds: twice a second.
  static constexpr std::uint32_t Interval = 500;
  // A changed file is told once it has stood still this long: the same
  // time and size seen at checks so far apart.
  static constexpr std::uint32_t StillFor = 300;
  // While a change waits for that, the checks run this often.
  static constexpr std::uint32_t WaitingInterval = 100;

  // Watches these files (and folders) from now on: their stamps are taken
  // now. Names are UTF-8; each is kept once.
  void Set(std::vector<std::string> Paths);
  // Watches these too: the stamps of those not watched yet are taken now,
  // those of the others stay as they were (a change not yet told is still
  // told).
  void Add(const std::vector<std::string>& Paths);
  const std::vector<std::string>& Paths() const { return Paths_; }

  // At NowMs (a millisecond clock that may wrap): the files whose stamp
  // differs from the one taken last (another time or size, a file that
  // came or went) and has stood still for StillFor since a check first
  // saw it, in the order of Paths. A call within Interval of the last check
  // (WaitingInterval while a change waits) checks nothing and gives none. A
  // change told takes the file's stamp anew, so that it is told once; one
  // undone before it stood still is not told.
  std::vector<std::string> Changed(std::uint32_t NowMs);
  // True while a change waits for its file to stand still.
  bool Waiting() const;
  // The checks made so far (each one stat round over the files).
  unsigned Checks() const { return Checks_; }

private:
  struct TStamp {
    bool Exists = false;
    std::filesystem::file_time_type Time{};
    std::uintmax_t Size = 0;
    bool operator==(const TStamp&) const = default;
  };
  static TStamp StampOf(const std::string& Path);
  // A stamp other than the one told last, and the check that first saw it.
  struct TSeen {
    TStamp Stamp;
    std::uint32_t Since = 0;
  };

  std::vector<std::string> Paths_;
  std::vector<TStamp> Stamps_;
  std::vector<std::optional<TSeen>> Changing_;
  bool Checked_ = false;
  std::uint32_t LastCheck_ = 0;
  unsigned Checks_ = 0;
};
