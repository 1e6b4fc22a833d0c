// The TGA and BMP readers: run-length, grey and any-origin TGA, masked and top-down BMP, and what they refuse.
#include "ReadBMP.h"
#include "ReadTGA.h"
#include "ImageReadersSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace imagetest;

// ---------------------------------------------------------------- TGA

TEST(TGARunLength, PacketsAcrossRowEnds) {
  // 3 x 2: a run of four pixels fills the bottom row and starts the top
  // one; a raw packet of two ends it.
  struct Case {
    // The same packets are tried at several depths: with 24 bits alpha reads as 255, with 32 bits
    // it comes from each pixel's fourth byte.
    std::uint8_t Depth;
    // A packet's first byte has the high bit set for a run, and its low seven bits hold the pixel
    // count less one. So 0x83 repeats one pixel four times and 0x01 is followed by two raw pixels.
    TBytes Data;
    // Pixels run from the bottom row up. The file stores blue first, so the bytes 1, 2, 3 become
    // red 3, green 2, blue 1.
    std::vector<TRGBA> Expected;
  } Cases[] = {
      {24, {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9},
       {{3, 2, 1, 255}, {3, 2, 1, 255}, {3, 2, 1, 255}, {3, 2, 1, 255}, {6, 5, 4, 255}, {9, 8, 7, 255}}},
      {32, {0x83, 1, 2, 3, 40, 0x01, 4, 5, 6, 50, 7, 8, 9, 60},
       {{3, 2, 1, 40}, {3, 2, 1, 40}, {3, 2, 1, 40}, {3, 2, 1, 40}, {6, 5, 4, 50}, {9, 8, 7, 60}}},
      {24, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x82, 10, 11, 12},  // raw across the row end, then a run
       {{3, 2, 1, 255}, {6, 5, 4, 255}, {9, 8, 7, 255}, {12, 11, 10, 255}, {12, 11, 10, 255}, {12, 11, 10, 255}}},
  };
  for (const Case& C : Cases) {
    TPicture P;
    ASSERT_TRUE(ReadTGA(P, Cat(TGAHeader(10, 3, 2, C.Depth), C.Data))) << P.FailReason;
    EXPECT_EQ(PixelsOf(P), C.Expected) << int(C.Depth);
    EXPECT_EQ(P.BitsPerPixel, C.Depth);
    // ImageSize is the length of the packets as stored, not of the decoded pixels: 11 bytes in the
    // first case, though 6 pixels of 3 bytes would take 18.
    EXPECT_EQ(P.ImageSize, static_cast<std::int32_t>(C.Data.size()));
  }
}

TEST(TGARunLength, GreyRawAndRunLength) {
  struct Case {
    // Type 3 is raw grey and type 11 is run-length grey. In the second case 0x82 repeats the value
    // 10 three times and 0x00 brings the single raw value 40.
    std::uint8_t Type;
    TBytes Data;
    std::vector<std::uint8_t> Grey;
  } Cases[] = {{3, {10, 20, 30, 40}, {10, 20, 30, 40}}, {11, {0x82, 10, 0x00, 40}, {10, 10, 10, 40}}};
  for (const Case& C : Cases) {
    TPicture P;
    ASSERT_TRUE(ReadTGA(P, Cat(TGAHeader(C.Type, 2, 2, 8), C.Data))) << P.FailReason;
    std::vector<TRGBA> Expected;
    // A grey value is spread over red, green and blue with full alpha, while BitsPerPixel still
    // tells the 8 bits of the file.
    for (std::uint8_t V : C.Grey) Expected.push_back({V, V, V, 255});
    EXPECT_EQ(PixelsOf(P), Expected) << int(C.Type);
    EXPECT_EQ(P.BitsPerPixel, 8);
  }
}

