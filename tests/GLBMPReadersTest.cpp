// The BMP, TGA and JPEG readers' basics on pictures in memory (no GL).
#include "GLBMPTestSupport.h"
#include "ImageFiles.h"
#include "ReadBMP.h"
#include "ReadJPEG.h"
#include "ReadTGA.h"
#include "SampleWriters.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace glbmptest;

namespace {

// Copies the picture's raw bytes into four-byte pixels so that tests can compare whole colours. It
// relies on Pixels holding r, g, b, a in that order for each pixel, whatever depth the file had,
// so its size must be a multiple of 4. A picture without pixels gives an empty vector, which is
// why tests that index the result first assert that the read succeeded.
std::vector<TRGBA> PixelsOf(const TPicture& Picture) {
  std::vector<TRGBA> Out(Picture.Pixels.size() / 4);
  std::memcpy(Out.data(), Picture.Pixels.data(), Picture.Pixels.size());
  return Out;
}

}  // namespace

// ---------------------------------------------------------------- helpers

TEST(BMPHelpers, ExpandBitsRepeatsTheBits) {
  // With a bit count of 0 there is nothing to repeat, and the value comes back as it is.
  EXPECT_EQ(ExpandBits(0, 0), 0);
  EXPECT_EQ(ExpandBits(77, 0), 77);
  // For each narrow width the ends of the range must stay the ends: all bits clear gives 0, all
  // bits set gives full 255 and not, say, 248 for five bits.
  for (int N = 1; N <= 7; ++N) {
    EXPECT_EQ(ExpandBits(0, N), 0) << N;
    EXPECT_EQ(ExpandBits((1u << N) - 1, N), 255) << N;
  }
  // The pattern is moved to the top of the byte and repeated below: 00001 gives 00001000, which is
  // 8, 000001 gives 00000100, which is 4, and 10 gives 10101010, which is 0xAA.
  EXPECT_EQ(ExpandBits(1, 5), 8);
  EXPECT_EQ(ExpandBits(1, 6), 4);
  EXPECT_EQ(ExpandBits(2, 2), 0xAA);
  EXPECT_EQ(ExpandBits(0x1F3, 8), 0xF3) << "8 or more bits: the low 8 bits unchanged";
  // 5 is wider than the one bit asked for; the expected 255 is what its lowest bit alone gives
  // when repeated.
  EXPECT_EQ(ExpandBits(5, 1), 255);
}

TEST(BMPHelpers, MasksAndStride) {
  // The shift is the position of the lowest set bit, so a channel cut out by its mask can be moved
  // down to bit 0.
  EXPECT_EQ(MaskShift(0xF800), 11);
  EXPECT_EQ(MaskShift(0x07E0), 5);
  EXPECT_EQ(MaskShift(1), 0);
  EXPECT_EQ(MaskShift(0x80000000u), 31);
  EXPECT_EQ(MaskBitCount(0xF800), 5);
  EXPECT_EQ(MaskBitCount(0x07E0), 6);
  // Set bits are counted, not the span from the lowest to the highest: 0x0101 spans nine bits but
  // counts 2.
  EXPECT_EQ(MaskBitCount(0x0101), 2);
  EXPECT_EQ(MaskBitCount(0), 0);
  // The stride is the row's bits rounded up to whole groups of four bytes: 2 pixels of 24 bits are
  // 6 bytes, so 8; 9 pixels of 4 bits are 36 bits, so 8 as well.
  EXPECT_EQ(RowStride(2, 24), 8);
  EXPECT_EQ(RowStride(5, 24), 16);
  EXPECT_EQ(RowStride(3, 4), 4);
  EXPECT_EQ(RowStride(9, 4), 8);
  EXPECT_EQ(RowStride(3, 16), 8);
}

// ---------------------------------------------------------------- BMP pixels

