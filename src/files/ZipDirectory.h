// The central directory of a .pk3/.zip archive, read by the program itself
// so that a folder of a thousand archives is listed without opening each in
// full: its end record (zip64 where present) and its entries' names, kept in
// one pool sorted by their lower-cased names with a small record each, and
// the place of each entry's record in the file, from which its facts
// (method, flags, checksum, sizes, local header) are read again when the
// entry is read.
//
// The reader is strict: it takes only a directory that adds up exactly (one
// end record in the last 64 KiB, which the comment reaches the end of the
// file from; the directory ending where the end records begin; every count,
// size and offset checked against the file before anything is sized from
// it; every entry's record and extra fields lying whole inside the
// directory). Anything else it refuses with one line, and the stack then
// leaves the archive to libzip, as it always did, so that an odd archive is
// read or refused exactly as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The bytes of an archive, read at an offset: its file, opened while this
// lives (a stack opens one for each read, so that a thousand archives keep
// no file open), or bytes in memory.
class TArchiveBytes {
public:
  explicit TArchiveBytes(std::span<const std::uint8_t> Bytes);
  // The file by its UTF-8 name; Ok() is false when it does not open.
  explicit TArchiveBytes(const std::string& FileName);
  ~TArchiveBytes();
  TArchiveBytes(const TArchiveBytes&) = delete;
  TArchiveBytes& operator=(const TArchiveBytes&) = delete;

  bool Ok() const { return Ok_; }
  std::uint64_t Size() const { return Size_; }
  // Exactly Count bytes at Offset; false when they are not all there.
  bool Read(std::uint64_t Offset, void* Into, std::size_t Count);

private:
  std::span<const std::uint8_t> Memory_;
  std::FILE* File_ = nullptr;
  std::uint64_t Size_ = 0;
  bool Ok_ = false;
};

// An entry as its record in the central directory states it.
struct TZipEntryFacts {
  std::string Name;  // as the directory spells it; a NUL byte in it reads as a space
  std::uint16_t Method = 0;
  std::uint16_t Flags = 0;  // bit 0: encrypted
  std::uint32_t Checksum = 0;
  std::uint64_t CompressedSize = 0, Size = 0;
  std::uint64_t LocalOffset = 0;  // of its local header
  bool Encrypted() const { return (Flags & 1) != 0; }
};

// Every entry of an archive's directory in its order, or the reason it is
// refused (one line). For the tests and the fuzzing; the stack keeps the
// directory as TZipDirectory.
struct TZipListing {
  std::vector<TZipEntryFacts> Entries;
  std::string Refused;  // empty when read
};
TZipListing ListZipDirectory(TArchiveBytes& Bytes);

class TZipDirectory {
public:
  // The directory of the archive, keeping the entries whose names Keep
  // takes; the reason it is refused when it is (one line), the directory
  // left empty.
  std::optional<std::string> Read(TArchiveBytes& Bytes, const std::function<bool(std::string_view)>& Keep);
  // A directory of names that another reader gave, each with a number of
  // its own (Place) in place of the record's.
  void Assign(std::vector<std::pair<std::string, std::uint32_t>> Names);

  // The entries, sorted by their lower-cased names (ASCII letters only),
  // then their names, then their order in the archive.
  std::size_t Count() const { return Entries_.size(); }
  std::string_view Name(std::size_t I) const {
    const std::uint32_t End = I + 1 < Entries_.size() ? Entries_[I + 1].Name : static_cast<std::uint32_t>(Names_.size());
    return std::string_view(Names_).substr(Entries_[I].Name, End - Entries_[I].Name);
  }
  std::uint32_t Place(std::size_t I) const { return Entries_[I].Record; }
  // The first entry whose lower-cased name is not below Lower (lower-case).
  std::size_t LowerBound(std::string_view Lower) const;
  // Whether the entry's lower-cased name starts with Lower (lower-case).
  bool LowerStartsWith(std::size_t I, std::string_view Lower) const;
  // The entry named exactly Name (the first in the archive when several
  // are), else the first of those equal to it ignoring case; nothing when
  // none is.
  std::optional<std::size_t> Find(std::string_view Name, bool IgnoringCase) const;

  // The entry's facts, its record read again from the archive; nothing when
  // the record no longer reads as it did (the file changed).
  std::optional<TZipEntryFacts> Facts(std::size_t I, TArchiveBytes& Bytes) const;

private:
  struct TEntry {
    std::uint32_t Name;    // its start in Names_; it ends where the next begins
    std::uint32_t Record;  // the record's offset from the directory's start
  };
  std::string Names_;
  std::vector<TEntry> Entries_;
  std::uint64_t Start_ = 0;  // of the directory in the archive
  bool Own_ = false;         // read here: the records are the directory's
};