// Each combination of the encoder's options must decode to one and the same picture. There are 16
// option sets; the 8 coloured ones run with and without alpha and the 8 grey ones once, which
// makes 24 files.
TEST(TGARunLength, EveryOriginAndEncodingGivesTheSameUprightPicture) {
  const sample::TPicture Picture = TestPicture(13, 7);
  TBytes Alpha(13 * 7);
  // Alpha stays at 128 for 40 pixels, more than three rows of 13, and then changes with every
  // pixel. The cast wraps it: pixel 86 gives 258, stored as 2.
  for (std::size_t I = 0; I < Alpha.size(); ++I) Alpha[I] = static_cast<std::uint8_t>(I < 40 ? 128 : I * 3);
  // Each bit of Mask switches one option, so 5 means run-length and right to left, with the bottom
  // row first and in colour.
  for (int Mask = 0; Mask < 16; ++Mask) {
    const sample::TTGAOptions O{.RunLength = (Mask & 1) != 0, .TopFirst = (Mask & 2) != 0,
                                .RightToLeft = (Mask & 4) != 0, .Grey = (Mask & 8) != 0};
    // The casts give both list entries one type; a bare nullptr beside &Alpha would leave the
    // loop's list without a common type to deduce.
    for (const TBytes* A : {static_cast<const TBytes*>(nullptr), static_cast<const TBytes*>(&Alpha)}) {
      if (O.Grey && A) continue;
      const TBytes File = sample::EncodeTGA(Picture, A, O);
      TPicture P;
      ASSERT_TRUE(ReadTGA(P, File)) << Mask << " " << P.FailReason;
      // The expected pixels depend on the picture, its alpha and greyness, but not on run-length
      // or origin, so a mistake in undoing either shows up here.
      EXPECT_EQ(PixelsOf(P), Upright(Picture, A, O.Grey)) << "options " << Mask << (A ? " with alpha" : "");
      EXPECT_EQ(P.BitsPerPixel, O.Grey ? 8 : A ? 32 : 24);
    }
  }
}

