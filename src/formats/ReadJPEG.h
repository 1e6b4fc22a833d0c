// The JPEG reader, on libjpeg: baseline and progressive, grey, RGB, CMYK
// and YCCK (Adobe's inverted CMYK too).
#pragma once

#include "Picture.h"
#include "RunTime.h"

#include <cstdint>
#include <span>

// A JPEG picture that failed while its data was decoded; the message is
// libjpeg's.
class EJPEGError : public Exception {
public:
  using Exception::Exception;
};

// A progressive JPEG with more scans than this is refused: each scan may
// pass over the whole picture again.
inline constexpr int MaxJPEGScans = 500;

// Reads the file's bytes into the picture; false, with the reason, for a
// file that is no JPEG, is cut off before its picture ends, or claims more
// than its bytes could hold (sides, coefficients, scans). Damaged data
// inside the scans raises EJPEGError, out of memory EOutOfMemory.
bool ReadJPEG(TPicture& Picture, std::span<const std::uint8_t> File);
