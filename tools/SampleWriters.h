// Writers of the file formats the program reads, shared by the sample-data
// generator and the tests' fixture builders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

using TBytes = std::vector<std::uint8_t>;

// An RGB picture, top row first, 3 bytes per pixel.
struct TPicture {
  int Width = 0, Height = 0;
  TBytes RGB;
  std::uint8_t* At(int X, int Y) { return RGB.data() + (std::size_t(Y) * Width + X) * 3; }
};

// A baseline JPEG of the picture (deterministic for the same input).
// Grey writes a one-component picture of the red channel.
TBytes EncodeJPEG(const TPicture& Picture, int Quality = 90, bool Grey = false);

// An uncompressed true-colour TGA, bottom row first. Alpha (one byte per
// pixel, top row first) makes it 32-bit; without it the file is 24-bit.
TBytes EncodeTGA(const TPicture& Picture, const TBytes* Alpha = nullptr);

void WriteFile(const std::string& Path, const TBytes& Bytes);

}  // namespace sample
