/*
 * Holds the size limits, the zeroed allocation and the in-place row reordering for the picture
 * readers; pixels are 4 bytes each, in rows without padding.
 */
#include "ReaderSupport.h"

#include <algorithm>

namespace ReaderSupport {

void Allocate(std::vector<std::uint8_t>& Buffer, std::size_t Size) {
  try {
    Buffer.assign(Size, 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

std::string SideFault(std::int64_t W, std::int64_t H) {
  if (W <= 0 || H <= 0) return "empty picture";
  if (W > MaxPictureSide || H > MaxPictureSide) return "picture larger than 16384 pixels";
  return "";
}

std::uint64_t PictureBudget(std::uint64_t FileSize) {
  // The two limits meet at 64 KiB: below that the flat 134217728 counts, above it 2048 per byte.
  return std::max<std::uint64_t>(std::uint64_t{128} << 20, FileSize * 2048);
}

void FlipRows(std::vector<std::uint8_t>& Pixels, std::int32_t Width, std::int32_t Height) {
  const std::size_t Row = std::size_t(Width) * 4;
  // Each swap settles two rows, so half the height is enough; of 5 rows the middle one stays.
  for (std::int32_t Y = 0; Y < Height / 2; ++Y)
    std::swap_ranges(Pixels.begin() + std::ptrdiff_t(Y * Row), Pixels.begin() + std::ptrdiff_t((Y + 1) * Row),
                     Pixels.begin() + std::ptrdiff_t((std::size_t(Height) - 1 - Y) * Row));
}

void MirrorRows(std::vector<std::uint8_t>& Pixels, std::int32_t Width, std::int32_t Height) {
  // Whole 32-bit pixels are swapped, which keeps the channel order inside each.
  auto* P = reinterpret_cast<std::uint32_t*>(Pixels.data());
  for (std::int32_t Y = 0; Y < Height; ++Y) std::reverse(P + std::size_t(Y) * Width, P + std::size_t(Y + 1) * Width);
}

}  // namespace ReaderSupport
