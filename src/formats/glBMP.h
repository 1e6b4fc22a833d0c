// Texture images: a picture held as 8-bit red, green, blue, alpha, read
// from BMP, TGA, JPEG or PNG files, and the mipmapped GL texture built from
// it.
#pragma once

#include "OpenGL12.h"
#include "RunTime.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A JPEG picture that failed while its data was decoded; the message is
// libjpeg's.
class EJPEGError : public Exception {
public:
  using Exception::Exception;
};

// Pictures larger than this on a side are refused before anything is
// allocated.
inline constexpr std::int32_t MaxPictureSide = 16384;

// A progressive JPEG with more scans than this is refused: each scan may
// pass over the whole picture again.
inline constexpr int MaxJPEGScans = 500;

class TGLBMP {
public:
  using TBytes = std::span<const std::uint8_t>;

  TGLBMP();                                    // Create
  explicit TGLBMP(const std::string& FileName);  // CreateFromFile
  virtual ~TGLBMP();                           // Destroy
  TGLBMP(const TGLBMP&) = delete;
  TGLBMP& operator=(const TGLBMP&) = delete;

  // Drops the picture, then reads the file with the reader its extension
  // chooses (".bmp", ".jpg", ".tga", ".png" in any case).
  bool LoadFromFile(const std::string& FileName);
  void UploadTexture(bool Compressed, bool Anisotropic);
  void Bind();
  void SetFilter(GLenum Min, GLenum Mag);
  void SetWrap(GLenum S, GLenum T);
  void SetAlpha(std::uint8_t Alpha);
  void SwapRedBlue();
  // Turns 3-byte pixels into the 4-byte Pixels allocated by the caller.
  void ExpandRGB(const std::uint8_t* Source, std::size_t Padding, bool Swap);
  void FreeImage();

  bool LoadBMP(const std::string& FileName);
  bool LoadTGA(const std::string& FileName);
  bool LoadJPEG(const std::string& FileName);
  bool LoadPNG(const std::string& FileName);
  // The same readers over a file's bytes in memory.
  bool ReadBMP(TBytes File);
  bool ReadTGA(TBytes File);
  bool ReadJPEG(TBytes File);
  bool ReadPNG(TBytes File);

  // The extension of a name: from its last "." to the end, unless a path
  // separator or drive colon follows that dot; else empty.
  static std::string ExtensionOf(const std::string& FileName);

  GLuint TextureID = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t BitsPerPixel = 0;
  // The depth the file stores, set by every reader: the BMP's bit count,
  // the TGA's pixel depth, the JPEG's components x 8, the PNG's channels x
  // bit depth (BitsPerPixel may say the depth of Pixels instead).
  std::int32_t FileBitsPerPixel = 0;
  std::vector<std::uint8_t> Pixels;  // empty: no picture
  // Colour table of a palette bitmap; for a 16-bit bitmap, or a 32-bit one
  // with bit fields, entries 0 to 3 hold the red, green, blue and alpha
  // masks as 32-bit little-endian values (alpha 0: none).
  std::array<std::array<std::uint8_t, 4>, 256> Palette{};
  GLenum MinFilter = GL_LINEAR_MIPMAP_LINEAR;
  GLenum MagFilter = GL_LINEAR;
  GLenum WrapS = GL_REPEAT;
  GLenum WrapT = GL_REPEAT;
  std::int32_t ImageSize = 0;
  // Why the last load gave false, in a few words for the load report
  // ("run-length colour-mapped TGA", "cut off", ...); empty after a success.
  std::string FailReason;

private:
  // Converts 4, 8, 16 or 24-bit rows of the block into Pixels.
  void DecodeBMPPixels(TBytes Block, std::int64_t Stride);
  // Decodes 16 or 32-bit words with the channel masks into Pixels.
  void DecodeMaskedPixels(TBytes Block, std::int64_t Stride, const std::uint32_t (&Masks)[4]);
  bool ReadBMPPicture(TBytes File);
  bool ReadTGAPicture(TBytes File);
  bool ReadJPEGPicture(TBytes File);
  bool ReadPNGPicture(TBytes File);
  // Every false of a reader: no picture, and why.
  bool Fail(std::string Reason);
};

// The BMP reader's small pure helpers.
std::int64_t RowStride(std::int64_t Width, std::int64_t Bits);
int MaskShift(std::uint32_t Mask);
int MaskBitCount(std::uint32_t Mask);
std::uint8_t ExpandBits(std::uint32_t Value, int Bits);
