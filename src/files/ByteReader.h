// A file's bytes in memory, read with TBinaryFile's EInOutError codes
// (reading past the end: ioReadBeyondEnd; a negative seek: 131; use after
// Close: 103). TDataReader reads an archive entry with it; the parsers
// take it in place of a file of the data-file stack.
#pragma once

#include "RunTime.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

class TByteReader {
public:
  explicit TByteReader(std::span<const std::uint8_t> Bytes) : Bytes_(Bytes) {}

  std::size_t ReadSome(void* Buffer, std::size_t Count) {
    if (!Open_) RaiseInOutError(103);  // file not open
    const std::int64_t Size = static_cast<std::int64_t>(Bytes_.size());
    if (Count == 0 || At_ >= Size) return 0;
    const std::size_t Got = std::min(Count, static_cast<std::size_t>(Size - At_));
    std::copy_n(Bytes_.begin() + At_, Got, static_cast<std::uint8_t*>(Buffer));
    At_ += static_cast<std::int64_t>(Got);
    return Got;
  }
  void BlockRead(void* Buffer, std::size_t Count) {
    if (ReadSome(Buffer, Count) != Count) RaiseInOutError(ioReadBeyondEnd);
  }
  void Seek(std::int64_t Position) {
    if (!Open_) RaiseInOutError(103);
    if (Position < 0) RaiseInOutError(131);  // negative seek
    At_ = Position;
  }
  std::int64_t Position() {
    if (!Open_) RaiseInOutError(103);
    return At_;
  }
  std::int64_t Size() {
    if (!Open_) RaiseInOutError(103);
    return static_cast<std::int64_t>(Bytes_.size());
  }
  void Close() { Open_ = false; }

private:
  std::span<const std::uint8_t> Bytes_;
  std::int64_t At_ = 0;
  bool Open_ = true;
};