TEST(BMPReader, TwentyFourBitRowsArePaddedToFourBytes) {
  // 2 x 2: rows of 6 bytes plus 2 of padding, blue-green-red in the file.
  TPicture P;
  // The 0xEE bytes mark the padding: if a row were taken to start right after the one before it,
  // 238 would turn up as a colour.
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 2, .Height = 2, .Bits = 24,
                                  .Pixels = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE}})));
  EXPECT_EQ(P.Width, 2);
  EXPECT_EQ(P.Height, 2);
  EXPECT_EQ(P.BitsPerPixel, 32);
  EXPECT_EQ(PixelsOf(P), (std::vector<TRGBA>{{3, 2, 1, 255}, {6, 5, 4, 255}, {9, 8, 7, 255}, {12, 11, 10, 255}}));

  // 5 x 3: each row of 15 bytes has its own 16-byte row.
  TBytes Rows;
  for (int Y = 0; Y < 3; ++Y) {
    // Each pixel carries its own position, so a wrong stride or swapped axes shows at once: X 4, Y
    // 2 is stored as 2, 4, 24 and must be read as red 24, green 4, blue 2.
    for (int X = 0; X < 5; ++X) Rows.insert(Rows.end(), {std::uint8_t(Y), std::uint8_t(X), std::uint8_t(10 * Y + X)});
    Rows.push_back(0xEE);
  }
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 5, .Height = 3, .Pixels = Rows})));
  // 5 x 3 pixels of 4 bytes. P still held the 2 x 2 picture, so the size also shows that a read
  // replaces the old pixels instead of adding to them.
  ASSERT_EQ(P.Pixels.size(), 60u);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X)
      EXPECT_EQ(PixelsOf(P)[Y * 5 + X], (TRGBA{std::uint8_t(10 * Y + X), std::uint8_t(X), std::uint8_t(Y), 255}));
}

TEST(BMPReader, FourBitNibblesHighFirst) {
  // 3 x 2: stride 4; each row uses the high and low half of its first byte
  // and the high half of its second.
  std::vector<std::array<std::uint8_t, 4>> Table(16);
  // Blue is the index itself, and green and red are derived from it, so the index used can be read
  // back from the colour. The largest values, 240 and 215, still fit a byte.
  for (int I = 0; I < 16; ++I) Table[I] = {std::uint8_t(I), std::uint8_t(16 * I), std::uint8_t(200 + I), 0};
  TPicture P;
  // 0x12 holds indices 1 and 2, 0x3F holds 3 and an unused half. That half is F so that reading a
  // fourth pixel in the row would bring index 15 into the result.
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 3, .Height = 2, .Bits = 4, .Table = Table,
                                  .Pixels = {0x12, 0x3F, 0xEE, 0xEE, 0x45, 0x6F, 0xEE, 0xEE}})));
  std::vector<int> Indices;
  for (const TRGBA& Px : PixelsOf(P)) {
    EXPECT_EQ(Px.r, 200 + Px.b);
    EXPECT_EQ(Px.g, 16 * Px.b);
    EXPECT_EQ(Px.a, 255);
    Indices.push_back(Px.b);
  }
  EXPECT_EQ(Indices, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(BMPReader, SixteenBitWords) {
  struct Case {
    std::uint32_t Compression;
    std::vector<std::uint32_t> Masks;
    // 0x0841 under the 5-6-5 masks is red 1, green 2, blue 1; green has six bits, so its 2 expands
    // to 8 just as a five-bit 1 does. Without masks the word is read as 5-5-5, where 0x0421 is 1
    // in each channel and again gives 8, 8, 8.
    std::uint16_t Word;
    TRGBA Expected;
  } Cases[] = {
      {3, {0xF800, 0x07E0, 0x001F}, 0xFFFF, {255, 255, 255, 255}},
      {3, {0xF800, 0x07E0, 0x001F}, 0x07E0, {0, 255, 0, 255}},
      {3, {0xF800, 0x07E0, 0x001F}, 0x0841, {8, 8, 8, 255}},
      {0, {}, 0x7C00, {255, 0, 0, 255}},
      {0, {}, 0x0421, {8, 8, 8, 255}},
      {3, {0, 0x07E0, 0x001F}, 0xFFFF, {0, 255, 255, 255}},           // a zero mask gives 0
      {3, {0x7C00, 0x001F, 0x03E0}, 0x03E0, {0, 0, 255, 255}},        // blue shifted by its own mask too
  };
  for (const Case& C : Cases) {
    TPicture P;
    // The word is stored low byte first, and two zero bytes fill the row to four.
    ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 1, .Height = 1, .Bits = 16, .Compression = C.Compression,
                                    .Masks = C.Masks, .Pixels = {std::uint8_t(C.Word), std::uint8_t(C.Word >> 8), 0, 0}})));
    EXPECT_EQ(PixelsOf(P)[0], C.Expected) << std::hex << C.Word;
  }
}

