// The TGA reader: true colour of 24 and 32 bits (alpha kept) and 8-bit
// grey, uncompressed or run-length (types 2, 10, 3, 11), any origin corner.
#pragma once

#include "Picture.h"

#include <cstdint>
#include <span>

// Reads the file's bytes into the picture. Rejected, with the reason, for a
// file it does not take (colour-mapped, 15 or 16 bits, damaged packets);
// broken, with the run time's message, for a file that ends inside its
// 18-byte header and when memory runs out.
TReadResult ReadTGA(TPicture& Picture, std::span<const std::uint8_t> File);
