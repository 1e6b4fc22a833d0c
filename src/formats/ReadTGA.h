// The TGA reader: true colour of 24 and 32 bits (alpha kept) and 8-bit
// grey, uncompressed or run-length (types 2, 10, 3, 11), any origin corner.
#pragma once

#include "Picture.h"

#include <cstdint>
#include <span>

// Reads the file's bytes into the picture; false, with the reason, for a
// file it does not take (colour-mapped, 15 or 16 bits, damaged packets). A
// file that ends inside its 18-byte header raises the run time's
// EInOutError, out of memory EOutOfMemory.
bool ReadTGA(TPicture& Picture, std::span<const std::uint8_t> File);
