#include "ReadBMP.h"

#include "ReaderSupport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

using namespace ReaderSupport;

std::int64_t RowStride(std::int64_t Width, std::int64_t Bits) { return ((Width * Bits + 31) / 32) * 4; }

int MaskShift(std::uint32_t Mask) { return Mask == 0 ? 0 : std::countr_zero(Mask); }

int MaskBitCount(std::uint32_t Mask) { return std::popcount(Mask); }

std::uint8_t ExpandBits(std::uint32_t V, int Bits) {
  std::uint32_t R;
  switch (Bits) {
    case 1: R = V != 0 ? 255 : 0; break;
    case 2: R = (V << 6) | (V << 4) | (V << 2) | V; break;
    case 3: R = (V << 5) | (V << 2) | (V >> 1); break;
    case 4: R = (V << 4) | V; break;
    case 5: R = (V << 3) | (V >> 2); break;
    case 6: R = (V << 2) | (V >> 4); break;
    case 7: R = (V << 1) | (V >> 6); break;
    default: R = V; break;  // 0, and 8 or more
  }
  return static_cast<std::uint8_t>(R & 0xFF);
}

namespace {

// The colour table: blue, green, red, reserved. Entries the file does not
// give stay black.
using TPalette = std::array<std::array<std::uint8_t, 4>, 256>;

// A channel of a word, brought to 8 bits: a narrower one widened by
// repeating its bits, a wider one keeping its top 8.
struct TChannel {
  std::uint32_t Mask;
  int Shift, Bits;
  explicit TChannel(std::uint32_t M) : Mask(M), Shift(MaskShift(M)), Bits(MaskBitCount(M)) {}
  std::uint8_t Of(std::uint32_t Word) const {
    const std::uint32_t V = (Word & Mask) >> Shift;
    return Bits > 8 ? static_cast<std::uint8_t>((V >> (Bits - 8)) & 0xFF) : ExpandBits(V, Bits);
  }
};

// Decodes 16 or 32-bit words with the channel masks into Pixels.
void DecodeMaskedPixels(TPicture& P, TBytes Block, std::int64_t Stride, const std::uint32_t (&Masks)[4]) {
  Allocate(P.Pixels, std::size_t(P.Width) * std::size_t(P.Height) * 4);
  const TChannel Red(Masks[0]), Green(Masks[1]), Blue(Masks[2]), Alpha(Masks[3]);
  const bool Wide = P.BitsPerPixel == 32;
  const std::uint8_t* Row = Block.data();
  std::uint8_t* Out = P.Pixels.data();
  for (std::int32_t Y = 0; Y < P.Height; ++Y, Row += Stride)
    for (std::int32_t X = 0; X < P.Width; ++X, Out += 4) {
      const std::uint32_t W = Wide ? U32(Row + 4 * X) : U16(Row + 2 * X);
      Out[0] = Red.Of(W);
      Out[1] = Green.Of(W);
      Out[2] = Blue.Of(W);
      Out[3] = Alpha.Of(W);
    }
}

// Converts 4, 8 or 24-bit rows of the block into Pixels.
void DecodeBMPPixels(TPicture& P, const TPalette& Palette, TBytes Block, std::int64_t Stride) {
  Allocate(P.Pixels, std::size_t(P.Width) * std::size_t(P.Height) * 4);
  const std::uint8_t* Row = Block.data();
  std::uint8_t* Out = P.Pixels.data();
  auto Entry = [&](unsigned Index, std::uint8_t* Pixel) {
    Pixel[0] = Palette[Index][2];
    Pixel[1] = Palette[Index][1];
    Pixel[2] = Palette[Index][0];
  };
  switch (P.BitsPerPixel) {
    case 24: P.ExpandRGB(Row, static_cast<std::size_t>(Stride - 3 * std::int64_t{P.Width}), true); break;
    case 8:
      for (std::int32_t Y = 0; Y < P.Height; ++Y, Row += Stride)
        for (std::int32_t X = 0; X < P.Width; ++X, Out += 4) Entry(Row[X], Out);
      break;
    case 4:
      for (std::int32_t Y = 0; Y < P.Height; ++Y, Row += Stride)
        for (std::int32_t X = 0; X < P.Width; ++X, Out += 4) {
          const std::uint8_t Byte = Row[X / 2];
          Entry((X % 2 == 0) ? Byte >> 4 : Byte & 0x0F, Out);
        }
      break;
    default: break;  // only 4, 8 and 24 bits come here
  }
}

TReadResult ReadBMPPicture(TPicture& P, TBytes File) {
  TByteReader In(File);
  std::uint8_t FileHeader[14];
  In.Read(FileHeader, sizeof FileHeader);
  if (U16(FileHeader) != 0x4D42) return P.Fail("not a BMP file");
  const std::uint32_t PixelOffset = U32(FileHeader + 10);

  std::uint8_t Info[40];
  In.Read(Info, sizeof Info);
  const std::uint32_t HeaderSize = U32(Info);
  if (HeaderSize == 12) return P.Fail("BMP with a 12-byte header");
  const std::int32_t FileWidth = static_cast<std::int32_t>(U32(Info + 4));
  const std::int64_t FileHeight = static_cast<std::int32_t>(U32(Info + 8));
  const bool TopDown = FileHeight < 0;
  const std::int64_t AbsHeight = TopDown ? -FileHeight : FileHeight;
  P.Width = FileWidth;
  P.Height = static_cast<std::int32_t>(std::min<std::int64_t>(AbsHeight, INT32_MAX));
  P.BitsPerPixel = U16(Info + 14);
  P.FileBitsPerPixel = P.BitsPerPixel;
  const std::uint32_t Compression = U32(Info + 16);
  const std::uint32_t SizeField = U32(Info + 20);
  const std::uint32_t ColoursUsed = U32(Info + 32);

  // Red, green, blue and alpha masks of 16 and 32-bit words; an alpha mask
  // of 0 means no alpha.
  std::uint32_t Masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
  bool Masked = P.BitsPerPixel == 16;
  if (Compression == 0) {
  } else if (Compression == 3 || Compression == 6) {
    if (P.BitsPerPixel == 16 || P.BitsPerPixel == 32) {
      // Read from offset 54, directly after the 40 bytes: the longer
      // headers hold their masks there, and their alpha mask next.
      const bool AlphaMask = Compression == 6 || HeaderSize == 108 || HeaderSize == 124;
      std::uint8_t Bytes[16];
      In.Read(Bytes, AlphaMask ? 16 : 12);
      for (int I = 0; I < (AlphaMask ? 4 : 3); ++I) Masks[I] = U32(Bytes + 4 * I);
      Masked = true;
    }
  } else if (Compression == 1 || Compression == 2) {
    return P.Fail("run-length BMP");
  } else if (Compression == 4) {
    return P.Fail("JPEG in a BMP");
  } else if (Compression == 5) {
    return P.Fail("PNG in a BMP");
  } else {
    return P.Fail("BMP compression " + std::to_string(Compression));
  }
  const std::int32_t Bits = P.BitsPerPixel;
  if (Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32)
    return P.Fail(std::to_string(Bits) + "-bit BMP");

  TPalette Palette{};
  if (Bits < 16) {
    const std::uint64_t N = ColoursUsed != 0 ? ColoursUsed : (1u << Bits);
    // The palette holds 256 entries: of a longer table the first 256 are taken.
    const std::uint64_t Entries = std::min<std::uint64_t>(N, 256);
    In.Seek(HeaderSize > 40 ? 14 + std::uint64_t{HeaderSize} : 54);
    TBytes Table = In.TryTake(Entries * 4);
    if (Table.size() != Entries * 4) return P.Fail("cut off");
    std::memcpy(Palette.data(), Table.data(), Table.size());
  }

  In.Seek(PixelOffset);
  // Empty, negative and oversized pictures are refused before anything is
  // allocated.
  if (std::string Fault = SideFault(FileWidth, AbsHeight); !Fault.empty()) return P.Fail(Fault);
  const std::int64_t Stride = RowStride(P.Width, Bits);
  const std::int64_t Needed = Stride * P.Height;
  P.ImageSize = static_cast<std::int32_t>(SizeField != 0 ? SizeField : static_cast<std::uint32_t>(Needed));

  bool HasAlpha = false;
  if (Bits == 32) {
    TBytes Block = In.TryTake(std::uint64_t(P.Width) * std::uint64_t(P.Height) * 4);
    if (Block.empty()) return P.Fail("cut off");
    if (Masked) {
      DecodeMaskedPixels(P, Block, std::int64_t{P.Width} * 4, Masks);
      HasAlpha = Masks[3] != 0;
    } else {
      Allocate(P.Pixels, Block.size());
      std::memcpy(P.Pixels.data(), Block.data(), Block.size());
      P.SwapRedBlue();
    }
  } else {
    // The conversion walks Height full rows, so a size field smaller than
    // that is replaced by the computed size: the block read always covers
    // every row it reads from.
    const std::uint64_t BlockSize = std::max<std::uint64_t>(SizeField, static_cast<std::uint64_t>(Needed));
    TBytes Block = In.TryTake(BlockSize);
    if (Block.empty()) return P.Fail("cut off");
    if (Bits == 16) {
      DecodeMaskedPixels(P, Block, Stride, Masks);
      HasAlpha = Masks[3] != 0;
    } else {
      DecodeBMPPixels(P, Palette, Block, Stride);
    }
    P.BitsPerPixel = 32;
  }
  if (!HasAlpha) P.SetAlpha(255);
  if (TopDown) FlipRows(P.Pixels, P.Width, P.Height);
  return TReadResult::Read();
}

}  // namespace

TReadResult ReadBMP(TPicture& Picture, std::span<const std::uint8_t> File) {
  return Guarded(Picture, [&] { return ReadBMPPicture(Picture, File); });
}