TEST(BMPReader, MasksOfLongHeadersAndTheirColourTables) {
  // 108-byte header: the masks are its bytes 40 to 51.
  TPicture P;
  // The pixel bytes E0 07 are the word 0x07E0, which is the whole green mask, so the result is
  // pure green if the masks were found.
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.HeaderSize = 108, .Width = 1, .Height = 1, .Bits = 16, .Compression = 3,
                                  .Masks = {0xF800, 0x07E0, 0x001F}, .Pixels = {0xE0, 0x07, 0, 0}})));
  EXPECT_EQ(PixelsOf(P)[0], (TRGBA{0, 255, 0, 255}));

  // 124-byte header, 8 bits: the colour table starts at file offset 138.
  TBytes File = MakeBMP({.HeaderSize = 124, .Width = 1, .Height = 1, .Bits = 8, .ColoursUsed = 2,
                         .Table = {{1, 2, 3, 0}, {40, 50, 60, 0}}, .Pixels = {1, 0, 0, 0}});
  // Checks the test file itself before the reader is judged by it: 14 bytes of file header and 124
  // of info header make 138, and the second entry starts 4 bytes later.
  ASSERT_EQ(File[138 + 4], 40);
  ASSERT_TRUE(ReadBMP(P, File));
  EXPECT_EQ(PixelsOf(P)[0], (TRGBA{60, 50, 40, 255}));
}

TEST(BMPReader, ColoursUsedAndUnreadEntries) {
  // Colours used 2: two entries read; index 5 takes entry 5 as it stood.
  TPicture P;
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 2, .Height = 1, .Bits = 8, .ColoursUsed = 2,
                                  .Table = {{10, 20, 30, 0}, {40, 50, 60, 0}}, .Pixels = {1, 5, 0, 0}})));
  // An index beyond the entries given is no reason to refuse the file; it comes out black and
  // opaque.
  EXPECT_EQ(PixelsOf(P), (std::vector<TRGBA>{{60, 50, 40, 255}, {0, 0, 0, 255}}));

  // Colours used 0: the full 256 entries must be there.
  std::vector<std::array<std::uint8_t, 4>> Table(256, {9, 9, 9, 0});
  // The last entry alone differs from the rest, so the colour is right only if the table was read
  // to its end.
  Table[255] = {1, 2, 3, 0};
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 1, .Height = 1, .Bits = 8, .Table = Table, .Pixels = {255, 0, 0, 0}})));
  EXPECT_EQ(PixelsOf(P)[0], (TRGBA{3, 2, 1, 255}));
  Table.resize(100);
  TBytes Short = MakeBMP({.Width = 1, .Height = 1, .Bits = 8, .Table = Table});
  EXPECT_FALSE(ReadBMP(P, Short)) << "a colour table shorter than 256 entries";
  // P still held the picture of the successful read above, so this also shows that a failed read
  // leaves no old pixels behind.
  EXPECT_TRUE(P.Pixels.empty());

  // More than 256 entries declared: the first 256 are taken.
  Table.assign(300, {7, 7, 7, 0});
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 1, .Height = 1, .Bits = 8, .ColoursUsed = 300, .Table = Table,
                                  .Pixels = {4, 0, 0, 0}})));
  EXPECT_EQ(PixelsOf(P)[0], (TRGBA{7, 7, 7, 255}));

  // Every read starts from a black table: entries this file does not give
  // are not those of the picture read before.
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 2, .Height = 1, .Bits = 8, .ColoursUsed = 2,
                                  .Table = {{10, 20, 30, 0}, {40, 50, 60, 0}}, .Pixels = {1, 5, 0, 0}})));
  // The read just before filled the table with 7s; had it been kept, index 5 would give 7, 7, 7
  // here.
  EXPECT_EQ(PixelsOf(P), (std::vector<TRGBA>{{60, 50, 40, 255}, {0, 0, 0, 255}}));
}

