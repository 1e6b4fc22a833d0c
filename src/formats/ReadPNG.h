// The PNG reader, on libpng: every bit depth and colour type, interlaced
// too, made 8-bit RGBA (palette transparency kept).
#pragma once

#include "Picture.h"

#include <cstdint>
#include <span>

// Reads the file's bytes into the picture. Rejected, with the reason, for a
// file that is no PNG, is damaged or cut off, or claims more rows than its
// bytes could hold; broken when memory runs out.
TReadResult ReadPNG(TPicture& Picture, std::span<const std::uint8_t> File);