// Each file must be refused with its exact reason, no pixels left behind and no large allocation
// on the way.
TEST(TGARunLength, BrokenAndUnsupportedFilesGiveFalse) {
  struct Case {
    const char* What;
    TBytes File;
    // Compared as a whole, so rewording a message in the reader means changing it here too. In
    // "raw past the picture" all 9 bytes of the three pixels are present, so only the bound of 2 x
    // 1 pixels can refuse it.
    const char* Reason;
  } Cases[] = {
      {"run past the picture", Cat(TGAHeader(10, 2, 2, 24), {0x84, 1, 2, 3}), "run-length packet past the picture"},
      {"raw past the picture", Cat(TGAHeader(10, 2, 1, 24), {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
       "run-length packet past the picture"},
      {"cut inside a raw packet", Cat(TGAHeader(10, 2, 2, 24), {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "cut off"},
      {"cut inside a run packet", Cat(TGAHeader(10, 2, 1, 32), {0x80, 1, 2, 3, 4, 0x80, 1, 2}), "cut off"},
      {"packets end early", Cat(TGAHeader(10, 200, 2, 24), {0x81, 1, 2, 3, 0x81, 1, 2, 3, 0x81, 1, 2, 3}),
       "cut off"},
      {"16-bit", Cat(TGAHeader(2, 1, 1, 16), {1, 2}), "16-bit TGA"},
      {"15-bit run-length", Cat(TGAHeader(10, 1, 1, 15), {0x80, 1, 2}), "15-bit TGA"},
      {"16-bit grey", Cat(TGAHeader(3, 1, 1, 16), {1, 2}), "16-bit grey TGA"},
      {"colour-mapped", Cat(TGAHeader(1, 1, 1, 8, 0, 1), {0}), "colour-mapped TGA"},
      {"run-length colour-mapped", Cat(TGAHeader(9, 1, 1, 8, 0, 1), {0x80, 0}), "run-length colour-mapped TGA"},
      {"true colour with a colour map", Cat(TGAHeader(2, 1, 1, 24, 0, 1), {1, 2, 3}), "TGA with a colour map"},
      {"no picture", TGAHeader(0, 1, 1, 24), "TGA without a picture"},
      {"empty", TGAHeader(10, 0, 5, 24), "empty picture"},
      {"too wide", Cat(TGAHeader(10, 16385, 1, 24), TBytes(4000, 0xFF)), "picture larger than 16384 pixels"},
      {"hostile run-length size", Cat(TGAHeader(10, 16384, 16384, 32), TBytes(64, 0xFF)), "cut off"},
      {"hostile grey size", Cat(TGAHeader(11, 16000, 16000, 8), TBytes(1000, 0xFF)), "cut off"},
  };
  for (const Case& C : Cases) {
    TPicture P;
    // Starts after the file's bytes were built, so they do not count towards the largest
    // allocation.
    TAllocationWatch Watch;
    EXPECT_FALSE(ReadTGA(P, C.File)) << C.What;
    EXPECT_TRUE(P.Pixels.empty()) << C.What;
    EXPECT_EQ(P.FailReason, C.Reason) << C.What;
    // The limit is 65536 bytes for any single allocation. A header of 16384 x 16384 pixels at 32
    // bits promises 1 GiB, so a reader that sized its buffer from the header before looking at the
    // 64 bytes of data would fail here.
    EXPECT_LT(Watch.Largest(), 1u << 16) << C.What;
  }
}

// ---------------------------------------------------------------- BMP

namespace {

// Little-endian, as BMP stores its numbers: 0x99302010 becomes the bytes 10 20 30 99.
TBytes Word32(std::uint32_t W) { return {std::uint8_t(W), std::uint8_t(W >> 8), std::uint8_t(W >> 16), std::uint8_t(W >> 24)}; }
// One 16-bit pixel and two zero bytes, because a BMP row is padded to a multiple of four bytes.
// 0x7A51 becomes 51 7A 00 00.
TBytes Word16(std::uint32_t W) { return {std::uint8_t(W), std::uint8_t(W >> 8), 0, 0}; }

}  // namespace

TEST(BMPMasks, ChannelsInAnyOrderAndWidth) {
  struct Case {
    const char* What;
    // The header size and Compression together decide whether a fourth mask counts: it does with
    // 108 or 124 bytes, or with compression 6, but not with 40 bytes and compression 3.
    std::uint32_t HeaderSize;
    std::uint16_t Bits;
    std::uint32_t Compression;
    // In the order red, green, blue and, where given, alpha. An alpha mask that is 0 or not read
    // gives alpha 255.
    std::vector<std::uint32_t> Masks;
    std::uint32_t Word;
    // Narrow channels are stretched to the full 0 to 255: two bits holding 2 give 2 * 255 / 3 =
    // 0xAA, and three bits holding 5 give 0xB6. Wide ones lose their low bits: 0x2A5 in ten bits
    // gives 0xA9.
    TRGBA Expected;
  } Cases[] = {
      {"R-G-B-X", 40, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0x99302010, {0x10, 0x20, 0x30, 255}},
      {"X-B-G-R", 40, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}, 0x102030AA, {0x10, 0x20, 0x30, 255}},
      // 10-11-11: the top 8 bits of each channel.
      {"10-11-11", 40, 32, 3, {0xFFC00000, 0x003FF800, 0x000007FF}, (0x2A5u << 22) | (0x7F0u << 11) | 0x00F,
       {0xA9, 0xFE, 0x01, 255}},
      // 2-3-1 with blue at bit 10: every channel shifted by its own mask.
      {"2-3-1", 40, 16, 3, {0xC000, 0x3800, 0x0400}, 0x8000 | 0x2800 | 0x0400, {0xAA, 0xB6, 255, 255}},
      {"4-4-4-4 without alpha", 40, 16, 3, {0x0F00, 0x00F0, 0x000F}, 0x7A51, {0xAA, 0x55, 0x11, 255}},
      {"4-4-4-4 with alpha", 40, 16, 6, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x7A51, {0xAA, 0x55, 0x11, 0x77}},
      {"32-bit alpha mask, compression 6", 40, 32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 0x80102030,
       {0x10, 0x20, 0x30, 0x80}},
      {"124-byte header with an alpha mask", 124, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
       0x40102030, {0x10, 0x20, 0x30, 0x40}},
      {"108-byte header with an alpha mask", 108, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x7A51,
       {0xAA, 0x55, 0x11, 0x77}},
      {"124-byte header, alpha mask 0", 124, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, 0x40102030,
       {0x10, 0x20, 0x30, 255}},
      {"40-byte header: no alpha mask is read", 40, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
       0x40102030, {0x10, 0x20, 0x30, 255}},
  };
  for (const Case& C : Cases) {
    TPicture P;
    const TBytes Pixel = C.Bits == 32 ? Word32(C.Word) : Word16(C.Word);
    ASSERT_TRUE(ReadBMP(P, MaskedBMP(C.HeaderSize, 1, 1, C.Bits, C.Compression, C.Masks, Pixel)))
        << C.What << ": " << P.FailReason;
    EXPECT_EQ(PixelsOf(P)[0], C.Expected) << C.What;
    // A masked picture reports 32 bits even when its file holds 16-bit pixels.
    EXPECT_EQ(P.BitsPerPixel, 32) << C.What;
  }
}

TEST(BMPMasks, TopDownEqualsBottomUp) {
  // Two rows of two pixels in 8, 24 and 32 bits, stored both ways.
  const std::vector<std::array<std::uint8_t, 4>> Table = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {9, 9, 9, 0}};
  struct Case {
    std::uint16_t Bits;
    std::uint32_t Compression;
    std::vector<std::uint32_t> Masks;
    TBytes Bottom, Top;  // each a padded row
  } Cases[] = {
      {8, 0, {}, {0, 1, 0, 0}, {2, 3, 0, 0}},
      {24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}},
      {32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}, {7, 8, 9, 0, 10, 11, 12, 0}},
      {32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {1, 2, 3, 0, 4, 5, 6, 0}, {7, 8, 9, 0, 10, 11, 12, 0}},
  };
  for (const Case& C : Cases) {
    // Builds a file from rows already in storage order. A negative height marks the first stored
    // row as the top one.
    auto Make = [&](std::int32_t H, const TBytes& Rows) {
      TBytes F = MaskedBMP(40, 2, H, C.Bits, C.Compression, C.Masks, {});
      // The palette goes between header and rows, so the pixel offset at byte 10 must be moved
      // behind it, and byte 46 must say 4 colours, since 0 would mean a full table of 256.
      if (C.Bits == 8) {
        for (const auto& E : Table) F.insert(F.end(), E.begin(), E.end());
        sample::PutUInt32(F, 10, static_cast<std::uint32_t>(F.size()));
        sample::PutUInt32(F, 46, 4);
      }
      return Cat(F, Rows);
    };
    TPicture Up, Down;
    ASSERT_TRUE(ReadBMP(Up, Make(2, Cat(C.Bottom, C.Top)))) << C.Bits << " " << Up.FailReason;
    ASSERT_TRUE(ReadBMP(Down, Make(-2, Cat(C.Top, C.Bottom)))) << C.Bits << " " << Down.FailReason;
    EXPECT_EQ(PixelsOf(Down), PixelsOf(Up)) << C.Bits << " bits, compression " << C.Compression;
    // Pixels 0 and 2 begin the two rows. Were the rows alike, the comparison above would hold even
    // for a reader that ignored the sign of the height.
    EXPECT_NE(PixelsOf(Up)[0], PixelsOf(Up)[2]) << "the rows differ";
  }
  // The sample writer's twins too.
  const sample::TPicture Picture = TestPicture(5, 3);
  TPicture Up, Down;
  ASSERT_TRUE(ReadBMP(Up, sample::EncodeBMP(Picture)));
  ASSERT_TRUE(ReadBMP(Down, sample::EncodeBMP(Picture, true)));
  EXPECT_EQ(PixelsOf(Up), Upright(Picture, nullptr));
  EXPECT_EQ(PixelsOf(Down), Upright(Picture, nullptr));
}