TEST(BMPReader, ANegativeHeightIsStoredTopRowFirst) {
  const TBytes Rows = {0, 0, 255, 0, 255, 0, 0, 0};  // first row red, second blue
  // The same bytes are read with both signs of the height. The result is bottom row first either
  // way, so the stored order has to be turned round for the negative height.
  TPicture Up, Down;
  ASSERT_TRUE(ReadBMP(Up, MakeBMP({.Width = 1, .Height = 2, .Pixels = Rows})));
  ASSERT_TRUE(ReadBMP(Down, MakeBMP({.Width = 1, .Height = -2, .Pixels = Rows})));
  EXPECT_EQ(Down.Height, 2);
  EXPECT_EQ(PixelsOf(Up)[0], (TRGBA{255, 0, 0, 255})) << "bottom-up: the first stored row is the bottom";
  EXPECT_EQ(PixelsOf(Down)[0], (TRGBA{0, 0, 255, 255})) << "top-down: the last stored row is the bottom";
}

TEST(BMPReader, ThirtyTwoBitAlphaBecomes255) {
  // Uncompressed, and with bit fields (the masks of the usual order after
  // the 40-byte header): the fourth byte is no alpha.
  struct Case {
    std::uint32_t Compression;
    std::vector<std::uint32_t> Masks;
  } Cases[] = {{0, {}}, {3, {0x00FF0000, 0x0000FF00, 0x000000FF}}};
  for (const Case& C : Cases) {
    TPicture P;
    // The fourth bytes differ, 77 and 0, so neither a copied alpha nor a transparent pixel could
    // pass for 255.
    ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 2, .Height = 1, .Bits = 32, .Compression = C.Compression,
                                    .Masks = C.Masks, .Pixels = {1, 2, 3, 77, 4, 5, 6, 0}})));
    EXPECT_EQ(PixelsOf(P), (std::vector<TRGBA>{{3, 2, 1, 255}, {6, 5, 4, 255}})) << C.Compression;
    EXPECT_EQ(P.BitsPerPixel, 32);
  }
}

TEST(BMPReader, ImageSizeField) {
  // Larger than the file: false. Smaller than the rows: the rows are read.
  TPicture P;
  const TBytes Rows = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_FALSE(ReadBMP(P, MakeBMP({.Width = 1, .Height = 2, .SizeField = 1000, .Pixels = Rows})));
  EXPECT_TRUE(P.Pixels.empty());
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 1, .Height = 2, .SizeField = 3, .Pixels = Rows})));
  EXPECT_EQ(PixelsOf(P)[1], (TRGBA{6, 5, 4, 255}));
  // ImageSize repeats the header's field even where that is smaller than the rows. Without a given
  // field it is 8 below: a stride of 4 times 2 rows.
  EXPECT_EQ(P.ImageSize, 3);
  ASSERT_TRUE(ReadBMP(P, MakeBMP({.Width = 1, .Height = 2, .Pixels = Rows})));
  EXPECT_EQ(P.ImageSize, 8);
  // The five bytes satisfy the declared size of 3 but not the 8 bytes that two rows take, so the
  // field alone must not decide whether the data suffices.
  EXPECT_FALSE(ReadBMP(P, MakeBMP({.Width = 1, .Height = 2, .SizeField = 3, .Pixels = {1, 2, 3, 0, 4}})))
      << "the rows the conversion walks must be in the file";
}

