#include "Screenshot.h"

#include "RunTime.h"
#include "Utf8.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>

namespace {

// Screenshots are made in batches (thumbnails of a whole pack of models),
// so the file is compressed for speed: the Sub row filter turns flat areas
// into zeros and smooth ones into small numbers, and zlib codes them with
// Huffman codes alone, without searching for matches. On the rendered
// scene that is about ten times faster than libpng's defaults, for a file
// about a seventh larger.
constexpr int CompressionLevel = 1;
constexpr int CompressionStrategy = Z_HUFFMAN_ONLY;
constexpr int RowFilter = PNG_FILTER_SUB;

void PNGFailed(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
void PNGWarned(png_structp, png_const_charp) {}

// libpng reports its errors by longjmp: nothing in this frame has a
// destructor, and nothing set before setjmp changes after it. Rows are
// given top row first, 4 bytes a pixel; Opaque drops the alpha bytes.
bool WriteRows(std::FILE* File, png_uint_32 Width, png_uint_32 Height, png_bytepp Rows, bool Opaque) {
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGFailed, PNGWarned);
  if (!Png) return false;
  png_infop Info = png_create_info_struct(Png);
  if (!Info) {
    png_destroy_write_struct(&Png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  png_init_io(Png, File);
  png_set_IHDR(Png, Info, Width, Height, 8, Opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(Png, CompressionLevel);
  png_set_compression_strategy(Png, CompressionStrategy);
  png_set_filter(Png, PNG_FILTER_TYPE_BASE, RowFilter);
  png_write_info(Png, Info);
  if (Opaque) png_set_filler(Png, 0, PNG_FILLER_AFTER);  // strips the alpha byte of each pixel
  png_write_image(Png, Rows);
  png_write_end(Png, Info);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

}  // namespace

void WritePNG(const std::string& FileName, int Width, int Height, const std::vector<std::uint8_t>& RGBA) {
  if (Width <= 0 || Height <= 0 || RGBA.size() < std::size_t(Width) * std::size_t(Height) * 4)
    RaiseRangeError();
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(OpenUtf8(FileName, "wb"), &std::fclose);
  if (!File) RaiseInOutError(errno ? InOutCodeFromErrno(errno) : ioAccessDenied);
  const std::size_t Stride = std::size_t(Width) * 4;
  // The buffer holds the bottom row first; the file the top row first.
  std::vector<png_bytep> Rows(static_cast<std::size_t>(Height));
  for (std::size_t Y = 0; Y < Rows.size(); ++Y)
    Rows[Y] = const_cast<png_bytep>(RGBA.data() + (Rows.size() - 1 - Y) * Stride);
  // A read-back frame is opaque: three bytes a pixel then say the same.
  bool Opaque = true;
  for (std::size_t I = 3; Opaque && I < Stride * Rows.size(); I += 4) Opaque = RGBA[I] == 255;
  if (!WriteRows(File.get(), static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), Rows.data(), Opaque))
    RaiseInOutError(ioDiskFull);
  std::FILE* Raw = File.release();
  if (std::fclose(Raw) != 0) RaiseInOutError(InOutCodeFromErrno(errno));
}
