// The readers' wider formats: run-length, grey and any-origin TGA, masked
// and top-down BMP, PNG, CMYK and progressive JPEG; what they refuse, why,
// and what they do when memory runs out.
#include "ImageFiles.h"
#include "ImageKinds.h"
#include "ReadBMP.h"
#include "ReadJPEG.h"
#include "ReadPNG.h"
#include "ReadTGA.h"
#include "SampleWriters.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace {

std::vector<TRGBA> PixelsOf(const TPicture& Picture) {
  std::vector<TRGBA> Out(Picture.Pixels.size() / 4);
  std::memcpy(Out.data(), Picture.Pixels.data(), Picture.Pixels.size());
  return Out;
}


sample::TPicture Noise(int W, int H) {
  sample::TPicture P{W, H, TBytes(std::size_t(W) * H * 3)};
  std::uint32_t State = 99;
  for (std::uint8_t& B : P.RGB) B = static_cast<std::uint8_t>((State = State * 1103515245u + 12345u) >> 24);
  return P;
}

// A picture whose every pixel differs from its neighbours, with flat runs
// in its lower half (top row first).
sample::TPicture TestPicture(int W, int H) {
  sample::TPicture P{W, H, TBytes(std::size_t(W) * H * 3)};
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      std::uint8_t* Px = P.At(X, Y);
      const bool Flat = Y >= H / 2 && X % 5 != 0;
      Px[0] = static_cast<std::uint8_t>(Flat ? 200 : 10 + 20 * X);
      Px[1] = static_cast<std::uint8_t>(Flat ? 30 : 5 + 30 * Y);
      Px[2] = static_cast<std::uint8_t>(Flat ? 90 : X * Y);
    }
  return P;
}

// The RGBA every reader should give for a picture: bottom row first.
std::vector<TRGBA> Upright(const sample::TPicture& P, const TBytes* Alpha, bool Grey = false) {
  std::vector<TRGBA> Out;
  for (int Y = P.Height - 1; Y >= 0; --Y)
    for (int X = 0; X < P.Width; ++X) {
      const std::uint8_t* Px = P.RGB.data() + (std::size_t(Y) * P.Width + X) * 3;
      const std::uint8_t A = Alpha ? (*Alpha)[std::size_t(Y) * P.Width + X] : 255;
      Out.push_back(Grey ? TRGBA{Px[0], Px[0], Px[0], 255} : TRGBA{Px[0], Px[1], Px[2], A});
    }
  return Out;
}

TBytes TGAHeader(std::uint8_t Type, std::uint16_t W, std::uint16_t H, std::uint8_t Depth, std::uint8_t Descriptor = 0,
                 std::uint8_t MapType = 0) {
  return sample::EncodeTGA({.MapType = MapType, .Type = Type, .Width = W, .Height = H, .Depth = Depth, .Descriptor = Descriptor});
}
TBytes Cat(TBytes A, const TBytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

}  // namespace

// ---------------------------------------------------------------- TGA

TEST(TGARunLength, PacketsAcrossRowEnds) {
  // 3 x 2: a run of four pixels fills the bottom row and starts the top
  // one; a raw packet of two ends it.
  struct Case {
    std::uint8_t Depth;
    TBytes Data;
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
    EXPECT_EQ(P.ImageSize, static_cast<std::int32_t>(C.Data.size()));
  }
}

TEST(TGARunLength, GreyRawAndRunLength) {
  struct Case {
    std::uint8_t Type;
    TBytes Data;
    std::vector<std::uint8_t> Grey;
  } Cases[] = {{3, {10, 20, 30, 40}, {10, 20, 30, 40}}, {11, {0x82, 10, 0x00, 40}, {10, 10, 10, 40}}};
  for (const Case& C : Cases) {
    TPicture P;
    ASSERT_TRUE(ReadTGA(P, Cat(TGAHeader(C.Type, 2, 2, 8), C.Data))) << P.FailReason;
    std::vector<TRGBA> Expected;
    for (std::uint8_t V : C.Grey) Expected.push_back({V, V, V, 255});
    EXPECT_EQ(PixelsOf(P), Expected) << int(C.Type);
    EXPECT_EQ(P.BitsPerPixel, 8);
  }
}

TEST(TGARunLength, EveryOriginAndEncodingGivesTheSameUprightPicture) {
  const sample::TPicture Picture = TestPicture(13, 7);
  TBytes Alpha(13 * 7);
  for (std::size_t I = 0; I < Alpha.size(); ++I) Alpha[I] = static_cast<std::uint8_t>(I < 40 ? 128 : I * 3);
  for (int Mask = 0; Mask < 16; ++Mask) {
    const sample::TTGAOptions O{.RunLength = (Mask & 1) != 0, .TopFirst = (Mask & 2) != 0,
                                .RightToLeft = (Mask & 4) != 0, .Grey = (Mask & 8) != 0};
    for (const TBytes* A : {static_cast<const TBytes*>(nullptr), static_cast<const TBytes*>(&Alpha)}) {
      if (O.Grey && A) continue;
      const TBytes File = sample::EncodeTGA(Picture, A, O);
      TPicture P;
      ASSERT_TRUE(ReadTGA(P, File)) << Mask << " " << P.FailReason;
      EXPECT_EQ(PixelsOf(P), Upright(Picture, A, O.Grey)) << "options " << Mask << (A ? " with alpha" : "");
      EXPECT_EQ(P.BitsPerPixel, O.Grey ? 8 : A ? 32 : 24);
    }
  }
}