TEST(BMPReader, Rejections) {
  struct Case {
    const char* What;
    TBytes File;
  } Cases[] = {
      {"header size 12", MakeBMP({.HeaderSize = 12, .Pixels = {1, 2, 3, 0}})},
      {"compression 1", MakeBMP({.Bits = 8, .Compression = 1, .Table = std::vector<std::array<std::uint8_t, 4>>(256)})},
      {"compression 2", MakeBMP({.Bits = 4, .Compression = 2, .Table = std::vector<std::array<std::uint8_t, 4>>(16)})},
      {"bit count 1", MakeBMP({.Bits = 1, .Table = {{0, 0, 0, 0}, {255, 255, 255, 0}}, .Pixels = {0x80, 0, 0, 0}})},
      {"bit count 2", MakeBMP({.Bits = 2, .Table = std::vector<std::array<std::uint8_t, 4>>(4), .Pixels = {0, 0, 0, 0}})},
      {"width 0", MakeBMP({.Width = 0, .Height = 1})},
      {"height 0", MakeBMP({.Width = 1, .Height = 0})},
      {"negative width", MakeBMP({.Width = -1, .Height = 1, .Pixels = {1, 2, 3, 0}})},
      {"cut pixel block", MakeBMP({.Width = 2, .Height = 2, .Pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7}})},
      {"no BM", [] {
         // A 24-bit file with nothing changed but its first letter, so that the signature is what
         // the reader has to object to.
         TBytes F = MakeBMP({.Pixels = {1, 2, 3, 0}});
         F[0] = 'X';
         return F;
       }()},
  };
  for (const Case& C : Cases) {
    TPicture P;
    EXPECT_FALSE(ReadBMP(P, C.File)) << C.What;
    // Callers can rely on an empty Pixels after a refusal, whatever stage the reader had reached.
    EXPECT_TRUE(P.Pixels.empty()) << C.What;
  }
}

TEST(BMPReader, AFileEndingInsideAHeaderIsBroken) {
  TBytes Twenty = MakeBMP({});
  // 20 bytes end 6 bytes into the info header, behind the 14 of the file header.
  Twenty.resize(20);
  TBytes CutMasks = MakeBMP({.Bits = 16, .Compression = 3});
  // The masks follow the two headers at offset 54 and take 12 bytes, so a cut at 60 falls inside
  // the second mask.
  CutMasks.resize(60);
  TTempDir Dir;
  for (const TBytes& File : {Twenty, CutMasks, TBytes{'B', 'M', 0}}) {
    TPicture P;
    const TReadResult Result = LoadImage(P, Dir.Write("short.bmp", File));
    // A broken result is told apart from a plain refusal and carries a reason; all three cuts must
    // give the same one, wherever in the headers they fall.
    EXPECT_TRUE(Result.IsBroken()) << File.size() << " bytes";
    EXPECT_EQ(Result.Reason, "Versuch hinter dem Dateiende zu lesen");
  }
}

