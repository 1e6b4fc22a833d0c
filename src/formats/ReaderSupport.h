// What the picture readers share: bounds-checked reading of a file's bytes,
// the limits every picture is held to, row order, and the guard that turns
// whatever a reader raises into its result.
#pragma once

#include "Picture.h"
#include "RunTime.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace ReaderSupport {

using TBytes = TPicture::TBytes;

// Reads a file's bytes in memory; asking for bytes past the end raises the
// input/output error "Versuch hinter dem Dateiende zu lesen".
class TByteReader {
public:
  explicit TByteReader(TBytes Bytes) : Bytes_(Bytes) {}
  void Seek(std::uint64_t Position) { At_ = Position; }
  std::uint64_t Remaining() const { return At_ >= Bytes_.size() ? 0 : Bytes_.size() - At_; }
  // The next Count bytes, or an empty span when fewer remain.
  TBytes TryTake(std::uint64_t Count) {
    if (Count > Remaining()) return {};
    TBytes Part = Bytes_.subspan(static_cast<std::size_t>(At_), static_cast<std::size_t>(Count));
    At_ += Count;
    return Part;
  }
  void Read(void* Buffer, std::size_t Count) {
    if (Count > Remaining()) RaiseInOutError(ioReadBeyondEnd);
    std::memcpy(Buffer, Bytes_.data() + At_, Count);
    At_ += Count;
  }

private:
  TBytes Bytes_;
  std::uint64_t At_ = 0;
};

// Little-endian words.
inline std::uint16_t U16(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }
inline std::uint32_t U32(const std::uint8_t* P) {
  return static_cast<std::uint32_t>(P[0]) | static_cast<std::uint32_t>(P[1]) << 8 |
         static_cast<std::uint32_t>(P[2]) << 16 | static_cast<std::uint32_t>(P[3]) << 24;
}

// Size zeros; out of memory as the run time's error.
void Allocate(std::vector<std::uint8_t>& Buffer, std::size_t Size);

// Why a side is refused, or nothing.
std::string SideFault(std::int64_t W, std::int64_t H);

// The most Pixels a compressed file may decode to: no real file of the
// compressed formats expands more than this, and a small forged one cannot
// claim a huge picture before any of its data is seen.
std::uint64_t PictureBudget(std::uint64_t FileSize);

// Bottom row first from top row first, and back.
void FlipRows(std::vector<std::uint8_t>& Pixels, std::int32_t Width, std::int32_t Height);
// Each row right to left.
void MirrorRows(std::vector<std::uint8_t>& Pixels, std::int32_t Width, std::int32_t Height);

// Runs a reader on a picture it starts afresh; nothing leaves it. What the
// reader raises breaks the file (GuardRead): running out of memory, and a
// header the file ends inside (the run time's input/output error), which
// the picture's reason tells too.
template <typename TRead>
TReadResult Guarded(TPicture& Picture, TRead Read) noexcept {
  Picture.FreeImage();
  Picture.FailReason.clear();
  Picture.FileBitsPerPixel = 0;
  return GuardRead([&]() -> TReadResult {
    try {
      return Read();
    } catch (const std::bad_alloc&) {
      Picture.FreeImage();
      Picture.FailReason = "out of memory";
      throw;
    } catch (const EInOutError&) {
      Picture.FreeImage();
      Picture.FailReason = "cut off";
      throw;
    }
  });
}

}  // namespace ReaderSupport