TEST(TGARunLength, BrokenAndUnsupportedFilesGiveFalse) {
  struct Case {
    const char* What;
    TBytes File;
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
    TAllocationWatch Watch;
    EXPECT_FALSE(ReadTGA(P, C.File)) << C.What;
    EXPECT_TRUE(P.Pixels.empty()) << C.What;
    EXPECT_EQ(P.FailReason, C.Reason) << C.What;
    EXPECT_LT(Watch.Largest(), 1u << 16) << C.What;
  }
}

// ---------------------------------------------------------------- BMP

namespace {

// A bitmap with an info header of HeaderSize bytes and masks from file
// offset 54 (inside a long header, else right after the 40 bytes).
TBytes MaskedBMP(std::uint32_t HeaderSize, std::int32_t W, std::int32_t H, std::uint16_t Bits,
                 std::uint32_t Compression, const std::vector<std::uint32_t>& Masks, const TBytes& Pixels) {
  return sample::EncodeBMP(sample::TBMPLayout{.HeaderSize = HeaderSize, .Width = W, .Height = H, .Bits = Bits,
                                              .Compression = Compression, .Masks = Masks, .Pixels = Pixels});
}

TBytes Word32(std::uint32_t W) { return {std::uint8_t(W), std::uint8_t(W >> 8), std::uint8_t(W >> 16), std::uint8_t(W >> 24)}; }
TBytes Word16(std::uint32_t W) { return {std::uint8_t(W), std::uint8_t(W >> 8), 0, 0}; }

}  // namespace