TEST(BMPReader, HostileDimensionsAllocateNothingLarge) {
  struct Case {
    // The sizes press on different limits: a side of 16385; sides of 16000 whose product at 24
    // bits is 768,000,000 bytes; INT32_MIN, whose negation does not fit 32 bits; and 65536 x
    // 65536, whose product wraps to 0 in 32 bits.
    std::int32_t Width, Height;
    std::uint16_t Bits;
  } Cases[] = {{16385, 1, 24}, {1, 16385, 24}, {16000, 16000, 24}, {16000, 16000, 32}, {INT32_MAX, 2, 8},
               {2, INT32_MIN, 8}, {65536, 65536, 32}};
  for (const Case& C : Cases) {
    TPicture P;
    // The file is built while the watch is running, so its own small blocks count too; the bound
    // of 1 MiB leaves room for them. Each file carries just 64 pixel bytes, so its header alone
    // claims the size.
    TAllocationWatch Watch;
    EXPECT_FALSE(ReadBMP(P, MakeBMP({.Width = C.Width, .Height = C.Height, .Bits = C.Bits,
                                     .Table = std::vector<std::array<std::uint8_t, 4>>(C.Bits < 16 ? 256 : 0),
                                     .Pixels = TBytes(64, 1)})))
        << C.Width << " x " << C.Height;
    EXPECT_LT(Watch.Largest(), 1u << 20) << C.Width << " x " << C.Height;
  }
}

// ---------------------------------------------------------------- TGA

TEST(TGAReader, TrueColourPixels) {
  TPicture P;
  // The arguments are image type, colour-map type, width, height, depth and pixel bytes, with the
  // image-ID length as an optional last one.
  ASSERT_TRUE(ReadTGA(P, MakeTGA(2, 0, 2, 1, 24, {10, 20, 30, 40, 50, 60})));
  EXPECT_EQ(PixelsOf(P), (std::vector<TRGBA>{{30, 20, 10, 255}, {60, 50, 40, 255}}));
  // Unlike the BMP reader, this one reports the depth of the file, although Pixels has four bytes
  // a pixel here too. ImageSize likewise counts the file's bytes: 2 pixels of 3.
  EXPECT_EQ(P.BitsPerPixel, 24);
  EXPECT_EQ(P.ImageSize, 6);

  ASSERT_TRUE(ReadTGA(P, MakeTGA(2, 0, 1, 1, 32, {1, 2, 3, 128})));
  EXPECT_EQ(PixelsOf(P)[0], (TRGBA{3, 2, 1, 128})) << "the file's alpha stays";
  EXPECT_EQ(P.BitsPerPixel, 32);

  // Image-ID length 5: the pixels start at offset 23.
  ASSERT_TRUE(ReadTGA(P, MakeTGA(2, 0, 1, 1, 24, {7, 8, 9}, 5)));
  EXPECT_EQ(PixelsOf(P)[0], (TRGBA{9, 8, 7, 255}));

  // A top-left origin: the first stored row is the top one.
  TBytes TopLeft = MakeTGA(2, 0, 1, 2, 24, {0, 0, 255, 0, 255, 0});
  // Byte 17 is the image descriptor, and its bit 0x20 puts the origin at the top. Pixels stays
  // bottom row first, so the green pixel, stored second, comes out first.
  TopLeft[17] = 0x20;
  ASSERT_TRUE(ReadTGA(P, TopLeft));
  EXPECT_EQ(PixelsOf(P)[0], (TRGBA{0, 255, 0, 255}));
}

TEST(TGAReader, Rejections) {
  struct Case {
    const char* What;
    TBytes File;
  } Cases[] = {
      {"run-length colour-mapped type 9", MakeTGA(9, 1, 1, 1, 8, {0, 1})},
      {"colour-map type 1", MakeTGA(2, 1, 1, 1, 24, {1, 2, 3})},
      {"depth 16", MakeTGA(2, 0, 1, 1, 16, {1, 2})},
      {"width 0", MakeTGA(2, 0, 0, 1, 24, {})},
      {"height 0", MakeTGA(2, 0, 1, 0, 24, {})},
      {"cut pixel block", MakeTGA(2, 0, 2, 2, 24, {1, 2, 3, 4, 5, 6, 7})},
      {"above the side limit", MakeTGA(2, 0, 20000, 1, 24, TBytes(60000, 1))},
  };
  for (const Case& C : Cases) {
    TPicture P;
    // The files already exist when the watch starts, so the bound can be tighter than in the BMP
    // test. The 20000-wide picture has all its 60000 bytes, so missing data cannot be the reason
    // to refuse it.
    TAllocationWatch Watch;
    EXPECT_FALSE(ReadTGA(P, C.File)) << C.What;
    EXPECT_TRUE(P.Pixels.empty()) << C.What;
    EXPECT_LT(Watch.Largest(), 1u << 16) << C.What;
  }
  TPicture P;
  TAllocationWatch Watch;
  // The largest size the 16-bit fields can hold: about 17 GB as four-byte pixels, claimed by a
  // file with 16 bytes of them.
  EXPECT_FALSE(ReadTGA(P, MakeTGA(2, 0, 65535, 65535, 32, TBytes(16, 1)))) << "forged size";
  EXPECT_LT(Watch.Largest(), 1u << 16);
}

