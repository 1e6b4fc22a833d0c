// What every picture reader does: memory running out, the reasons of a failure, the file's depth; the table of kinds.
#include "ImageFiles.h"
#include "ImageKinds.h"
#include "ReadBMP.h"
#include "ReadJPEG.h"
#include "ReadPNG.h"
#include "ReadTGA.h"
#include "ImageReadersSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using namespace imagetest;

namespace {

using sample::EncodePNG;
using sample::TPNGLayout;

}  // namespace

// ---------------------------------------------------------------- all readers

TEST(ImageReaders, OutOfMemoryIsTheRunTimesError) {
  const sample::TPicture Picture = TestPicture(64, 64);  // 16 KiB of Pixels
  TBytes Alpha(64 * 64, 77);
  TPNGLayout Png{.Width = 64, .Height = 64, .ColourType = PNG_COLOR_TYPE_RGB};
  // The RGB bytes are packed without padding, so a row is 64 * 3 = 192 bytes and row 1 is bytes
  // 192 to 383.
  for (int Y = 0; Y < 64; ++Y) Png.Rows.emplace_back(Picture.RGB.begin() + Y * 192, Picture.RGB.begin() + (Y + 1) * 192);
  TBytes Bmp32 = MaskedBMP(40, 64, 64, 32, 0, {}, TBytes(64 * 64 * 4, 5));
  // Compression 3 means the channel masks are given, in the order red, green, blue. Here red is
  // the low byte, the reverse of the plain 32-bit layout.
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
    // Reading once with memory proves the file good, so the later failure can only come from the
    // allocation. It also leaves P full, which gives the check for empty Pixels its meaning.
    ASSERT_TRUE(C.Read(P, C.File)) << C.What << " reads with memory";
    TReadResult Result;
    {
      // The inner block keeps the failing allocation to this one read; the result is compared
      // after it. Fired guards against a case that passes because no allocation was refused.
      TFailAllocation Fail(8000);
      EXPECT_EQ(MessageOf([&] { Result = C.Read(P, C.File); }), "(no error)") << C.What << ": nothing leaves a reader";
      EXPECT_TRUE(Fail.Fired()) << C.What;
    }
    // Running out of memory must come back as a broken result with its reason, not as an
    // exception.
    EXPECT_TRUE(Result.IsBroken()) << C.What;
    EXPECT_EQ(Result.Reason, "Zu wenig Arbeitsspeicher") << C.What;
    EXPECT_TRUE(P.Pixels.empty()) << C.What;
  }
}

TEST(ImageReaders, FailReasons) {
  TTempDir Dir;
  TBytes Bmp = sample::EncodeBMP(TestPicture(2, 2));
  // Writes the low Bytes bytes of V at offset At, lowest first, as BMP stores its numbers: 20000
  // over 4 bytes becomes 20 4E 00 00 in hex. F is a copy, so Bmp stays good for the next row; At +
  // Bytes must lie within it.
  auto Patched = [](TBytes F, std::size_t At, std::uint32_t V, int Bytes) {
    for (int I = 0; I < Bytes; ++I) F[At + I] = static_cast<std::uint8_t>(V >> (8 * I));
    return F;
  };
  TBytes Jpeg = sample::EncodeJPEG(TestPicture(8, 8));
  // The BMP rows patch one field each: the signature at 0, the header size at 14, the width at 18,
  // the bits per pixel at 28, the compression at 30. In h.bmp a row of 2 pixels is 6 bytes padded
  // to 8, so losing 3 bytes costs a colour byte and not just padding. In j.tga and k.tga the
  // packet byte 0x83 is a run of 4 pixels, the whole 2 x 2 picture, so the data is complete and
  // only the format is refused.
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
  // One picture goes through the next three loads in this order: the success has the reason
  // "missing" to clear, and the short file then has a loaded picture to fail over.
  TPicture P;
  EXPECT_FALSE(LoadImage(P, Dir.File("nowhere.tga")));
  EXPECT_EQ(P.FailReason, "missing");
  ASSERT_TRUE(LoadImage(P, Dir.Write("good.jpg", Jpeg)));
  EXPECT_EQ(P.FailReason, "") << "a success clears the reason";
  // Ten bytes are fewer than the 18 of a TGA header.
  EXPECT_TRUE(LoadImage(P, Dir.Write("short.tga", TBytes(10, 0))).IsBroken());
  EXPECT_EQ(P.FailReason, "cut off") << "a file that ends inside its header";
}

TEST(ImageReaders, FileDepthIsTheFilesOwnWhateverPixelsHold) {
  const sample::TPicture Picture = TestPicture(8, 4);
  const TBytes Alpha(8 * 4, 99);
  using TRead = TImageReader;
  // FileBits and BitsPerPixel differ where a reader widens: a grey JPEG has 8 bits in the file but
  // reports 32 per pixel, while a grey TGA reports 8 for both.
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
    // No row expects 77, so a reader that leaves the field alone fails here.
    P.FileBitsPerPixel = 77;
    ASSERT_TRUE(C.Read(P, C.File)) << C.What << ": " << P.FailReason;
    EXPECT_EQ(P.FileBitsPerPixel, C.FileBits) << C.What;
    EXPECT_EQ(P.BitsPerPixel, C.BitsPerPixel) << C.What;
  }
  // A picture read after another says its own depth.
  TPicture P;
  // The first read leaves a depth of 32, which the grey JPEG must replace with 8.
  ASSERT_TRUE(ReadTGA(P, sample::EncodeTGA(Picture, &Alpha)));
  ASSERT_TRUE(ReadJPEG(P, sample::EncodeJPEG(Picture, 90, true)));
  EXPECT_EQ(P.FileBitsPerPixel, 8);
}