TEST(BMPMasks, ChannelsInAnyOrderAndWidth) {
  struct Case {
    const char* What;
    std::uint32_t HeaderSize;
    std::uint16_t Bits;
    std::uint32_t Compression;
    std::vector<std::uint32_t> Masks;
    std::uint32_t Word;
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
    auto Make = [&](std::int32_t H, const TBytes& Rows) {
      TBytes F = MaskedBMP(40, 2, H, C.Bits, C.Compression, C.Masks, {});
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

// ---------------------------------------------------------------- PNG

namespace {

using sample::EncodePNG;
using sample::TPNGLayout;

}  // namespace

TEST(PNGReader, EveryKindBecomesEightBitRGBABottomRowFirst) {
  struct Case {
    const char* What;
    TPNGLayout Layout;
    std::vector<TRGBA> Expected;  // bottom row first
    int FileBits;                 // channels x bit depth
  } Cases[] = {
      {"RGBA 8",
       {.Rows = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}}},
       {{9, 10, 11, 12}, {13, 14, 15, 16}, {1, 2, 3, 4}, {5, 6, 7, 8}}, 32},
      {"RGB 8",
       {.ColourType = PNG_COLOR_TYPE_RGB, .Rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
       {{7, 8, 9, 255}, {10, 11, 12, 255}, {1, 2, 3, 255}, {4, 5, 6, 255}}, 24},
      {"grey 8",
       {.ColourType = PNG_COLOR_TYPE_GRAY, .Rows = {{10, 20}, {30, 40}}},
       {{30, 30, 30, 255}, {40, 40, 40, 255}, {10, 10, 10, 255}, {20, 20, 20, 255}}, 8},
      {"grey and alpha 8",
       {.ColourType = PNG_COLOR_TYPE_GRAY_ALPHA, .Rows = {{10, 1, 20, 2}, {30, 3, 40, 4}}},
       {{30, 30, 30, 3}, {40, 40, 40, 4}, {10, 10, 10, 1}, {20, 20, 20, 2}}, 16},
      {"grey 1",
       {.ColourType = PNG_COLOR_TYPE_GRAY, .BitDepth = 1, .Rows = {{0x80}, {0x40}}},
       {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}, 1},
      {"palette 4 with transparency",
       {.ColourType = PNG_COLOR_TYPE_PALETTE, .BitDepth = 4, .Palette = {{200, 0, 0}, {0, 100, 0}, {0, 0, 50}},
        .Transparency = {128}, .Rows = {{0x01}, {0x21}}},
       {{0, 0, 50, 255}, {0, 100, 0, 255}, {200, 0, 0, 128}, {0, 100, 0, 255}}, 4},
      {"RGB 16",
       {.ColourType = PNG_COLOR_TYPE_RGB, .BitDepth = 16,
        .Rows = {{0xFF, 0xFF, 0, 0, 0x80, 0x80, 0x10, 0x10, 0x20, 0x20, 0x30, 0x30},
                 {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
       {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 128, 255}, {16, 32, 48, 255}}, 48},
      {"RGBA 16",
       {.BitDepth = 16, .Rows = {{0xFF, 0xFF, 0, 0, 0x80, 0x80, 0x40, 0x40, 0, 0, 0, 0, 0, 0, 0, 0},
                                 {0x10, 0x10, 0x20, 0x20, 0x30, 0x30, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}}},
       {{16, 32, 48, 255}, {0, 0, 0, 0}, {255, 0, 128, 64}, {0, 0, 0, 0}}, 64},
  };
  for (const Case& C : Cases) {
    TPicture P;
    ASSERT_TRUE(ReadPNG(P, EncodePNG(C.Layout))) << C.What << ": " << P.FailReason;
    EXPECT_EQ(P.Width, 2) << C.What;
    EXPECT_EQ(P.Height, 2) << C.What;
    EXPECT_EQ(P.BitsPerPixel, 32) << C.What;
    EXPECT_EQ(P.FileBitsPerPixel, C.FileBits) << C.What;
    EXPECT_EQ(PixelsOf(P), C.Expected) << C.What;
  }
}

TEST(PNGReader, InterlacedEqualsPlain) {
  TPNGLayout Layout{.Width = 11, .Height = 9};
  for (std::uint32_t Y = 0; Y < Layout.Height; ++Y) {
    TBytes Row;
    for (std::uint32_t X = 0; X < Layout.Width; ++X)
      Row.insert(Row.end(), {std::uint8_t(X * 20), std::uint8_t(Y * 25), std::uint8_t(X ^ Y), std::uint8_t(100 + X)});
    Layout.Rows.push_back(Row);
  }
  TPicture Plain, Interlaced;
  ASSERT_TRUE(ReadPNG(Plain, EncodePNG(Layout)));
  Layout.Interlaced = true;
  const TBytes File = EncodePNG(Layout);
  ASSERT_TRUE(ReadPNG(Interlaced, File)) << Interlaced.FailReason;
  EXPECT_EQ(PixelsOf(Interlaced), PixelsOf(Plain));
  EXPECT_EQ(PixelsOf(Plain)[0], (TRGBA{0, 200, 8, 100})) << "bottom row first";

  // Through the file name, in any case of the extension.
  TTempDir Dir;
  TPicture Loaded;
  ASSERT_TRUE(LoadImage(Loaded, Dir.Write("skin.Png", File)));
  EXPECT_EQ(PixelsOf(Loaded), PixelsOf(Plain));
  EXPECT_EQ(Loaded.FailReason, "");
}

TEST(PNGReader, CutAndForgedFilesGiveFalse) {
  TPNGLayout Layout{.Width = 40, .Height = 40, .ColourType = PNG_COLOR_TYPE_RGB};
  const sample::TPicture Random = Noise(40, 40);
  for (int Y = 0; Y < 40; ++Y) Layout.Rows.emplace_back(Random.RGB.begin() + Y * 120, Random.RGB.begin() + (Y + 1) * 120);
  const TBytes File = EncodePNG(Layout);
  ASSERT_GT(File.size(), 4000u) << "noise does not compress";
  for (double Part : {0.1, 0.6, 0.95}) {
    TBytes Cut(File.begin(), File.begin() + std::ptrdiff_t(double(File.size()) * Part));
    TPicture P;
    EXPECT_FALSE(ReadPNG(P, Cut)) << Part << " of " << File.size();
    EXPECT_TRUE(P.Pixels.empty()) << Part;
    EXPECT_EQ(P.FailReason, "cut off") << Part;
  }
  // An IHDR that claims 16384 x 16384 in a small file: refused before the
  // rows are allocated (its checksum mended, so libpng reads it).
  auto Forge = [&](std::uint32_t W, std::uint32_t H, bool MendChecksum) {
    TBytes F = File;
    for (int I = 0; I < 4; ++I) F[16 + I] = std::uint8_t(W >> (24 - 8 * I)), F[20 + I] = std::uint8_t(H >> (24 - 8 * I));
    if (MendChecksum) {
      std::uint32_t Crc = 0xFFFFFFFFu;
      for (std::size_t I = 12; I < 29; ++I) {
        Crc ^= F[I];
        for (int K = 0; K < 8; ++K) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1)));
      }
      Crc ^= 0xFFFFFFFFu;
      for (int I = 0; I < 4; ++I) F[29 + I] = std::uint8_t(Crc >> (24 - 8 * I));
    }
    return F;
  };
  struct Case {
    std::uint32_t W, H;
    bool Mend;
    const char* Reason;
  } Cases[] = {{40, 40, true, ""},
               {16384, 16384, true, "picture too large for its file"},
               {16385, 40, true, "picture larger than 16384 pixels"},
               {30, 40, false, "damaged PNG"}};
  for (const Case& C : Cases) {
    TPicture P;
    TAllocationWatch Watch;
    EXPECT_EQ(static_cast<bool>(ReadPNG(P, Forge(C.W, C.H, C.Mend))), *C.Reason == 0) << C.W << " x " << C.H;
    EXPECT_EQ(P.FailReason, C.Reason) << C.W << " x " << C.H;
    EXPECT_LT(Watch.Largest(), 1u << 20);
  }
}

// ---------------------------------------------------------------- JPEG

namespace {


std::size_t Marker(const TBytes& File, std::uint8_t Code) {
  for (std::size_t I = 0; I + 1 < File.size(); ++I)
    if (File[I] == 0xFF && File[I + 1] == Code) return I;
  return 0;
}

}  // namespace

TEST(JPEGKinds, CMYKAndYCCKBecomeRGB) {
  // Four patches of 8 x 8, stored inverted as Adobe files do.
  const std::array<std::array<std::uint8_t, 4>, 4> Inks = {
      {{255, 255, 255, 255}, {255, 0, 128, 200}, {60, 180, 240, 255}, {128, 128, 128, 64}}};
  TBytes CMYK(32 * 8 * 4);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 32; ++X) std::memcpy(&CMYK[(std::size_t(Y) * 32 + X) * 4], Inks[X / 8].data(), 4);
  for (bool YCCK : {false, true}) {
    TPicture P;
    ASSERT_TRUE(ReadJPEG(P, sample::EncodeCMYKJPEG(32, 8, CMYK, YCCK, 100))) << P.FailReason;
    ASSERT_EQ(P.Width, 32);
    for (int Patch = 0; Patch < 4; ++Patch) {
      const TRGBA Got = PixelsOf(P)[std::size_t(4 * 32) + Patch * 8 + 4];
      const auto& I = Inks[Patch];
      EXPECT_NEAR(Got.r, I[0] * I[3] / 255.0, 4) << Patch << (YCCK ? " YCCK" : " CMYK");
      EXPECT_NEAR(Got.g, I[1] * I[3] / 255.0, 4) << Patch << (YCCK ? " YCCK" : " CMYK");
      EXPECT_NEAR(Got.b, I[2] * I[3] / 255.0, 4) << Patch << (YCCK ? " YCCK" : " CMYK");
      EXPECT_EQ(Got.a, 255);
    }
  }
}

