// The PNG and JPEG readers: every kind of PNG, CMYK, progressive and arithmetic JPEG, and the bounds of their work.
#include "ImageFiles.h"
#include "ReadJPEG.h"
#include "ReadPNG.h"
#include "ImageReadersSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace imagetest;

// ---------------------------------------------------------------- PNG

namespace {

using sample::EncodePNG;
using sample::TPNGLayout;

}  // namespace

// Rows go in top row first and come back bottom row first, so the second row of a case opens its
// expected list. Sources without alpha must come back with alpha 255. The two-byte samples are
// mostly made of twin bytes, such as 0x80 0x80, so that dropping the low byte and scaling by 257
// both give 128.
TEST(PNGReader, EveryKindBecomesEightBitRGBABottomRowFirst) {
  // Packed samples fill a byte from its high bits. In the 1-bit case 0x80 holds the bits 1, 0 and
  // so white, black, while 0x40 is black, white. In the 4-bit palette case 0x21 means entry 2,
  // then entry 1. Its transparency list has one value, so entry 0 gets alpha 128 and the entries
  // past the list stay opaque.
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
    // The decoded picture has 32 bits per pixel whatever the file held; the file's own depth is
    // kept apart, 1 for one-bit grey and 64 for four channels of 16 bits.
    EXPECT_EQ(P.BitsPerPixel, 32) << C.What;
    EXPECT_EQ(P.FileBitsPerPixel, C.FileBits) << C.What;
    EXPECT_EQ(PixelsOf(P), C.Expected) << C.What;
  }
}

TEST(PNGReader, InterlacedEqualsPlain) {
  // Neither side is a multiple of 8, the step of PNG's interlacing grid, so the passes end on
  // incomplete cells. X * 20 and Y * 25 reach 200 at most and fit a byte, and X alone already
  // tells the pixels of a row apart, so a pixel put in the wrong place shows.
  TPNGLayout Layout{.Width = 11, .Height = 9};
  for (std::uint32_t Y = 0; Y < Layout.Height; ++Y) {
    TBytes Row;
    for (std::uint32_t X = 0; X < Layout.Width; ++X)
      Row.insert(Row.end(), {std::uint8_t(X * 20), std::uint8_t(Y * 25), std::uint8_t(X ^ Y), std::uint8_t(100 + X)});
    Layout.Rows.push_back(Row);
  }
  TPicture Plain, Interlaced;
  ASSERT_TRUE(ReadPNG(Plain, EncodePNG(Layout)));
  // Set only after the plain file is encoded: both files then come from the same rows and differ
  // in their interlacing alone.
  Layout.Interlaced = true;
  const TBytes File = EncodePNG(Layout);
  ASSERT_TRUE(ReadPNG(Interlaced, File)) << Interlaced.FailReason;
  EXPECT_EQ(PixelsOf(Interlaced), PixelsOf(Plain));
  // The first pixel is X = 0 of the last row, Y = 8: 0 * 20, 8 * 25 = 200, 0 ^ 8 = 8 and 100 + 0.
  // Comparing the two pictures with each other would not notice if both were upside down.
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
  // A row is 40 pixels of 3 bytes, so row Y takes the 120 bytes from Y * 120 on.
  for (int Y = 0; Y < 40; ++Y) Layout.Rows.emplace_back(Random.RGB.begin() + Y * 120, Random.RGB.begin() + (Y + 1) * 120);
  const TBytes File = EncodePNG(Layout);
  ASSERT_GT(File.size(), 4000u) << "noise does not compress";
  // With more than 4000 bytes in the file, even a tenth reaches past the 33 bytes of signature and
  // IHDR, and the last twentieth is longer than the 12-byte IEND. The three cuts therefore fall
  // after the size is known and before the file is complete. Rows decoded up to the cut must not
  // be handed out, so the pixels have to be empty.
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
    // After the 8-byte signature, the 4-byte chunk length and the 4-byte type, the width lies at
    // offset 16 and the height at 20, high byte first: 16384 is written 00 00 40 00.
    for (int I = 0; I < 4; ++I) F[16 + I] = std::uint8_t(W >> (24 - 8 * I)), F[20 + I] = std::uint8_t(H >> (24 - 8 * I));
    if (MendChecksum) {
      std::uint32_t Crc = 0xFFFFFFFFu;
      // A chunk's CRC covers its type and data but not its length: 4 + 13 bytes for IHDR, offsets
      // 12 to 28. The CRC itself follows at 29.
      for (std::size_t I = 12; I < 29; ++I) {
        Crc ^= F[I];
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied only when a one is shifted out.
        for (int K = 0; K < 8; ++K) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1)));
      }
      Crc ^= 0xFFFFFFFFu;
      for (int I = 0; I < 4; ++I) F[29 + I] = std::uint8_t(Crc >> (24 - 8 * I));
    }
    return F;
  };
  // The first case writes back the true size with a recomputed checksum and must still decode,
  // which proves Forge itself right before the refusals are believed. 16385 is one past the
  // allowed side. The last case leaves the old checksum standing over a changed width. An empty
  // Reason means that the read must succeed.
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
    // At four bytes a pixel, 16384 x 16384 would need 1 GiB, so a limit of 1 MiB shows that the
    // refusal came before the memory was asked for.
    EXPECT_LT(Watch.Largest(), 1u << 20);
  }
}

// ---------------------------------------------------------------- JPEG

