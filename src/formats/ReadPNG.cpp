#include "ReadPNG.h"

#include "ReaderSupport.h"

#include <png.h>

#include <cstring>
#include <new>

using namespace ReaderSupport;

namespace {

// libpng's errors jump back into the frame that set the jump, past
// libpng's C frames and these callbacks only.
struct TPNGSource {
  const std::uint8_t* Data;
  std::size_t Size, At;
  bool CutOff;
};

void PNGRead(png_structp Png, png_bytep Out, png_size_t Count) {
  auto* Source = static_cast<TPNGSource*>(png_get_io_ptr(Png));
  if (Count > Source->Size - Source->At) {
    Source->CutOff = true;
    png_error(Png, "cut off");
  }
  std::memcpy(Out, Source->Data + Source->At, Count);
  Source->At += Count;
}

void PNGError(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
void PNGWarning(png_structp, png_const_charp) {}

bool PNGHeader(png_structp Png, png_infop Info) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_read_info(Png, Info);
  return true;
}

// Every picture as 8-bit red, green, blue, alpha; interlaced ones too.
bool PNGRows(png_structp Png, png_infop Info, png_bytepp Rows, std::size_t RowBytes) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_set_expand(Png);
  png_set_scale_16(Png);
  png_set_gray_to_rgb(Png);
  png_set_add_alpha(Png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(Png);
  png_read_update_info(Png, Info);
  if (png_get_rowbytes(Png, Info) != RowBytes) png_error(Png, "unexpected row size");
  png_read_image(Png, Rows);
  return true;
}

struct TPNGReader {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~TPNGReader() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

TReadResult ReadPNGPicture(TPicture& P, TBytes File) {
  if (File.size() < 8 || png_sig_cmp(File.data(), 0, 8) != 0) return P.Fail("not a PNG file");
  TPNGSource Source{File.data(), File.size(), 0, false};
  TPNGReader Reader;
  Reader.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGError, PNGWarning);
  if (!Reader.Png) throw std::bad_alloc();
  Reader.Info = png_create_info_struct(Reader.Png);
  if (!Reader.Info) throw std::bad_alloc();
  // libpng sizes a chunk's buffer from the length the chunk (or, for a
  // colour profile, the profile inside it) states. Only the header, the
  // palette, the transparency and the pixels make the picture: every other
  // chunk is skipped unread, and no other may ask for much.
  static const png_byte Unused[] = "iCCP\0zTXt\0iTXt\0tEXt\0sPLT\0eXIf\0pCAL\0sCAL\0hIST\0tIME\0pHYs\0sBIT\0bKGD\0"
                                   "cHRM\0gAMA\0sRGB\0oFFs";
  png_set_keep_unknown_chunks(Reader.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(Reader.Png, PNG_HANDLE_CHUNK_NEVER, Unused, static_cast<int>(sizeof Unused / 5));
  png_set_chunk_malloc_max(Reader.Png, 8u << 20);
  png_set_chunk_cache_max(Reader.Png, 1000);
  png_set_read_fn(Reader.Png, &Source, PNGRead);
  if (!PNGHeader(Reader.Png, Reader.Info)) return P.Fail(Source.CutOff ? "cut off" : "damaged PNG");
  const png_uint_32 W = png_get_image_width(Reader.Png, Reader.Info), H = png_get_image_height(Reader.Png, Reader.Info);
  P.FileBitsPerPixel = png_get_channels(Reader.Png, Reader.Info) * png_get_bit_depth(Reader.Png, Reader.Info);
  if (std::string Fault = SideFault(W, H); !Fault.empty()) return P.Fail(Fault);
  // Deflate packs at most 1032 bytes into one: a file too short for its
  // rows is refused before they are allocated.
  const std::uint64_t Stored = std::uint64_t{H} * ((std::uint64_t{W} * png_get_channels(Reader.Png, Reader.Info) *
                                                        png_get_bit_depth(Reader.Png, Reader.Info) + 7) / 8);
  if (Stored > std::uint64_t{File.size()} * 1032 || std::uint64_t{W} * H * 4 > PictureBudget(File.size()))
    return P.Fail("picture too large for its file");
  P.Width = static_cast<std::int32_t>(W);
  P.Height = static_cast<std::int32_t>(H);
  const std::size_t RowBytes = std::size_t(W) * 4;
  Allocate(P.Pixels, RowBytes * H);
  std::vector<png_bytep> Rows(H);
  for (png_uint_32 Y = 0; Y < H; ++Y) Rows[Y] = P.Pixels.data() + (std::size_t(H) - 1 - Y) * RowBytes;  // bottom row first
  if (!PNGRows(Reader.Png, Reader.Info, Rows.data(), RowBytes)) return P.Fail(Source.CutOff ? "cut off" : "damaged PNG");
  P.BitsPerPixel = 32;
  return TReadResult::Read();
}

}  // namespace

TReadResult ReadPNG(TPicture& Picture, std::span<const std::uint8_t> File) {
  return Guarded(Picture, [&] { return ReadPNGPicture(Picture, File); });
}
