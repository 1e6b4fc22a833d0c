/*
 * Decodes BMP, TGA and JPEG files into 4-byte RGBA pixels and builds a mipmapped GL texture from
 * them. LoadFromFile picks a loader by extension; the loader reads the file into memory and passes
 * the bytes to the matching Read method, which can also be called directly. Each reader drops the
 * old pixels first and sets the size fields before the shared helpers run, since these walk Pixels
 * by Width and Height. Unsupported input gives false, while a cut-off BMP or TGA header and a JPEG
 * that fails during decoding raise. UploadTexture comes last and needs a current GL context.
 */
#include "glBMP.h"

#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <new>

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#endif
#ifndef GL_CLAMP
#define GL_CLAMP 0x2900
#endif

namespace {

// Reads a file's bytes in memory; asking for bytes past the end raises the
// input/output error "Versuch hinter dem Dateiende zu lesen".
class TByteReader {
public:
  // Only a view is held: the bytes must outlive the reader and the spans it hands out.
  explicit TByteReader(TGLBMP::TBytes Bytes) : Bytes_(Bytes) {}
  void Seek(std::uint64_t Position) { At_ = Position; }
  // A Seek may go past the end without an error; the test here keeps the unsigned subtraction from
  // wrapping, so such a position simply has nothing left.
  std::uint64_t Remaining() const { return At_ >= Bytes_.size() ? 0 : Bytes_.size() - At_; }
  // The next Count bytes, or an empty span when fewer remain.
  TGLBMP::TBytes TryTake(std::uint64_t Count) {
    if (Count > Remaining()) return {};
    TGLBMP::TBytes Part = Bytes_.subspan(static_cast<std::size_t>(At_), static_cast<std::size_t>(Count));
    At_ += Count;
    return Part;
  }
  void Read(void* Buffer, std::size_t Count) {
    // Unlike TryTake this raises, so the readers use it for headers and TryTake for pixel data,
    // whose absence they answer with false.
    if (Count > Remaining()) RaiseInOutError(ioReadBeyondEnd);
    std::memcpy(Buffer, Bytes_.data() + At_, Count);
    At_ += Count;
  }

private:
  TGLBMP::TBytes Bytes_;
  std::uint64_t At_ = 0;
};

std::uint16_t U16(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }
std::uint32_t U32(const std::uint8_t* P) {
  return static_cast<std::uint32_t>(P[0]) | static_cast<std::uint32_t>(P[1]) << 8 |
         static_cast<std::uint32_t>(P[2]) << 16 | static_cast<std::uint32_t>(P[3]) << 24;
}

// The 64-bit parameter takes unsigned JPEG sizes and the negated lowest 32-bit height without a
// change of sign.
bool SideAccepted(std::int64_t Side) { return Side > 0 && Side <= MaxPictureSide; }

// The whole file; a file that cannot be opened or read raises.
std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
  TBinaryFile File(FileName);
  std::int64_t Size = File.Size();
  std::vector<std::uint8_t> Bytes;
  // No picture this program accepts needs more than its pixels, headers and
  // a colour table; a larger file is read no further than that.
  const std::int64_t Limit = std::int64_t{MaxPictureSide} * MaxPictureSide * 4 + (1 << 20);
  try {
    Bytes.resize(static_cast<std::size_t>(std::min(Size, Limit)));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  // The count is the buffer's size, not the file's, so a file above the limit is read only up to
  // it.
  File.BlockRead(Bytes.data(), Bytes.size());
  File.Close();
  return Bytes;
}

void Allocate(std::vector<std::uint8_t>& Buffer, std::size_t Size) {
  try {
    Buffer.assign(Size, 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

}  // namespace

// BMP rows are padded to a multiple of 4 bytes. Five pixels of 24 bits are 120 bits: (120 + 31) /
// 32 = 4 units, so 16 bytes for 15 bytes of colour.
std::int64_t RowStride(std::int64_t Width, std::int64_t Bits) { return ((Width * Bits + 31) / 32) * 4; }

// A zero mask is taken apart because countr_zero would give 32, and shifting a 32-bit value by 32
// is undefined. The mask 0x03E0 gives 5.
int MaskShift(std::uint32_t Mask) { return Mask == 0 ? 0 : std::countr_zero(Mask); }

int MaskBitCount(std::uint32_t Mask) { return std::popcount(Mask); }

// Widens a channel of Bits bits to 8 by repeating its high bits below, so that 0 stays 0 and the
// largest value becomes 255. With 5 bits, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. V
// must fit in Bits bits.
std::uint8_t ExpandBits(std::uint32_t V, int Bits) {
  std::uint32_t R;
  switch (Bits) {
    case 1: R = V != 0 ? 255 : 0; break;
    case 2: R = (V << 6) | (V << 4) | (V << 2) | V; break;
    case 3: R = (V << 5) | (V << 2) | (V >> 1); break;
    case 4: R = (V << 4) | V; break;
    case 5: R = (V << 3) | (V >> 2); break;
    case 6: R = (V << 2) | (V >> 4); break;
    case 7: R = (V << 1) | (V >> 6); break;
    default: R = V; break;  // 0, and 8 or more
  }
  return static_cast<std::uint8_t>(R & 0xFF);
}

// ---------------------------------------------------------------- life cycle

TGLBMP::TGLBMP() = default;

// The result of the loading is not passed on: a caller sees a refused file by Pixels being empty.
TGLBMP::TGLBMP(const std::string& FileName) { LoadFromFile(FileName); }

TGLBMP::~TGLBMP() {
  FreeImage();
  // At the end of the process no context is current: the texture then goes
  // with the context, and no GL call is made without one.
  if (TextureID != 0 && ContextIsCurrent()) glDeleteTextures(1, &TextureID);
}

std::string TGLBMP::ExtensionOf(const std::string& FileName) {
  std::size_t Dot = FileName.rfind('.');
  // A separator after the last dot means that the dot belongs to a folder: "skins.old/head" has no
  // extension, while "head.tga" gives ".tga", dot included.
  if (Dot == std::string::npos || FileName.find_first_of("\\:/", Dot) != std::string::npos) return "";
  return FileName.substr(Dot);
}

bool TGLBMP::LoadFromFile(const std::string& FileName) {
  // Freed before the extension is looked at, so an unknown extension also leaves no picture
  // behind.
  FreeImage();
  std::string Extension = UpperCase(ExtensionOf(FileName));
  if (Extension == ".BMP") return LoadBMP(FileName);
  if (Extension == ".JPG") return LoadJPEG(FileName);
  if (Extension == ".TGA") return LoadTGA(FileName);
  return false;
}

void TGLBMP::UploadTexture(bool Compressed, bool Anisotropic) {
  // This comes before the delete, so a call without pixels leaves an earlier texture in use.
  if (Pixels.empty()) return;
  if (TextureID != 0) glDeleteTextures(1, &TextureID);
  glGenTextures(1, &TextureID);
  glBindTexture(GL_TEXTURE_2D, TextureID);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(WrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(WrapT));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
  GLfloat Anisotropy = 1.0f;
  // The value stays 1, which means no anisotropy, unless the largest one is asked for.
  if (Anisotropic) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &Anisotropy);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, Anisotropy);
  // Compressed changes only the format GL stores; the source is RGBA bytes either way. GLU scales
  // the picture where needed, so its sides need not be powers of two.
  gluBuild2DMipmaps(GL_TEXTURE_2D, Compressed ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT : GL_RGBA, Width, Height, GL_RGBA,
                    GL_UNSIGNED_BYTE, Pixels.data());
}

void TGLBMP::Bind() {
  if (TextureID != 0) glBindTexture(GL_TEXTURE_2D, TextureID);
}

void TGLBMP::SetFilter(GLenum Min, GLenum Mag) {
  switch (Min) {
    case GL_NEAREST:
    case GL_LINEAR:
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR:
    case GL_LINEAR_MIPMAP_LINEAR: MinFilter = Min; break;
    // An unknown value keeps the filter set before. Like the wrap modes, filters reach GL only at
    // the next UploadTexture.
    default: break;
  }
  if (Mag == GL_NEAREST || Mag == GL_LINEAR) MagFilter = Mag;
}

void TGLBMP::SetWrap(GLenum S, GLenum T) {
  if (S == GL_CLAMP || S == GL_REPEAT) WrapS = S;
  if (T == GL_CLAMP || T == GL_REPEAT) WrapT = T;
}

void TGLBMP::SetAlpha(std::uint8_t Alpha) {
  for (std::size_t I = 3; I < Pixels.size(); I += 4) Pixels[I] = Alpha;
}

void TGLBMP::SwapRedBlue() {
  for (std::size_t I = 0; I + 3 < Pixels.size(); I += 4) std::swap(Pixels[I], Pixels[I + 2]);
}

// Spreads packed 3-byte pixels into the 4-byte ones of Pixels, which must already hold Width *
// Height * 4 bytes. The alpha byte is not written, so callers follow with SetAlpha. Padding is the
// number of bytes skipped after each source row.
void TGLBMP::ExpandRGB(const std::uint8_t* Source, std::size_t Padding, bool Swap) {
  std::uint8_t* Out = Pixels.data();
  for (std::int32_t Y = 0; Y < Height; ++Y) {
    for (std::int32_t X = 0; X < Width; ++X, Source += 3, Out += 4) {
      Out[0] = Swap ? Source[2] : Source[0];
      Out[1] = Source[1];
      Out[2] = Swap ? Source[0] : Source[2];
    }
    Source += Padding;
  }
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void TGLBMP::FreeImage() { std::vector<std::uint8_t>().swap(Pixels); }

// ---------------------------------------------------------------- BMP

bool TGLBMP::LoadBMP(const std::string& FileName) { return FileExists(FileName) && ReadBMP(ReadWholeFile(FileName)); }

// Takes the headers, then the masks or the colour table, then the pixel block, and leaves opaque
// RGBA. Depths of 4, 8, 16, 24 and 32 bits can succeed.
bool TGLBMP::ReadBMP(TBytes File) {
  FreeImage();
  TByteReader In(File);
  std::uint8_t FileHeader[14];
  In.Read(FileHeader, sizeof FileHeader);
  if (U16(FileHeader) != 0x4D42) return false;
  const std::uint32_t PixelOffset = U32(FileHeader + 10);

  std::uint8_t Info[40];
  In.Read(Info, sizeof Info);
  const std::uint32_t HeaderSize = U32(Info);
  // A 12-byte header has narrower fields at other offsets, so the ones read below would not apply
  // to it.
  if (HeaderSize == 12) return false;
  const std::int32_t FileWidth = static_cast<std::int32_t>(U32(Info + 4));
  // Held in 64 bits because the height may be negative and the lowest 32-bit value has no positive
  // counterpart in 32 bits. Height itself is clamped, and the size check further down uses this
  // unclamped value.
  const std::int64_t FileHeight = static_cast<std::int32_t>(U32(Info + 8));
  Width = FileWidth;
  Height = static_cast<std::int32_t>(std::min<std::int64_t>(FileHeight < 0 ? -FileHeight : FileHeight, INT32_MAX));
  BitsPerPixel = U16(Info + 14);
  const std::uint32_t Compression = U32(Info + 16);
  const std::uint32_t SizeField = U32(Info + 20);
  const std::uint32_t ColoursUsed = U32(Info + 32);

  if (Compression == 0) {
    if (BitsPerPixel == 16) {
      const std::uint32_t Masks[3] = {0x7C00, 0x03E0, 0x001F};
      // The default 5-5-5 masks go into the first three palette entries, low byte first, just as a
      // file's own masks are read into them: 0x7C00 becomes 00 7C 00 00. DecodeBMPPixels then
      // needs only one way to fetch masks.
      for (int I = 0; I < 3; ++I)
        for (int B = 0; B < 4; ++B) Palette[I][B] = static_cast<std::uint8_t>(Masks[I] >> (8 * B));
    }
  } else if (Compression == 3) {
    if (BitsPerPixel == 16) In.Read(Palette.data(), 12);  // read from offset 54
  } else {
    return false;
  }

  if (BitsPerPixel < 16) {
    // A count of 0 stands for the full table: 16 entries at 4 bits, 256 at 8.
    const std::uint64_t N = ColoursUsed != 0 ? ColoursUsed : (1u << BitsPerPixel);
    // The palette holds 256 entries: of a longer table the first 256 are taken.
    const std::uint64_t Entries = std::min<std::uint64_t>(N, 256);
    // The table follows the info header, which starts at offset 14: a 108-byte header puts it at
    // 122, a 40-byte one at 54. The 64-bit sum cannot wrap for a huge header size.
    In.Seek(HeaderSize > 40 ? 14 + std::uint64_t{HeaderSize} : 54);
    TBytes Table = In.TryTake(Entries * 4);
    if (Table.size() != Entries * 4) return false;
    std::memcpy(Palette.data(), Table.data(), Table.size());
  }

  In.Seek(PixelOffset);
  // Empty, negative and oversized pictures are refused before anything is
  // allocated.
  if (!SideAccepted(FileWidth) || !SideAccepted(FileHeight < 0 ? -FileHeight : FileHeight)) return false;
  const std::int64_t Stride = RowStride(Width, BitsPerPixel);
  const std::int64_t Needed = Stride * Height;
  ImageSize = static_cast<std::int32_t>(SizeField != 0 ? SizeField : static_cast<std::uint32_t>(Needed));

  switch (BitsPerPixel) {
    case 32: {
      // Four-byte pixels fill whole 4-byte units, so these rows have no padding and can be copied
      // in one piece.
      TBytes Block = In.TryTake(std::uint64_t(Width) * std::uint64_t(Height) * 4);
      if (Block.empty()) return false;
      Pixels.assign(Block.begin(), Block.end());
      SwapRedBlue();
      break;
    }
    case 4:
    case 8:
    case 16:
    case 24: {
      // The conversion walks Height full rows, so a size field smaller than
      // that is replaced by the computed size: the block read always covers
      // every row it reads from.
      const std::uint64_t BlockSize = std::max<std::uint64_t>(SizeField, static_cast<std::uint64_t>(Needed));
      TBytes Block = In.TryTake(BlockSize);
      if (Block.empty()) return false;
      DecodeBMPPixels(Block, Stride);
      // Set only after the decoding, which chooses its branch by the file's own depth.
      BitsPerPixel = 32;
      break;
    }
    default: return false;
  }
  // BMP pictures are made opaque, so the fourth byte of a 32-bit file is overwritten too.
  SetAlpha(255);
  return true;
}

// Block must hold Height rows of Stride bytes, which ReadBMP ensures. Rows are stepped by Stride,
// not by the bytes used, so padding is passed over.
void TGLBMP::DecodeBMPPixels(TBytes Block, std::int64_t Stride) {
  Allocate(Pixels, std::size_t(Width) * std::size_t(Height) * 4);
  const std::uint8_t* Row = Block.data();
  std::uint8_t* Out = Pixels.data();
  // Colour table entries are stored blue, green, red; the fourth byte is not used.
  auto Entry = [&](unsigned Index, std::uint8_t* Pixel) {
    Pixel[0] = Palette[Index][2];
    Pixel[1] = Palette[Index][1];
    Pixel[2] = Palette[Index][0];
  };
  switch (BitsPerPixel) {
    // The padding is what the stride adds to the colour bytes: 16 - 15 = 1 for a row of five
    // pixels.
    case 24: ExpandRGB(Row, static_cast<std::size_t>(Stride - 3 * std::int64_t{Width}), true); break;
    case 16: {
      const std::uint32_t RedMask = U32(Palette[0].data()), GreenMask = U32(Palette[1].data()),
                          BlueMask = U32(Palette[2].data());
      const int RedShift = MaskShift(RedMask), GreenShift = MaskShift(GreenMask);
      const int RedBits = MaskBitCount(RedMask), GreenBits = MaskBitCount(GreenMask), BlueBits = MaskBitCount(BlueMask);
      for (std::int32_t Y = 0; Y < Height; ++Y, Row += Stride)
        for (std::int32_t X = 0; X < Width; ++X, Out += 4) {
          const std::uint32_t W = U16(Row + 2 * X);
          // With the 5-5-5 masks the word 0x4210 gives (0x4210 & 0x7C00) >> 10 = 16, which expands
          // to 132; green and blue come to 132 as well, a mid grey.
          Out[0] = ExpandBits((W & RedMask) >> RedShift, RedBits);
          Out[1] = ExpandBits((W & GreenMask) >> GreenShift, GreenBits);
          Out[2] = ExpandBits(W & BlueMask, BlueBits);  // no shift: right for masks at bit 0
        }
      break;
    }
    case 8:
      for (std::int32_t Y = 0; Y < Height; ++Y, Row += Stride)
        for (std::int32_t X = 0; X < Width; ++X, Out += 4) Entry(Row[X], Out);
      break;
    case 4:
      for (std::int32_t Y = 0; Y < Height; ++Y, Row += Stride)
        for (std::int32_t X = 0; X < Width; ++X, Out += 4) {
          const std::uint8_t Byte = Row[X / 2];
          // The high half of a byte is the left pixel: 0xA3 gives entries 10 and 3. In a row of
          // odd width the last low half is not read.
          Entry((X % 2 == 0) ? Byte >> 4 : Byte & 0x0F, Out);
        }
      break;
    default: break;  // only 4, 8, 16 and 24 bits come here
  }
}

// ---------------------------------------------------------------- TGA

bool TGLBMP::LoadTGA(const std::string& FileName) { return FileExists(FileName) && ReadTGA(ReadWholeFile(FileName)); }

bool TGLBMP::ReadTGA(TBytes File) {
  FreeImage();
  TByteReader In(File);
  std::uint8_t Header[18];
  In.Read(Header, sizeof Header);
  // Only uncompressed true-colour pictures without a colour map go on; run-length coded ones are
  // refused here.
  if (Header[2] != 2 || Header[1] != 0) return false;
  Width = U16(Header + 12);
  Height = U16(Header + 14);
  BitsPerPixel = Header[16];
  if (BitsPerPixel != 24 && BitsPerPixel != 32) return false;
  if (!SideAccepted(Width) || !SideAccepted(Height)) return false;
  ImageSize = Width * Height * (BitsPerPixel / 8);
  // The first header byte is the length of an identification field between header and pixels: with
  // 10 the pixels start at 28.
  In.Seek(18u + Header[0]);
  TBytes Block = In.TryTake(static_cast<std::uint64_t>(ImageSize));
  if (Block.empty()) return false;
  if (BitsPerPixel == 32) {
    Pixels.assign(Block.begin(), Block.end());  // the file's alpha stays
  } else {
    Allocate(Pixels, std::size_t(Width) * std::size_t(Height) * 4);
    // TGA rows are packed, hence no padding. Swap is false because SwapRedBlue below serves both
    // depths; swapping here too would undo it.
    ExpandRGB(Block.data(), 0, false);
    SetAlpha(255);
  }
  SwapRedBlue();
  return true;
}

// ---------------------------------------------------------------- JPEG

namespace {

// libjpeg reports errors through error_exit, which must not return; it
// jumps back into ReadJPEG's frame, past libjpeg's C frames only.
struct TJPEGErrors {
  // Must stay the first member: libjpeg knows only the address of Manager, and JPEGErrorExit casts
  // it back to the whole struct.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void JPEGErrorExit(j_common_ptr Info) {
  auto* Errors = reinterpret_cast<TJPEGErrors*>(Info->err);
  (*Info->err->format_message)(Info, Errors->Message);
  std::longjmp(Errors->Jump, 1);
}

void JPEGQuiet(j_common_ptr, int) {}  // warnings (a cut-off file among them) are no failure

// Tells how far the decoding came: ReadJPEG answers Header with false, turns Decode into an
// EJPEGError and takes the picture on Done.
enum class TJPEGStep { Header, Decode, Done };

// Decodes into Out (RGBA, bottom row first). Only trivially destructible
// objects live in this frame, so the jump back from error_exit is sound.
TJPEGStep DecodeJPEG(const std::uint8_t* Data, std::size_t Size, std::vector<std::uint8_t>& Out,
                     std::vector<std::uint8_t>& Row, std::int32_t& W, std::int32_t& H, char* Message) {
  jpeg_decompress_struct Info;
  TJPEGErrors Errors;
  // This fills in libjpeg's default handlers, so the two replacements must come after it.
  Info.err = jpeg_std_error(&Errors.Manager);
  Errors.Manager.error_exit = JPEGErrorExit;
  Errors.Manager.emit_message = JPEGQuiet;
  // Volatile because it changes between setjmp and longjmp; an ordinary local could have an
  // indeterminate value after the jump.
  volatile TJPEGStep Step = TJPEGStep::Header;
  if (setjmp(Errors.Jump)) {
    jpeg_destroy_decompress(&Info);
    // Copied to the caller's buffer because Errors ends with this frame.
    std::memcpy(Message, Errors.Message, JMSG_LENGTH_MAX);
    return Step;
  }
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, Data, static_cast<unsigned long>(Size));
  jpeg_read_header(&Info, TRUE);
  // CMYK and YCCK pictures have no RGB conversion in libjpeg: refused.
  if (Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK ||
      !SideAccepted(Info.image_width) || !SideAccepted(Info.image_height)) {
    jpeg_destroy_decompress(&Info);
    return TJPEGStep::Header;
  }
  // From here on an error counts as a damaged picture rather than as a file that is no usable
  // JPEG.
  Step = TJPEGStep::Decode;
  Info.out_color_space = JCS_RGB;
  Info.scale_num = Info.scale_denom = 1;
  jpeg_start_decompress(&Info);
  W = static_cast<std::int32_t>(Info.output_width);
  H = static_cast<std::int32_t>(Info.output_height);
  try {
    // Filling with 255 sets the alpha, since the copy below writes only three bytes of each pixel.
    Out.assign(std::size_t(W) * std::size_t(H) * 4, 255);
    Row.resize(std::size_t(W) * 3);
  } catch (const std::bad_alloc&) {
    // The decompressor has no destructor, so its memory is released by hand before the exception
    // leaves.
    jpeg_destroy_decompress(&Info);
    throw;
  }
  while (Info.output_scanline < Info.output_height) {
    JSAMPROW Rows[1] = {Row.data()};
    // Taken before the read, which moves output_scanline on.
    const std::size_t Y = Info.output_scanline;
    if (jpeg_read_scanlines(&Info, Rows, 1) != 1) break;
    // libjpeg delivers the top row first, so rows are stored from the end: with H = 4, row 0 goes
    // to row 3 of Out.
    std::uint8_t* Target = Out.data() + (std::size_t(H) - 1 - Y) * std::size_t(W) * 4;
    for (std::int32_t X = 0; X < W; ++X) std::memcpy(Target + 4 * X, Row.data() + 3 * X, 3);
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return TJPEGStep::Done;
}

}  // namespace

bool TGLBMP::LoadJPEG(const std::string& FileName) {
  if (!FileExists(FileName)) return false;
  std::vector<std::uint8_t> File;
  // Only this loader catches reading errors; those for BMP and TGA let them through to the caller.
  try {
    File = ReadWholeFile(FileName);
  } catch (const Exception&) {
    return false;  // an unreadable file is no picture, silently
  }
  return ReadJPEG(File);
}

bool TGLBMP::ReadJPEG(TBytes File) {
  FreeImage();
  if (File.empty()) return false;
  // Both buffers live here and not in DecodeJPEG, where a longjmp would pass over their
  // destructors.
  std::vector<std::uint8_t> Decoded, Row;
  std::int32_t W = 0, H = 0;
  char Message[JMSG_LENGTH_MAX] = {};
  TJPEGStep Result;
  try {
    Result = DecodeJPEG(File.data(), File.size(), Decoded, Row, W, H, Message);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  if (Result == TJPEGStep::Header) return false;
  if (Result == TJPEGStep::Decode) throw EJPEGError(Message);
  // The picture's fields change only after a complete decoding.
  Width = W;
  Height = H;
  BitsPerPixel = 32;
  Pixels = std::move(Decoded);
  return true;
}
