/*
 * Turns the bytes of a TGA file into four-byte red, green, blue, alpha pixels with the bottom row
 * first. The header is read and checked, then the bytes left are weighed against the least the
 * picture needs, and only then is the pixel buffer allocated. One decoder, built for the stored
 * pixel size, fills that buffer in file order. Flipping and mirroring come last, on whole decoded
 * rows.
 */
#include "ReadTGA.h"

#include "ReaderSupport.h"

#include <cstring>

using namespace ReaderSupport;

namespace {

// One stored pixel (grey, blue-green-red, or blue-green-red-alpha) as red,
// green, blue, alpha.
template <int Size>
void TGAPixel(const std::uint8_t* S, std::uint8_t* D) {
  if constexpr (Size == 1) {
    D[0] = D[1] = D[2] = S[0];
    D[3] = 255;
  } else {
    D[0] = S[2];
    D[1] = S[1];
    D[2] = S[0];
    D[3] = Size == 4 ? S[3] : 255;
  }
}

// Decodes Count pixels in file order into Out; the reason if a packet runs
// past the picture or the data. Consumed is the number of bytes read.
template <int Size>
const char* DecodeTGAPixels(TBytes Data, bool RunLength, std::size_t Count, std::uint8_t* Out,
                            std::size_t& Consumed) {
  const std::uint8_t* P = Data.data();
  const std::uint8_t* End = P + Data.size();
  if (!RunLength) {
    // No bounds check here: the caller has already taken exactly Count * Size bytes.
    for (std::size_t I = 0; I < Count; ++I, P += Size, Out += 4) TGAPixel<Size>(P, Out);
    Consumed = Count * Size;
    return nullptr;
  }
  std::size_t Done = 0;
  while (Done < Count) {
    if (P == End) return "cut off";
    const std::uint8_t Packet = *P++;
    // The low seven bits hold the count less one: 0x83 repeats one stored pixel 4 times, 0x03 is
    // followed by 4 stored pixels.
    const std::size_t N = (Packet & 0x7F) + 1u;
    // Tested before anything is written, so Out stays inside the Count * 4 bytes allocated for it.
    if (N > Count - Done) return "run-length packet past the picture";
    if (Packet & 0x80) {
      if (End - P < Size) return "cut off";
      std::uint8_t Pixel[4];
      TGAPixel<Size>(P, Pixel);
      P += Size;
      for (std::size_t I = 0; I < N; ++I, Out += 4) std::memcpy(Out, Pixel, 4);
    } else {
      if (static_cast<std::size_t>(End - P) < N * Size) return "cut off";
      for (std::size_t I = 0; I < N; ++I, P += Size, Out += 4) TGAPixel<Size>(P, Out);
    }
    Done += N;
  }
  Consumed = static_cast<std::size_t>(P - Data.data());
  return nullptr;
}

TReadResult ReadTGAPicture(TPicture& P, TBytes File) {
  TByteReader In(File);
  std::uint8_t Header[18];
  In.Read(Header, sizeof Header);
  const std::uint8_t MapType = Header[1], Type = Header[2], Descriptor = Header[17];
  if (Type == 1) return P.Fail("colour-mapped TGA");
  if (Type == 9) return P.Fail("run-length colour-mapped TGA");
  if (Type != 2 && Type != 3 && Type != 10 && Type != 11)
    return P.Fail(Type == 0 ? "TGA without a picture" : "TGA image type " + std::to_string(Type));
  if (MapType != 0) return P.Fail("TGA with a colour map");
  // Only types 2, 3, 10 and 11 get this far, so 10 and above means run-length.
  const bool Grey = Type == 3 || Type == 11, RunLength = Type >= 10;
  P.Width = U16(Header + 12);
  P.Height = U16(Header + 14);
  P.BitsPerPixel = Header[16];
  P.FileBitsPerPixel = P.BitsPerPixel;
  if (Grey ? P.BitsPerPixel != 8 : P.BitsPerPixel != 24 && P.BitsPerPixel != 32)
    return P.Fail(std::to_string(P.BitsPerPixel) + (Grey ? "-bit grey TGA" : "-bit TGA"));
  if (std::string Fault = SideFault(P.Width, P.Height); !Fault.empty()) return P.Fail(Fault);
  const std::size_t Size = std::size_t(P.BitsPerPixel / 8), Count = std::size_t(P.Width) * std::size_t(P.Height);
  // The first header byte is the length of a field between header and pixels. Seeking past the end
  // raises nothing; Remaining is then 0 and the next check refuses the file.
  In.Seek(18u + Header[0]);
  // A packet covers at most 128 pixels: a file with fewer bytes than that
  // many packets cannot hold the picture, whatever it claims.
  const std::uint64_t Least = RunLength ? (Count + 127) / 128 * (1 + Size) : Count * Size;
  // For 300 run-length pixels of 24 bits, Least is 3 packets of 1 + 3 bytes, 12 in all.
  if (In.Remaining() < Least) return P.Fail("cut off");
  TBytes Data = In.TryTake(RunLength ? In.Remaining() : Least);
  Allocate(P.Pixels, Count * 4);
  std::size_t Consumed = 0;
  const char* Fault = Size == 1   ? DecodeTGAPixels<1>(Data, RunLength, Count, P.Pixels.data(), Consumed)
                      : Size == 3 ? DecodeTGAPixels<3>(Data, RunLength, Count, P.Pixels.data(), Consumed)
                                  : DecodeTGAPixels<4>(Data, RunLength, Count, P.Pixels.data(), Consumed);
  if (Fault) return P.Fail(Fault);
  // For run-length data this is the packed size, without whatever follows the last packet.
  P.ImageSize = static_cast<std::int32_t>(Consumed);
  if (Descriptor & 0x20) FlipRows(P.Pixels, P.Width, P.Height);    // stored top row first
  if (Descriptor & 0x10) MirrorRows(P.Pixels, P.Width, P.Height);  // stored right to left
  return TReadResult::Read();
}

}  // namespace

TReadResult ReadTGA(TPicture& Picture, std::span<const std::uint8_t> File) {
  return Guarded(Picture, [&] { return ReadTGAPicture(Picture, File); });
}