TEST(JPEGKinds, ProgressiveDecodesAsBaseline) {
  const sample::TPicture Picture = Noise(40, 24);
  TPicture Base, Progressive;
  ASSERT_TRUE(ReadJPEG(Base, sample::EncodeJPEG(Picture, sample::TJPEGOptions{.Quality = 100})));
  ASSERT_TRUE(ReadJPEG(Progressive, sample::EncodeJPEG(Picture, sample::TJPEGOptions{.Quality = 100, .Progressive = true})))
      << Progressive.FailReason;
  const std::vector<TRGBA> A = PixelsOf(Base), B = PixelsOf(Progressive);
  ASSERT_EQ(A.size(), B.size());
  for (std::size_t I = 0; I < A.size(); ++I) {
    ASSERT_NEAR(A[I].r, B[I].r, 3) << I;
    ASSERT_NEAR(A[I].g, B[I].g, 3) << I;
    ASSERT_NEAR(A[I].b, B[I].b, 3) << I;
  }
}

TEST(JPEGKinds, CutFilesGiveFalse) {
  const sample::TPicture Picture = Noise(64, 48);
  for (bool Progressive : {false, true}) {
    TBytes File = sample::EncodeJPEG(Picture, sample::TJPEGOptions{.Progressive = Progressive});
    TPicture Whole;
    ASSERT_TRUE(ReadJPEG(Whole, File));
    for (double Part : {0.6, 0.9}) {
      TBytes Cut(File.begin(), File.begin() + std::ptrdiff_t(double(File.size()) * Part));
      TPicture P;
      EXPECT_FALSE(ReadJPEG(P, Cut)) << Progressive << " " << Part;
      EXPECT_TRUE(P.Pixels.empty());
      EXPECT_EQ(P.FailReason, "cut off") << Progressive << " " << Part;
      // A marker where the data should go on ends it early too.
      Cut.insert(Cut.end(), {0xFF, 0xD9});
      EXPECT_FALSE(ReadJPEG(P, Cut)) << Progressive << " " << Part << " with an end marker";
      EXPECT_EQ(P.FailReason, "cut off");
    }
    // Only the end-of-image marker missing: a baseline picture is whole; a
    // progressive one may lack later scans.
    File.resize(File.size() - 2);
    TPicture P;
    EXPECT_EQ(static_cast<bool>(ReadJPEG(P, File)), !Progressive) << Progressive << " " << P.FailReason;
  }
}

