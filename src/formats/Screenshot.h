// Writing the drawn picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RGBA pixels, bottom row first (as GL reads them, and as ReadPicture of
// WindowScreenshot gives them), written top row first, compressed for
// speed; a picture whose alpha is 255 throughout is stored as RGB. Raises EInOutError when the file cannot be written and
// ERangeError when the buffer is smaller than the size says.
void WritePNG(const std::string& FileName, int Width, int Height, const std::vector<std::uint8_t>& RGBA);
