// The JPEG reader, on libjpeg: baseline and progressive, grey, RGB, CMYK
// and YCCK (Adobe's inverted CMYK too).
#pragma once

#include "Picture.h"

#include <cstdint>
#include <span>

// A progressive JPEG with more scans than this is refused: each scan may
// pass over the whole picture again.
inline constexpr int MaxJPEGScans = 500;

// Reads the file's bytes into the picture. Rejected, with the reason, for a
// file that is no JPEG, is cut off before its picture ends, or claims more
// than its bytes could hold (sides, coefficients, scans); broken for
// damaged data inside the scans (with libjpeg's message, the picture's
// reason "damaged JPEG data") and when memory runs out.
TReadResult ReadJPEG(TPicture& Picture, std::span<const std::uint8_t> File);