TEST(JPEGKinds, ArithmeticCodedFiles) {
  // Arithmetic decoding takes the end of the data for zeros: only the end
  // of the file tells that it was cut.
  const sample::TPicture Picture = Noise(64, 48);
  for (bool Progressive : {false, true}) {
    const TBytes File = sample::EncodeJPEG(Picture, {.Progressive = Progressive, .Arithmetic = true});
    TPicture P;
    ASSERT_TRUE(ReadJPEG(P, File)) << Progressive << " " << P.FailReason;
    const TBytes Cut(File.begin(), File.begin() + std::ptrdiff_t(File.size() * 6 / 10));
    EXPECT_FALSE(ReadJPEG(P, Cut)) << Progressive;
    EXPECT_EQ(P.FailReason, "cut off") << Progressive;
  }
}

TEST(JPEGKinds, HugeFramesWithLittleDataAllocateNothingLarge) {
  // A small valid picture whose frame header then claims a large one, its
  // scan cut a few bytes in.
  struct Case {
    std::uint16_t W, H;
    bool Progressive;
    const char* Reason;
  } Cases[] = {
      {15909, 12544, false, "picture too large for its file"},
      {15909, 12544, true, "picture too large for its file"},
      {4000, 4000, false, "cut off"},
      {4000, 4000, true, "progressive picture too large for its file"},
      {1500, 1500, true, "cut off"},
  };
  for (const Case& C : Cases) {
    TBytes File = sample::EncodeJPEG(Noise(16, 16), sample::TJPEGOptions{.Grey = true, .Progressive = C.Progressive});
    const std::size_t Sof = Marker(File, C.Progressive ? 0xC2 : 0xC0), Sos = Marker(File, 0xDA);
    ASSERT_NE(Sof, 0u);
    ASSERT_NE(Sos, 0u);
    File[Sof + 5] = std::uint8_t(C.H >> 8), File[Sof + 6] = std::uint8_t(C.H);
    File[Sof + 7] = std::uint8_t(C.W >> 8), File[Sof + 8] = std::uint8_t(C.W);
    File.resize(Sos + 2 + (File[Sos + 2] << 8 | File[Sos + 3]) + 6);
    TPicture P;
    TAllocationWatch Watch;
    EXPECT_FALSE(ReadJPEG(P, File)) << C.W << " x " << C.H;
    EXPECT_EQ(P.FailReason, C.Reason) << C.W << " x " << C.H << ", " << File.size() << " bytes";
    EXPECT_LT(Watch.Largest(), 1u << 20) << C.W << " x " << C.H;
  }
}

TEST(JPEGKinds, ScanCountLimit) {
  sample::TPicture Flat{16, 16, TBytes(16 * 16 * 3, 120)};
  TPicture P;
  const TBytes Many = sample::EncodeJPEG(Flat, sample::TJPEGOptions{.Grey = true, .Scans = 501});
  ASSERT_LT(Many.size(), 65536u);
  EXPECT_FALSE(ReadJPEG(P, Many));
  EXPECT_EQ(P.FailReason, "progressive JPEG with more than 500 scans");
  EXPECT_TRUE(P.Pixels.empty());
  EXPECT_TRUE(ReadJPEG(P, sample::EncodeJPEG(Flat, sample::TJPEGOptions{.Grey = true, .Scans = 500})))
      << "500 scans are allowed: " << P.FailReason;
  ASSERT_TRUE(ReadJPEG(P, sample::EncodeJPEG(Flat, sample::TJPEGOptions{.Scans = 10}))) << P.FailReason;
  for (const TRGBA& Px : PixelsOf(P)) ASSERT_NEAR(Px.r, 120, 3);

  // Fewer scans, but over a picture so large that a flat one costs its
  // small file almost nothing per scan: the work is bounded by the size.
  sample::TPicture Large{2048, 2048, TBytes(std::size_t(2048) * 2048 * 3, 120)};
  const TBytes Slow = sample::EncodeJPEG(Large, sample::TJPEGOptions{.Grey = true, .Scans = 400});
  ASSERT_LT(Slow.size(), 65536u);
  EXPECT_FALSE(ReadJPEG(P, Slow));
  EXPECT_EQ(P.FailReason, "progressive JPEG with too many scans for its size");
  EXPECT_TRUE(ReadJPEG(P, sample::EncodeJPEG(Large, sample::TJPEGOptions{.Grey = true, .Progressive = true})))
      << "the usual scans of the same picture: " << P.FailReason;
}