TEST(TGAReader, ATenByteFileIsBroken) {
  TTempDir Dir;
  TPicture P;
  // Ten bytes end inside the 18-byte TGA header, which is the same failure as a cut BMP header and
  // has the same reason.
  const TReadResult Result = LoadImage(P, Dir.Write("short.tga", TBytes(10, 0)));
  EXPECT_TRUE(Result.IsBroken());
  EXPECT_EQ(Result.Reason, "Versuch hinter dem Dateiende zu lesen");
}

// ---------------------------------------------------------------- JPEG

TEST(JPEGReader, FullSizeRGBWithAlpha255BottomRowFirst) {
  // The sample picture is the encoder's input: three bytes a pixel, with row 0 at the top, the
  // opposite of the row order the reader delivers.
  sample::TPicture Picture{3, 2, TBytes(18)};
  for (int X = 0; X < 3; ++X) {
    std::uint8_t* Top = Picture.At(X, 0);
    Top[0] = Top[1] = Top[2] = 250;  // top row white
    std::uint8_t* Bottom = Picture.At(X, 1);
    Bottom[0] = Bottom[1] = Bottom[2] = 10;  // bottom row black
  }
  TTempDir Dir;
  // The extension is in capitals on purpose: loading by name must accept it in either case.
  std::string Name = Dir.Write("tiny.JPG", sample::EncodeJPEG(Picture, 100));
  TPicture P;
  ASSERT_TRUE(LoadImage(P, Name));
  EXPECT_EQ(P.Width, 3);
  EXPECT_EQ(P.Height, 2);
  EXPECT_EQ(P.BitsPerPixel, 32);
  ASSERT_EQ(P.Pixels.size(), 24u);
  // Offsets 3, 7 and so on up to 23 are the alpha bytes, which JPEG does not store and the reader
  // has to fill in.
  for (std::size_t I = 3; I < 24; I += 4) EXPECT_EQ(P.Pixels[I], 255);
  std::vector<TRGBA> Px = PixelsOf(P);
  for (int X = 0; X < 3; ++X) {
    // JPEG is lossy and both rows share one 8 x 8 block, so the bounds are wide: they tell 10 from
    // 250 without asking for exact values.
    EXPECT_LT(Px[X].r, 60) << "first row of Pixels is the picture's bottom row";
    EXPECT_GT(Px[3 + X].r, 200) << "the top row is the second";
  }
}

TEST(JPEGReader, GreyPicturesBecomeGreyRGB) {
  sample::TPicture Picture{2, 1, TBytes(6, 100)};
  // The last argument asks the encoder for a grey file, so the reader has to spread one channel
  // over three.
  const TBytes File = sample::EncodeJPEG(Picture, 100, true);
  TPicture P;
  ASSERT_TRUE(ReadJPEG(P, File));
  for (const TRGBA& Px : PixelsOf(P)) {
    EXPECT_NEAR(Px.r, 100, 2);
    // The value may be off by the encoder's loss, but the three channels come from one and must
    // agree exactly.
    EXPECT_EQ(Px.r, Px.g);
    EXPECT_EQ(Px.g, Px.b);
    EXPECT_EQ(Px.a, 255);
  }
}

