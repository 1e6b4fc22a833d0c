// Files watched by their modification times: a check asks the file system
// for each file's time and size (and whether it is there at all), never
// opening or reading a file, and runs at most once per interval, so that
// watching costs nothing a frame would notice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TFileWatch {
public:
  // The shortest time between two checks, in milliseconds: twice a second.
  static constexpr std::uint32_t Interval = 500;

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
  // came or went), in the order of Paths. A call within Interval of the
  // last check checks nothing and gives none. A change found takes the
  // file's stamp anew, so that it is told once.
  std::vector<std::string> Changed(std::uint32_t NowMs);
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

  std::vector<std::string> Paths_;
  std::vector<TStamp> Stamps_;
  bool Checked_ = false;
  std::uint32_t LastCheck_ = 0;
  unsigned Checks_ = 0;
};