TEST(JPEGKinds, PaddingBuysTheScansNoWork) {
  // Many scans over a flat picture cost the file next to nothing; segments
  // that hold no scan data (comments, application data) pad the file to
  // just under 64 KiB.
  auto Padded = [](TBytes File, std::uint8_t Marker, std::size_t Size) {
    while (File.size() + 4 < Size) {
      const std::size_t Length = std::min<std::size_t>(Size - File.size() - 2, 65535);
      TBytes Segment = {0xFF, Marker, std::uint8_t(Length >> 8), std::uint8_t(Length)};
      Segment.resize(Length + 2, 'x');
      File.insert(File.begin() + 2, Segment.begin(), Segment.end());
    }
    return File;
  };
  const sample::TPicture Large{4096, 4096, TBytes(std::size_t(4096) * 4096 * 3, 120)};
  const sample::TPicture Medium{2048, 2048, TBytes(std::size_t(2048) * 2048 * 3, 120)};
  const TBytes Many = sample::EncodeJPEG(Large, sample::TJPEGOptions{.Grey = true, .Scans = 122});
  const TBytes Few = sample::EncodeJPEG(Medium, sample::TJPEGOptions{.Grey = true, .Scans = 10});
  struct Case {
    const char* What;
    TBytes File;
    bool Decodes;
  } Cases[] = {
      {"122 scans padded with a comment", Padded(Many, 0xFE, 65000), false},
      {"122 scans padded with application data", Padded(Many, 0xE1, 65000), false},
      {"122 scans", Many, false},
      {"10 scans padded with a comment", Padded(Few, 0xFE, 65000), true},
      {"10 scans", Few, true},
  };
  for (const Case& C : Cases) {
    ASSERT_LE(C.File.size(), 65000u) << C.What;
    TPicture P;
    EXPECT_EQ(static_cast<bool>(ReadJPEG(P, C.File)), C.Decodes) << C.What << ": " << P.FailReason;
    if (!C.Decodes) {
      EXPECT_EQ(P.FailReason, "progressive JPEG with too many scans for its size") << C.What;
    }
  }
}

// ---------------------------------------------------------------- all readers

TEST(ImageReaders, OutOfMemoryIsTheRunTimesError) {
  const sample::TPicture Picture = TestPicture(64, 64);  // 16 KiB of Pixels
  TBytes Alpha(64 * 64, 77);
  TPNGLayout Png{.Width = 64, .Height = 64, .ColourType = PNG_COLOR_TYPE_RGB};
  for (int Y = 0; Y < 64; ++Y) Png.Rows.emplace_back(Picture.RGB.begin() + Y * 192, Picture.RGB.begin() + (Y + 1) * 192);
  TBytes Bmp32 = MaskedBMP(40, 64, 64, 32, 0, {}, TBytes(64 * 64 * 4, 5));
  TBytes Bmp32Masked = MaskedBMP(40, 64, 64, 32, 3, {0xFF, 0xFF00, 0xFF0000}, TBytes(64 * 64 * 4, 5));
  TBytes Bmp16 = MaskedBMP(40, 64, 64, 16, 0, {}, TBytes(64 * 64 * 2, 5));
  using TRead = TImageReader;
  struct Case {
    const char* What;
    TRead Read;
    TBytes File;
  } Cases[] = {
      {"BMP 24", ReadBMP, sample::EncodeBMP(Picture)},
      {"BMP 32", ReadBMP, Bmp32},
      {"BMP 32 masked", ReadBMP, Bmp32Masked},
      {"BMP 16", ReadBMP, Bmp16},
      {"TGA 24", ReadTGA, sample::EncodeTGA(Picture)},
      {"TGA 32", ReadTGA, sample::EncodeTGA(Picture, &Alpha)},
      {"TGA run-length", ReadTGA, sample::EncodeTGA(Picture, &Alpha, {.RunLength = true})},
      {"TGA grey", ReadTGA, sample::EncodeTGA(Picture, nullptr, {.Grey = true})},
      {"JPEG", ReadJPEG, sample::EncodeJPEG(Picture)},
      {"JPEG progressive", ReadJPEG, sample::EncodeJPEG(Picture, {.Progressive = true})},
      {"PNG", ReadPNG, EncodePNG(Png)},
  };
  for (const Case& C : Cases) {
    TPicture P;
    ASSERT_TRUE(C.Read(P, C.File)) << C.What << " reads with memory";
    TReadResult Result;
    {
      TFailAllocation Fail(8000);
      EXPECT_EQ(MessageOf([&] { Result = C.Read(P, C.File); }), "(no error)") << C.What << ": nothing leaves a reader";
      EXPECT_TRUE(Fail.Fired()) << C.What;
    }
    EXPECT_TRUE(Result.IsBroken()) << C.What;
    EXPECT_EQ(Result.Reason, "Zu wenig Arbeitsspeicher") << C.What;
    EXPECT_TRUE(P.Pixels.empty()) << C.What;
  }
}

