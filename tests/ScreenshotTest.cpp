/*
 * Writes generated pictures with WritePNG, reads them back with ReadPNG and compares the pixels
 * byte by byte. Picture builds the input as four bytes a pixel; the buffer's rows run from the
 * bottom of the image up and the file's from the top down, so the comparison flips them. The other
 * tests settle when the alpha channel is stored and which messages a missing folder and a short
 * buffer raise.
 */
#include "Screenshot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Flat areas, gradients and noise, so that runs, the row filter and
// literals all occur; Alpha 255 throughout unless a pixel is made clear.
std::vector<std::uint8_t> Picture(int Width, int Height, bool Translucent) {
  std::vector<std::uint8_t> RGBA(std::size_t(Width) * Height * 4);
  // The fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 Noise(7);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      std::uint8_t* P = &RGBA[(std::size_t(Y) * Width + X) * 4];
      if (X < Width / 3) {
        P[0] = 0, P[1] = 0, P[2] = 255;
      } else if (X < 2 * Width / 3) {
        P[0] = static_cast<std::uint8_t>(X), P[1] = static_cast<std::uint8_t>(Y), P[2] = static_cast<std::uint8_t>(X + Y);
      } else {
        P[0] = static_cast<std::uint8_t>(Noise()), P[1] = static_cast<std::uint8_t>(Noise());
        P[2] = static_cast<std::uint8_t>(Noise());
      }
      P[3] = Translucent ? static_cast<std::uint8_t>((X * 37 + Y * 11) % 256) : 255;
    }
  return RGBA;
}

TEST(WritePNG, ReadsBackAsTheSamePixelsTopRowFirst) {
  TTempDir Dir;
  struct TCase {
    int Width, Height;
    bool Translucent;
  };
  for (TCase C : {TCase{808, 634, false}, TCase{1, 1, false}, TCase{7, 3, true}, TCase{300, 5, true}}) {
    SCOPED_TRACE(std::to_string(C.Width) + " x " + std::to_string(C.Height) + (C.Translucent ? " translucent" : ""));
    const std::vector<std::uint8_t> Pixels = Picture(C.Width, C.Height, C.Translucent);
    const std::string File = Dir.File("shot.png");
    WritePNG(File, C.Width, C.Height, Pixels);
    TPNGRead Back = ReadPNG(File);
    ASSERT_EQ(Back.Width, C.Width);
    ASSERT_EQ(Back.Height, C.Height);
    // Alpha is stored only when some pixel is not opaque.
    EXPECT_EQ(Back.HasAlpha, C.Translucent);
    ASSERT_EQ(Back.RGBA.size(), Pixels.size());
    // Mismatches are counted rather than expected one by one, so a bad file of 808 x 634 pixels
    // gives one failure and not up to two million.
    int Wrong = 0;
    const std::size_t Stride = std::size_t(C.Width) * 4;
    for (int Y = 0; Y < C.Height; ++Y) {
      // In the 7 x 3 case, row 0 of the file is compared with row 2 of the buffer.
      const std::uint8_t* Given = &Pixels[std::size_t(C.Height - 1 - Y) * Stride];  // bottom row first
      const std::uint8_t* Read = &Back.RGBA[std::size_t(Y) * Stride];
      for (std::size_t I = 0; I < Stride; ++I) Wrong += Given[I] != Read[I];
    }
    EXPECT_EQ(Wrong, 0);
  }
}

TEST(WritePNG, OneAlphaBelowOpaqueKeepsTheAlphaChannel) {
  TTempDir Dir;
  std::vector<std::uint8_t> Pixels = Picture(4, 4, false);
  Pixels.back() = 254;  // the buffer's last pixel: the top row's last in the file
  WritePNG(Dir.File("a.png"), 4, 4, Pixels);
  TPNGRead Back = ReadPNG(Dir.File("a.png"));
  EXPECT_TRUE(Back.HasAlpha);
  ASSERT_EQ(Back.RGBA.size(), Pixels.size());
  // Byte 15 is the alpha of the fourth and last pixel in the file's first row.
  EXPECT_EQ(Back.RGBA[4 * 4 - 1], 254);  // the buffer's last row is the file's first
}

TEST(WritePNG, RaisesForAFileThatCannotBeMadeAndAShortBuffer) {
  TTempDir Dir;
  const std::vector<std::uint8_t> Pixels = Picture(4, 4, false);
  EXPECT_EQ(MessageOf([&] { WritePNG(Dir.File("missing/shot.png"), 4, 4, Pixels); }), "Datei nicht gefunden");
  // 4 x 5 pixels need 80 bytes and the picture holds 64; the refusal must also leave no file
  // behind, which the next line checks.
  EXPECT_EQ(MessageOf([&] { WritePNG(Dir.File("short.png"), 4, 5, Pixels); }), "Fehler bei Bereichsprüfung");
  EXPECT_FALSE(std::filesystem::exists(Dir.File("short.png")));
}

}  // namespace
