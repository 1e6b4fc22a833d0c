// The picture readers' tests' shared helpers (ImageReadersSupport.h).
#include "ImageReadersSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace imagetest {

// The bytes are copied as they lie, so Pixels must hold four bytes for each pixel whatever
// BitsPerPixel says, and TRGBA must be exactly four bytes.
std::vector<TRGBA> PixelsOf(const TPicture& Picture) {
  std::vector<TRGBA> Out(Picture.Pixels.size() / 4);
  std::memcpy(Out.data(), Picture.Pixels.data(), Picture.Pixels.size());
  return Out;
}

sample::TPicture Noise(int W, int H) {
  sample::TPicture P{W, H, TBytes(std::size_t(W) * H * 3)};
  std::uint32_t State = 99;
  // The state wraps at 32 bits and its top eight become the byte, since the low bits of such a
  // generator repeat soon. From the seed 99 the first state is 1873839200 and the first byte 111.
  for (std::uint8_t& B : P.RGB) B = static_cast<std::uint8_t>((State = State * 1103515245u + 12345u) >> 24);
  return P;
}

sample::TPicture TestPicture(int W, int H) {
  sample::TPicture P{W, H, TBytes(std::size_t(W) * H * 3)};
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      std::uint8_t* Px = P.At(X, Y);
      // Column 0 and each fifth one after it keep the gradient, so a flat run is at most four
      // pixels long: columns 1 to 4, then 6 to 9.
      const bool Flat = Y >= H / 2 && X % 5 != 0;
      // Values past 255 wrap: in column 13 the red is 270, stored as 14.
      Px[0] = static_cast<std::uint8_t>(Flat ? 200 : 10 + 20 * X);
      Px[1] = static_cast<std::uint8_t>(Flat ? 30 : 5 + 30 * Y);
      Px[2] = static_cast<std::uint8_t>(Flat ? 90 : X * Y);
    }
  return P;
}

// Alpha has one byte per pixel, top row first like RGB; null means opaque. Grey repeats the first
// channel and ignores Alpha.
std::vector<TRGBA> Upright(const sample::TPicture& P, const TBytes* Alpha, bool Grey) {
  std::vector<TRGBA> Out;
  for (int Y = P.Height - 1; Y >= 0; --Y)
    for (int X = 0; X < P.Width; ++X) {
      const std::uint8_t* Px = P.RGB.data() + (std::size_t(Y) * P.Width + X) * 3;
      const std::uint8_t A = Alpha ? (*Alpha)[std::size_t(Y) * P.Width + X] : 255;
      Out.push_back(Grey ? TRGBA{Px[0], Px[0], Px[0], 255} : TRGBA{Px[0], Px[1], Px[2], A});
    }
  return Out;
}

TBytes TGAHeader(std::uint8_t Type, std::uint16_t W, std::uint16_t H, std::uint8_t Depth, std::uint8_t Descriptor,
                 std::uint8_t MapType) {
  return sample::EncodeTGA({.MapType = MapType, .Type = Type, .Width = W, .Height = H, .Depth = Depth, .Descriptor = Descriptor});
}
TBytes Cat(TBytes A, const TBytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

TBytes MaskedBMP(std::uint32_t HeaderSize, std::int32_t W, std::int32_t H, std::uint16_t Bits,
                 std::uint32_t Compression, const std::vector<std::uint32_t>& Masks, const TBytes& Pixels) {
  return sample::EncodeBMP(sample::TBMPLayout{.HeaderSize = HeaderSize, .Width = W, .Height = H, .Bits = Bits,
                                              .Compression = Compression, .Masks = Masks, .Pixels = Pixels});
}

}  // namespace imagetest