TEST(ImageReaders, FailReasons) {
  TTempDir Dir;
  TBytes Bmp = sample::EncodeBMP(TestPicture(2, 2));
  auto Patched = [](TBytes F, std::size_t At, std::uint32_t V, int Bytes) {
    for (int I = 0; I < Bytes; ++I) F[At + I] = static_cast<std::uint8_t>(V >> (8 * I));
    return F;
  };
  TBytes Jpeg = sample::EncodeJPEG(TestPicture(8, 8));
  struct Case {
    std::string Name;
    TBytes File;
    const char* Reason;
  } Cases[] = {
      {"a.bmp", Patched(Bmp, 0, 'X', 1), "not a BMP file"},
      {"b.bmp", Patched(Bmp, 30, 1, 4), "run-length BMP"},
      {"c.bmp", Patched(Bmp, 30, 2, 4), "run-length BMP"},
      {"d.bmp", Patched(Bmp, 28, 1, 2), "1-bit BMP"},
      {"e.bmp", Patched(Bmp, 14, 12, 4), "BMP with a 12-byte header"},
      {"f.bmp", Patched(Bmp, 18, 0, 4), "empty picture"},
      {"g.bmp", Patched(Bmp, 18, 20000, 4), "picture larger than 16384 pixels"},
      {"h.bmp", TBytes(Bmp.begin(), Bmp.end() - 3), "cut off"},
      {"i.bmp", Patched(Bmp, 30, 4, 4), "JPEG in a BMP"},
      {"j.tga", Cat(TGAHeader(10, 2, 2, 16), {0x83, 1, 2}), "16-bit TGA"},
      {"k.tga", Cat(TGAHeader(9, 2, 2, 8, 0, 1), {0x83, 1}), "run-length colour-mapped TGA"},
      {"l.tga", Cat(TGAHeader(2, 2, 2, 24), {1, 2, 3}), "cut off"},
      {"m.jpg", TBytes{'n', 'o', 'p', 'e'}, "not a JPEG file"},
      {"n.jpg", TBytes(Jpeg.begin(), Jpeg.begin() + std::ptrdiff_t(Jpeg.size() * 6 / 10)), "cut off"},
      {"o.jpg", TBytes{}, "empty file"},
      {"p.png", Jpeg, "not a PNG file"},
      {"q.jpeg", Jpeg, "unsupported extension"},
      {"r.gif", Jpeg, "unsupported extension"},
  };
  for (const Case& C : Cases) {
    TPicture P;
    EXPECT_FALSE(LoadImage(P, Dir.Write(C.Name, C.File))) << C.Name;
    EXPECT_EQ(P.FailReason, C.Reason) << C.Name;
    EXPECT_TRUE(P.Pixels.empty()) << C.Name;
  }
  TPicture P;
  EXPECT_FALSE(LoadImage(P, Dir.File("nowhere.tga")));
  EXPECT_EQ(P.FailReason, "missing");
  ASSERT_TRUE(LoadImage(P, Dir.Write("good.jpg", Jpeg)));
  EXPECT_EQ(P.FailReason, "") << "a success clears the reason";
  EXPECT_TRUE(LoadImage(P, Dir.Write("short.tga", TBytes(10, 0))).IsBroken());
  EXPECT_EQ(P.FailReason, "cut off") << "a file that ends inside its header";
}

TEST(ImageReaders, FileDepthIsTheFilesOwnWhateverPixelsHold) {
  const sample::TPicture Picture = TestPicture(8, 4);
  const TBytes Alpha(8 * 4, 99);
  using TRead = TImageReader;
  struct Case {
    const char* What;
    TRead Read;
    TBytes File;
    int FileBits;
    int BitsPerPixel;  // as the readers set it
  } Cases[] = {
      {"colour JPEG", ReadJPEG, sample::EncodeJPEG(Picture), 24, 32},
      {"grey JPEG", ReadJPEG, sample::EncodeJPEG(Picture, 90, true), 8, 32},
      {"progressive JPEG", ReadJPEG, sample::EncodeJPEG(Picture, sample::TJPEGOptions{.Progressive = true}),
       24, 32},
      {"CMYK JPEG", ReadJPEG, sample::EncodeCMYKJPEG(8, 4, TBytes(8 * 4 * 4, 200)), 32, 32},
      {"24-bit BMP", ReadBMP, sample::EncodeBMP(Picture), 24, 32},
      {"16-bit BMP", ReadBMP, MaskedBMP(40, 8, 4, 16, 0, {}, TBytes(8 * 4 * 2, 5)), 16, 32},
      {"32-bit BMP", ReadBMP, MaskedBMP(40, 8, 4, 32, 0, {}, TBytes(8 * 4 * 4, 5)), 32, 32},
      {"24-bit TGA", ReadTGA, sample::EncodeTGA(Picture), 24, 24},
      {"32-bit TGA", ReadTGA, sample::EncodeTGA(Picture, &Alpha), 32, 32},
      {"grey TGA", ReadTGA, sample::EncodeTGA(Picture, nullptr, sample::TTGAOptions{.Grey = true}), 8, 8},
  };
  for (const Case& C : Cases) {
    TPicture P;
    P.FileBitsPerPixel = 77;
    ASSERT_TRUE(C.Read(P, C.File)) << C.What << ": " << P.FailReason;
    EXPECT_EQ(P.FileBitsPerPixel, C.FileBits) << C.What;
    EXPECT_EQ(P.BitsPerPixel, C.BitsPerPixel) << C.What;
  }
  // A picture read after another says its own depth.
  TPicture P;
  ASSERT_TRUE(ReadTGA(P, sample::EncodeTGA(Picture, &Alpha)));
  ASSERT_TRUE(ReadJPEG(P, sample::EncodeJPEG(Picture, 90, true)));
  EXPECT_EQ(P.FileBitsPerPixel, 8);
}