// ---------------------------------------------------------------- the table of kinds

TEST(ImageKinds, EachExtensionChoosesItsOwnReader) {
  const sample::TPicture Picture = TestPicture(6, 3);
  TPNGLayout Png{.Width = 6, .Height = 3, .ColourType = PNG_COLOR_TYPE_RGB};
  for (int Y = 0; Y < 3; ++Y) Png.Rows.emplace_back(Picture.RGB.begin() + Y * 18, Picture.RGB.begin() + (Y + 1) * 18);
  // The rows stand in the order of ImageKinds, because one index walks both tables. A kind added
  // or moved there needs the same change here.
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
  // This has to stop the test on a mismatch, as Cases[I] below would otherwise run past the array.
  ASSERT_EQ(Kinds.size(), std::size(Cases));
  for (std::size_t I = 0; I < Kinds.size(); ++I) {
    const Case& C = Cases[I];
    EXPECT_EQ(Kinds[I].Extension, C.Extension);
    EXPECT_EQ(Kinds[I].Name, C.Name);
    EXPECT_EQ(Kinds[I].UnreadableBreaks, C.UnreadableBreaks) << C.Name;
    // The kind's reader takes its own files and no other kind's.
    for (const Case& Other : Cases) {
      TPicture P;
      // The address tells a kind's own row from the others, so of the 16 reads 4 must succeed and
      // 12 be refused. TGA has no signature at its start, so its reader has to refuse the other
      // kinds by their header values.
      if (&Other == &C) {
        ASSERT_TRUE(Kinds[I].Read(P, Other.File)) << C.Name << ": " << P.FailReason;
        EXPECT_EQ(P.Width, 6) << C.Name;
        EXPECT_EQ(P.Height, 3) << C.Name;
      } else {
        EXPECT_FALSE(Kinds[I].Read(P, Other.File)) << C.Name << " read a " << Other.Name << " file";
      }
    }
  }

  // Only the last extension of the file name counts, in any case. A dot in a folder's name or an
  // extension followed by a colon and more text gives no kind, and neither does "jpg" without its
  // dot.
  struct Named {
    const char* Name;
    const char* Kind;  // empty: none
  } Names[] = {{"a.jpg", "JPEG"},    {"A.JPG", "JPEG"},  {"md3/head.TgA", "TGA"}, {"skin.Png", "PNG"},
               {"legs.BMP", "BMP"},  {"a.jpeg", ""},     {"a.gif", ""},         {"jpg", ""},
               {"a.jpg.bak", ""},    {"dir.jpg/file", ""}, {"c.tga:file", ""},  {"a.", ""}};
  for (const Named& N : Names) {
    const TImageKind* Kind = ImageKindOf(N.Name);
    // A name of no kind gives a null pointer, turned into an empty string here to match the table.
    EXPECT_EQ(Kind ? std::string(Kind->Name) : std::string(), N.Kind) << N.Name;
  }
}

TEST(ImageKinds, LookupOrderAndTheListOfExtensions) {
  const auto Order = ImageLookupOrder();
  // The lookup order is a separate one: it tries .tga first, while the table and the list of
  // extensions begin with .jpg.
  EXPECT_EQ(std::vector<std::string_view>(Order.begin(), Order.end()),
            (std::vector<std::string_view>{".tga", ".jpg", ".png", ".bmp"}));
  EXPECT_EQ(ImageExtensionList(), ".jpg, .tga, .png or .bmp");
  // What a skin line must name: an extension anywhere, in any case.
  for (const char* Name : {"head.tga", "HEAD.TGA", "a.Jpg", "b.png", "c.BMP", "x.jpg.bak", "skin.tga.gif"})
    EXPECT_TRUE(NamesImageExtension(Name)) << Name;
  // This test is looser than ImageKindOf, which finds no kind for "a.jpg.bak" though "x.jpg.bak"
  // passes above. It still needs the dot and the full extension, and "head.jpeg" does not contain
  // ".jpg".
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
  // P still holds the 4 x 2 picture from the read before. Empty Pixels and a depth of 0 show that
  // it is dropped even when no reader is found for the name.
  EXPECT_FALSE(ReadImage(P, "skin.gif", Tga));
  EXPECT_EQ(P.FailReason, "unsupported extension");
  EXPECT_TRUE(P.Pixels.empty());
  EXPECT_EQ(P.FileBitsPerPixel, 0);
  EXPECT_FALSE(ReadImage(P, "skin.jpg", Tga)) << "the name's reader, not the bytes' kind";
  EXPECT_EQ(P.FailReason, "not a JPEG file");
  // The same bytes read again under their own extension, after a failure, so that there is a
  // reason to clear.
  ASSERT_TRUE(ReadImage(P, "skin.tga", Tga));
  EXPECT_EQ(P.FailReason, "") << "a success clears the reason";
}
