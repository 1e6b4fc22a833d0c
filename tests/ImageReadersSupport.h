// What the picture readers' tests share: pictures to encode, what a reader should give for them, forged headers.
#pragma once

#include "Picture.h"
#include "SampleWriters.h"
#include "TestSupport.h"

#include <cstdint>
#include <vector>

namespace imagetest {

// The pixels of a picture as RGBA values, bottom row first.
std::vector<TRGBA> PixelsOf(const TPicture& Picture);

// A picture of noise, the same every time.
sample::TPicture Noise(int W, int H);

// A picture whose every pixel differs from its neighbours, with flat runs
// in its lower half (top row first).
sample::TPicture TestPicture(int W, int H);

// The RGBA every reader should give for a picture: bottom row first.
std::vector<TRGBA> Upright(const sample::TPicture& P, const TBytes* Alpha, bool Grey = false);

// A TGA header of its fields, and bytes after bytes.
TBytes TGAHeader(std::uint8_t Type, std::uint16_t W, std::uint16_t H, std::uint8_t Depth, std::uint8_t Descriptor = 0,
                 std::uint8_t MapType = 0);
TBytes Cat(TBytes A, const TBytes& B);

// A bitmap with an info header of HeaderSize bytes and masks from file
// offset 54 (inside a long header, else right after the 40 bytes).
TBytes MaskedBMP(std::uint32_t HeaderSize, std::int32_t W, std::int32_t H, std::uint16_t Bits,
                 std::uint32_t Compression, const std::vector<std::uint32_t>& Masks, const TBytes& Pixels);

}  // namespace imagetest