// ---------------------------------------------------------------- the table of kinds

TEST(ImageKinds, EachExtensionChoosesItsOwnReader) {
  const sample::TPicture Picture = TestPicture(6, 3);
  TPNGLayout Png{.Width = 6, .Height = 3, .ColourType = PNG_COLOR_TYPE_RGB};
  for (int Y = 0; Y < 3; ++Y) Png.Rows.emplace_back(Picture.RGB.begin() + Y * 18, Picture.RGB.begin() + (Y + 1) * 18);
  struct Case {
    const char* Extension;
    const char* Name;
    bool UnreadableBreaks;
    TBytes File;
  } Cases[] = {
      {".jpg", "JPEG", false, sample::EncodeJPEG(Picture)},
      {".tga", "TGA", true, sample::EncodeTGA(Picture)},
      {".png", "PNG", false, EncodePNG(Png)},
      {".bmp", "BMP", true, sample::EncodeBMP(Picture)},
  };
  const auto Kinds = ImageKinds();
  ASSERT_EQ(Kinds.size(), std::size(Cases));
  for (std::size_t I = 0; I < Kinds.size(); ++I) {
    const Case& C = Cases[I];
    EXPECT_EQ(Kinds[I].Extension, C.Extension);
    EXPECT_EQ(Kinds[I].Name, C.Name);
    EXPECT_EQ(Kinds[I].UnreadableBreaks, C.UnreadableBreaks) << C.Name;
    // The kind's reader takes its own files and no other kind's.
    for (const Case& Other : Cases) {
      TPicture P;
      if (&Other == &C) {
        ASSERT_TRUE(Kinds[I].Read(P, Other.File)) << C.Name << ": " << P.FailReason;
        EXPECT_EQ(P.Width, 6) << C.Name;
        EXPECT_EQ(P.Height, 3) << C.Name;
      } else {
        EXPECT_FALSE(Kinds[I].Read(P, Other.File)) << C.Name << " read a " << Other.Name << " file";
      }
    }
  }

  struct Named {
    const char* Name;
    const char* Kind;  // empty: none
  } Names[] = {{"a.jpg", "JPEG"},    {"A.JPG", "JPEG"},  {"md3/head.TgA", "TGA"}, {"skin.Png", "PNG"},
               {"legs.BMP", "BMP"},  {"a.jpeg", ""},     {"a.gif", ""},         {"jpg", ""},
               {"a.jpg.bak", ""},    {"dir.jpg/file", ""}, {"c.tga:file", ""},  {"a.", ""}};
  for (const Named& N : Names) {
    const TImageKind* Kind = ImageKindOf(N.Name);
    EXPECT_EQ(Kind ? std::string(Kind->Name) : std::string(), N.Kind) << N.Name;
  }
}

TEST(ImageKinds, LookupOrderAndTheListOfExtensions) {
  const auto Order = ImageLookupOrder();
  EXPECT_EQ(std::vector<std::string_view>(Order.begin(), Order.end()),
            (std::vector<std::string_view>{".tga", ".jpg", ".png", ".bmp"}));
  EXPECT_EQ(ImageExtensionList(), ".jpg, .tga, .png or .bmp");
  // What a skin line must name: an extension anywhere, in any case.
  for (const char* Name : {"head.tga", "HEAD.TGA", "a.Jpg", "b.png", "c.BMP", "x.jpg.bak", "skin.tga.gif"})
    EXPECT_TRUE(NamesImageExtension(Name)) << Name;
  for (const char* Name : {"head.gif", "head.jpeg", "jpg", "tga_", "", "a.bm"})
    EXPECT_FALSE(NamesImageExtension(Name)) << Name;
}

TEST(ImageKinds, ReadImageChoosesByTheNameAndDropsThePictureFirst) {
  const sample::TPicture Picture = TestPicture(4, 2);
  const TBytes Tga = sample::EncodeTGA(Picture);
  TPicture P;
  ASSERT_TRUE(ReadImage(P, "models/players/x/skin.TGA", Tga)) << P.FailReason;
  EXPECT_EQ(P.Width, 4);
  EXPECT_EQ(P.FileBitsPerPixel, 24);
  EXPECT_FALSE(ReadImage(P, "skin.gif", Tga));
  EXPECT_EQ(P.FailReason, "unsupported extension");
  EXPECT_TRUE(P.Pixels.empty());
  EXPECT_EQ(P.FileBitsPerPixel, 0);
  EXPECT_FALSE(ReadImage(P, "skin.jpg", Tga)) << "the name's reader, not the bytes' kind";
  EXPECT_EQ(P.FailReason, "not a JPEG file");
  ASSERT_TRUE(ReadImage(P, "skin.tga", Tga));
  EXPECT_EQ(P.FailReason, "") << "a success clears the reason";
}
