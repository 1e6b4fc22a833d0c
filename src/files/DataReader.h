// Reading a file of the data-file stack as the run time reads one: block
// reads (TDataReader, as TBinaryFile) and lines (TDataTextFile, as
// TTextFile).
#pragma once

#include "ByteReader.h"
#include "DataFiles.h"
#include "RunTime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A file of the stack opened for block reads, as TBinaryFile reads one: a
// loose file is read from disk by TBinaryFile itself (so its messages and
// its memory use stay the run time's); an archive entry is inflated into
// memory when opened and read from there with the same rules and the same
// EInOutError codes (reading past the end: ioReadBeyondEnd; a negative
// seek: 131; use after Close: 103).
class TDataReader {
public:
  TDataReader(const TDataFiles& Files, const TDataFile& File);
  // With an archive entry's bytes read ahead (as Read gives them), when
  // there are some: the entry is not read again.
  TDataReader(const TDataFiles& Files, const TDataFile& File, std::optional<std::vector<std::uint8_t>> Ready);
  // Memory_ looks into Bytes_.
  TDataReader(const TDataReader&) = delete;
  TDataReader& operator=(const TDataReader&) = delete;
  void BlockRead(void* Buffer, std::size_t Count);
  std::size_t ReadSome(void* Buffer, std::size_t Count);
  void Seek(std::int64_t Position);
  std::int64_t Position();
  std::int64_t Size();
  void Close();

private:
  TBinaryFile Disk_;
  bool InMemory_ = false;
  std::vector<std::uint8_t> Bytes_;  // an archive entry's, read through Memory_
  TByteReader Memory_{Bytes_};
};

// Lines of a file of the stack, by TTextFile's rules.
using TDataTextFile = TLineReader<TDataReader>;
