// The BMP reader: 4, 8, 16, 24 and 32 bits, bottom-up or top-down, channel
// masks at 16 and 32 bits (compression 3, and 6 with its alpha mask).
#pragma once

#include "Picture.h"

#include <cstdint>
#include <span>

// Reads the file's bytes into the picture. Rejected, with the reason, for a
// bitmap it does not take; broken, with the run time's message, for a file
// that ends inside its fixed header ("Versuch hinter dem Dateiende zu
// lesen") and when memory runs out.
TReadResult ReadBMP(TPicture& Picture, std::span<const std::uint8_t> File);

// The reader's small pure helpers.
std::int64_t RowStride(std::int64_t Width, std::int64_t Bits);
int MaskShift(std::uint32_t Mask);
int MaskBitCount(std::uint32_t Mask);
std::uint8_t ExpandBits(std::uint32_t Value, int Bits);