namespace {


// Gives the offset of the first 0xFF followed by Code. Zero can stand for "not found" because a
// JPEG starts with its start-of-image marker, so another marker cannot lie at offset 0. The test I
// + 1 < size also holds for an empty file, where size - 1 would wrap round.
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
  // The eight rows are alike, so the check below does not depend on which row comes first.
  TBytes CMYK(32 * 8 * 4);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 32; ++X) std::memcpy(&CMYK[(std::size_t(Y) * 32 + X) * 4], Inks[X / 8].data(), 4);
  for (bool YCCK : {false, true}) {
    TPicture P;
    ASSERT_TRUE(ReadJPEG(P, sample::EncodeCMYKJPEG(32, 8, CMYK, YCCK, 100))) << P.FailReason;
    ASSERT_EQ(P.Width, 32);
    for (int Patch = 0; Patch < 4; ++Patch) {
      // Row 4, column 4 of the patch: a pixel in its middle, away from the neighbouring colours
      // that lossy coding may let bleed over the edge.
      const TRGBA Got = PixelsOf(P)[std::size_t(4 * 32) + Patch * 8 + 4];
      const auto& I = Inks[Patch];
      // Inverted inks are already amounts of light, so a channel is the ink times the black over
      // 255. The patch {255, 0, 128, 200} gives red 200, green 0 and blue 128 * 200 / 255, about
      // 100. The margin of 4 is for the rounding of a lossy format.
      EXPECT_NEAR(Got.r, I[0] * I[3] / 255.0, 4) << Patch << (YCCK ? " YCCK" : " CMYK");
      EXPECT_NEAR(Got.g, I[1] * I[3] / 255.0, 4) << Patch << (YCCK ? " YCCK" : " CMYK");
      EXPECT_NEAR(Got.b, I[2] * I[3] / 255.0, 4) << Patch << (YCCK ? " YCCK" : " CMYK");
      EXPECT_EQ(Got.a, 255);
    }
  }
}

TEST(JPEGKinds, ProgressiveDecodesAsBaseline) {
  // Progressive coding spreads the coefficients of a picture over several scans, so the same
  // picture at the same quality should decode nearly alike both ways. Noise fills the high
  // frequencies too, which makes a lost scan visible.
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
    // Six tenths of the file, in whole numbers. The cut leaves out the end-of-image marker, which
    // is the sign the reader has to go by here.
    const TBytes Cut(File.begin(), File.begin() + std::ptrdiff_t(File.size() * 6 / 10));
    EXPECT_FALSE(ReadJPEG(P, Cut)) << Progressive;
    EXPECT_EQ(P.FailReason, "cut off") << Progressive;
  }
}

TEST(JPEGKinds, HugeFramesWithLittleDataAllocateNothingLarge) {
  // A small valid picture whose frame header then claims a large one, its
  // scan cut a few bytes in.
  struct Case {
    // The two 4000 x 4000 cases differ in their reason because a progressive decoder must hold the
    // coefficients of the whole picture until the last scan, 16 million for one grey component,
    // while a baseline one can work row by row and simply runs out of data.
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
    // In the frame header the marker, a two-byte length and the precision come first, so the
    // height is at 5 and the width at 7, high byte first: 15909 becomes 0x3E, 0x25.
    File[Sof + 5] = std::uint8_t(C.H >> 8), File[Sof + 6] = std::uint8_t(C.H);
    File[Sof + 7] = std::uint8_t(C.W >> 8), File[Sof + 8] = std::uint8_t(C.W);
    // The scan header's length counts its own two bytes but not the marker. For one grey component
    // it is 8, so the file ends at Sos + 2 + 8 + 6, six bytes into the coded data.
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
  // The limit is tested from both sides: 501 scans fail above, and exactly 500 must pass.
  EXPECT_TRUE(ReadJPEG(P, sample::EncodeJPEG(Flat, sample::TJPEGOptions{.Grey = true, .Scans = 500})))
      << "500 scans are allowed: " << P.FailReason;
  ASSERT_TRUE(ReadJPEG(P, sample::EncodeJPEG(Flat, sample::TJPEGOptions{.Scans = 10}))) << P.FailReason;
  for (const TRGBA& Px : PixelsOf(P)) ASSERT_NEAR(Px.r, 120, 3);

  // Fewer scans, but over a picture so large that a flat one costs its
  // small file almost nothing per scan: the work is bounded by the size.
  sample::TPicture Large{2048, 2048, TBytes(std::size_t(2048) * 2048 * 3, 120)};
  // 400 scans stay under the limit of 500, so the count alone does not refuse this file. The
  // picture has 256 x 256 = 65536 blocks, and 400 passes over them make some 26 million block
  // visits.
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
      // The length field counts itself but not the marker, so a segment adds Length + 2 bytes and
      // the file lands on Size exactly. A file of 5000 bytes padded to 65000 gets Length 59998.
      // The field has 16 bits, hence the cap and the loop. The loop's condition keeps Length at 3
      // or more, so the subtraction cannot wrap.
      const std::size_t Length = std::min<std::size_t>(Size - File.size() - 2, 65535);
      TBytes Segment = {0xFF, Marker, std::uint8_t(Length >> 8), std::uint8_t(Length)};
      Segment.resize(Length + 2, 'x');
      // Offset 2 is just behind the start-of-image marker, where a further segment is allowed and
      // no scan is split.
      File.insert(File.begin() + 2, Segment.begin(), Segment.end());
    }
    return File;
  };
  const sample::TPicture Large{4096, 4096, TBytes(std::size_t(4096) * 4096 * 3, 120)};
  const sample::TPicture Medium{2048, 2048, TBytes(std::size_t(2048) * 2048 * 3, 120)};
  // 4096 x 4096 is 262144 blocks, so 122 scans visit about 32 million of them; ten scans of the
  // medium picture visit 655360. Each file is tried with and without padding, and the answer must
  // stay the same.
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

