// Writing the drawn picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RGBA pixels, bottom row first (as GL reads them), written top row first.
// Raises EInOutError when the file cannot be written.
void WritePNG(const std::string& FileName, int Width, int Height, const std::vector<std::uint8_t>& RGBA);

// The colour buffer of the current context read back (alpha made opaque).
std::vector<std::uint8_t> ReadPicture(int Width, int Height);