TEST(JPEGReader, FailuresWhileReadingGiveFalseSilently) {
  TTempDir Dir;
  TPicture P;
  // libjpeg's standard error handling prints to stderr. The capture has to begin before the first
  // load and end after the last, or a message could slip past the check.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadImage(P, Dir.File("missing.jpg")));
  EXPECT_FALSE(LoadImage(P, Dir.Write("text.jpg", std::string("this is no picture\n"))));
  EXPECT_FALSE(LoadImage(P, Dir.Write("empty.jpg", std::string())));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(P.Pixels.empty());
}

TEST(JPEGReader, ACutOffPictureGivesFalse) {
  sample::TPicture Picture{64, 64, TBytes(64 * 64 * 3)};
  std::uint32_t Noise = 12345;
  // Noise hardly compresses, so the scan data makes up most of the file and the cut at two thirds
  // falls inside it, not in the headers. The fixed start value gives the same picture on every
  // run.
  for (std::uint8_t& B : Picture.RGB) B = static_cast<std::uint8_t>((Noise = Noise * 1103515245u + 12345u) >> 24);
  TBytes File = sample::EncodeJPEG(Picture);
  File.resize(File.size() * 2 / 3);
  TPicture P;
  EXPECT_FALSE(ReadJPEG(P, File));
  EXPECT_TRUE(P.Pixels.empty());
  // To libjpeg's stock data sources an early end is just a warning, and decoding goes on with
  // filler. The reason shows that the reader noticed the cut instead of handing out a half-grey
  // picture.
  EXPECT_EQ(P.FailReason, "cut off");
}

TEST(JPEGReader, AnErrorInThePictureDataRaisesLibjpegsMessage) {
  sample::TPicture Picture{16, 16, TBytes(16 * 16 * 3, 90)};
  TBytes File = sample::EncodeJPEG(Picture);
  // The header reads; the scan then names Huffman tables that the file
  // never defines, which libjpeg finds only when decoding starts.
  std::size_t Sos = 0;
  for (std::size_t I = 0; I + 1 < File.size(); ++I)
    if (File[I] == 0xFF && File[I + 1] == 0xDA) {
      Sos = I;
      break;
    }
  // A JPEG starts with its FF D8 marker, so 0 cannot be the scan's position and can stand for not
  // found.
  ASSERT_NE(Sos, 0u);
  // Behind the marker come two length bytes, the component count and the first component's id;
  // offset 6 then holds its table numbers, DC in the high half and AC in the low.
  File[Sos + 6] = 0x33;  // Huffman tables 3, never defined
  TPicture P;
  const TReadResult Result = ReadJPEG(P, File);
  EXPECT_TRUE(Result.IsBroken()) << "the loading fails";
  EXPECT_FALSE(Result.Reason.empty()) << "libjpeg's message";
  EXPECT_TRUE(P.Pixels.empty());
}

TEST(JPEGReader, PicturesAboveTheSideLimitAreRefused) {
  sample::TPicture Picture{8, 8, TBytes(8 * 8 * 3, 50)};
  TBytes File = sample::EncodeJPEG(Picture);
  for (std::size_t I = 0; I + 8 < File.size(); ++I)
    if (File[I] == 0xFF && File[I + 1] == 0xC0) {
      // The baseline frame header has marker, length and precision in its first five bytes, then
      // the height: 0x4001 is 16385. If no such header were found, the file would stay a valid 8 x
      // 8 picture and the refusal expected below would fail the test.
      File[I + 5] = 0x40, File[I + 6] = 0x01;  // height 16385, big-endian
      break;
    }
  TPicture P;
  TAllocationWatch Watch;
  EXPECT_FALSE(ReadJPEG(P, File));
  EXPECT_LT(Watch.Largest(), 1u << 20);
}
