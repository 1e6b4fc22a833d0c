// A picture in memory as the readers give it: 8-bit red, green, blue and
// alpha, bottom row first, with what its file said of it. No GL here: the
// texture made from it is the scene's TGLBMP, a picture with its GL object,
// which may stand where a picture is kept (a mesh's).
#pragma once

#include "ReadResult.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Pictures larger than this on a side are refused before anything is
// allocated.
inline constexpr std::int32_t MaxPictureSide = 16384;

struct TPicture {
  using TBytes = std::span<const std::uint8_t>;

  TPicture() = default;
  virtual ~TPicture();
  TPicture(const TPicture&) = default;
  TPicture& operator=(const TPicture&) = default;
  TPicture(TPicture&&) = default;
  TPicture& operator=(TPicture&&) = default;

  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // The depth of Pixels as the reader leaves it: 32, except for a TGA,
  // which keeps its file's 8, 24 or 32.
  std::int32_t BitsPerPixel = 0;
  // The depth the file stores, set by every reader: the BMP's bit count,
  // the TGA's pixel depth, the JPEG's components x 8, the PNG's channels x
  // bit depth.
  std::int32_t FileBitsPerPixel = 0;
  std::vector<std::uint8_t> Pixels;  // empty: no picture
  // The bytes of pixel data: a BMP's size field (else its rows' size), the
  // bytes a TGA's pixels took.
  std::int32_t ImageSize = 0;
  // Why the last read gave no picture, in a few words for the load report
  // ("run-length colour-mapped TGA", "cut off", ...); empty after a success.
  std::string FailReason;

  void SetAlpha(std::uint8_t Alpha);
  void SwapRedBlue();
  // Turns 3-byte pixels into the 4-byte Pixels allocated by the caller.
  void ExpandRGB(const std::uint8_t* Source, std::size_t Padding, bool Swap);
  // Drops the pixels; the sizes stay.
  void FreeImage();
  // Every rejection of a reader: no picture, and why.
  TReadResult Fail(std::string Reason);
};
