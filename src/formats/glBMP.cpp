#include "glBMP.h"

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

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
  explicit TByteReader(TGLBMP::TBytes Bytes) : Bytes_(Bytes) {}
  void Seek(std::uint64_t Position) { At_ = Position; }
  std::uint64_t Remaining() const { return At_ >= Bytes_.size() ? 0 : Bytes_.size() - At_; }
  // The next Count bytes, or an empty span when fewer remain.
  TGLBMP::TBytes TryTake(std::uint64_t Count) {
    if (Count > Remaining()) return {};
    TGLBMP::TBytes Part = Bytes_.subspan(static_cast<std::size_t>(At_), static_cast<std::size_t>(Count));
    At_ += Count;
    return Part;
  }
  void Read(void* Buffer, std::size_t Count) {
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

std::int64_t RowStride(std::int64_t Width, std::int64_t Bits) { return ((Width * Bits + 31) / 32) * 4; }

int MaskShift(std::uint32_t Mask) { return Mask == 0 ? 0 : std::countr_zero(Mask); }

int MaskBitCount(std::uint32_t Mask) { return std::popcount(Mask); }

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

TGLBMP::TGLBMP(const std::string& FileName) { LoadFromFile(FileName); }

TGLBMP::~TGLBMP() {
  FreeImage();
  // At the end of the process no context is current: the texture then goes
  // with the context, and no GL call is made without one.
  if (TextureID != 0 && ContextIsCurrent()) glDeleteTextures(1, &TextureID);
}

std::string TGLBMP::ExtensionOf(const std::string& FileName) {
  std::size_t Dot = FileName.rfind('.');
  if (Dot == std::string::npos || FileName.find_first_of("\\:/", Dot) != std::string::npos) return "";
  return FileName.substr(Dot);
}

bool TGLBMP::LoadFromFile(const std::string& FileName) {
  FreeImage();
  FailReason.clear();
  FileBitsPerPixel = 0;
  std::string Extension = UpperCase(ExtensionOf(FileName));
  if (Extension == ".BMP") return LoadBMP(FileName);
  if (Extension == ".JPG") return LoadJPEG(FileName);
  if (Extension == ".TGA") return LoadTGA(FileName);
  if (Extension == ".PNG") return LoadPNG(FileName);
  return Fail("unsupported extension");
}

void TGLBMP::UploadTexture(bool Compressed, bool Anisotropic) {
  if (Pixels.empty()) return;
  if (TextureID != 0) glDeleteTextures(1, &TextureID);
  glGenTextures(1, &TextureID);
  glBindTexture(GL_TEXTURE_2D, TextureID);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(WrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(WrapT));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
  GLfloat Anisotropy = 1.0f;
  if (Anisotropic) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &Anisotropy);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, Anisotropy);
  gluBuild2DMipmaps(GL_TEXTURE_2D, Compressed ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT : GL_RGBA, Width, Height, GL_RGBA,
                    GL_UNSIGNED_BYTE, Pixels.data());
}

void TGLBMP::Bind() {
  // Without a texture the one bound before stays bound.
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
    default: break;
  }
  // Magnification uses no mipmaps, so only two values are accepted; others leave the filter as it
  // was.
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

void TGLBMP::FreeImage() { std::vector<std::uint8_t>().swap(Pixels); }

// ---------------------------------------------------------------- shared

namespace {

// Why a side is refused, or nothing.
std::string SideFault(std::int64_t W, std::int64_t H) {
  if (W <= 0 || H <= 0) return "empty picture";
  if (W > MaxPictureSide || H > MaxPictureSide) return "picture larger than 16384 pixels";
  return "";
}

// The most Pixels a compressed file may decode to: no real file of the
// compressed formats expands more than this, and a small forged one cannot
// claim a huge picture before any of its data is seen.
std::uint64_t PictureBudget(std::uint64_t FileSize) {
  return std::max<std::uint64_t>(std::uint64_t{128} << 20, FileSize * 2048);
}

}  // namespace

bool TGLBMP::Fail(std::string Reason) {
  FreeImage();
  FailReason = std::move(Reason);
  return false;
}

namespace {

// Bottom row first from top row first, and back.
void FlipRows(std::vector<std::uint8_t>& Pixels, std::int32_t Width, std::int32_t Height) {
  const std::size_t Row = std::size_t(Width) * 4;
  for (std::int32_t Y = 0; Y < Height / 2; ++Y)
    std::swap_ranges(Pixels.begin() + std::ptrdiff_t(Y * Row), Pixels.begin() + std::ptrdiff_t((Y + 1) * Row),
                     Pixels.begin() + std::ptrdiff_t((std::size_t(Height) - 1 - Y) * Row));
}

void MirrorRows(std::vector<std::uint8_t>& Pixels, std::int32_t Width, std::int32_t Height) {
  auto* P = reinterpret_cast<std::uint32_t*>(Pixels.data());
  for (std::int32_t Y = 0; Y < Height; ++Y) std::reverse(P + std::size_t(Y) * Width, P + std::size_t(Y + 1) * Width);
}

// Runs a reader: out of memory becomes the run time's error, and a header
// the file ends inside says so in the reason too.
template <typename TRead>
bool Guarded(TGLBMP& Picture, TRead Read) {
  Picture.FreeImage();
  Picture.FailReason.clear();
  Picture.FileBitsPerPixel = 0;
  try {
    return Read();
  } catch (const std::bad_alloc&) {
    Picture.FreeImage();
    Picture.FailReason = "out of memory";
    throw EOutOfMemory();
  } catch (const EInOutError&) {
    Picture.FreeImage();
    Picture.FailReason = "cut off";
    throw;
  }
}

}  // namespace

// ---------------------------------------------------------------- BMP

bool TGLBMP::LoadBMP(const std::string& FileName) {
  if (!FileExists(FileName)) return Fail("missing");
  return ReadBMP(ReadWholeFile(FileName));
}

bool TGLBMP::ReadBMP(TBytes File) { return Guarded(*this, [&] { return ReadBMPPicture(File); }); }

bool TGLBMP::ReadBMPPicture(TBytes File) {
  TByteReader In(File);
  std::uint8_t FileHeader[14];
  In.Read(FileHeader, sizeof FileHeader);
  if (U16(FileHeader) != 0x4D42) return Fail("not a BMP file");
  const std::uint32_t PixelOffset = U32(FileHeader + 10);

  std::uint8_t Info[40];
  In.Read(Info, sizeof Info);
  const std::uint32_t HeaderSize = U32(Info);
  if (HeaderSize == 12) return Fail("BMP with a 12-byte header");
  const std::int32_t FileWidth = static_cast<std::int32_t>(U32(Info + 4));
  const std::int64_t FileHeight = static_cast<std::int32_t>(U32(Info + 8));
  const bool TopDown = FileHeight < 0;
  const std::int64_t AbsHeight = TopDown ? -FileHeight : FileHeight;
  Width = FileWidth;
  Height = static_cast<std::int32_t>(std::min<std::int64_t>(AbsHeight, INT32_MAX));
  BitsPerPixel = U16(Info + 14);
  FileBitsPerPixel = BitsPerPixel;
  const std::uint32_t Compression = U32(Info + 16);
  const std::uint32_t SizeField = U32(Info + 20);
  const std::uint32_t ColoursUsed = U32(Info + 32);

  // Red, green, blue and alpha masks of 16 and 32-bit words; an alpha mask
  // of 0 means no alpha.
  std::uint32_t Masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
  bool Masked = BitsPerPixel == 16;
  if (Compression == 0) {
  } else if (Compression == 3 || Compression == 6) {
    if (BitsPerPixel == 16 || BitsPerPixel == 32) {
      // Read from offset 54, directly after the 40 bytes: the longer
      // headers hold their masks there, and their alpha mask next.
      const bool AlphaMask = Compression == 6 || HeaderSize == 108 || HeaderSize == 124;
      std::uint8_t Bytes[16];
      In.Read(Bytes, AlphaMask ? 16 : 12);
      for (int I = 0; I < (AlphaMask ? 4 : 3); ++I) Masks[I] = U32(Bytes + 4 * I);
      Masked = true;
    }
  } else if (Compression == 1 || Compression == 2) {
    return Fail("run-length BMP");
  } else if (Compression == 4) {
    return Fail("JPEG in a BMP");
  } else if (Compression == 5) {
    return Fail("PNG in a BMP");
  } else {
    return Fail("BMP compression " + std::to_string(Compression));
  }
  if (Masked)
    for (int I = 0; I < 4; ++I)
      for (int B = 0; B < 4; ++B) Palette[I][B] = static_cast<std::uint8_t>(Masks[I] >> (8 * B));
  if (BitsPerPixel != 4 && BitsPerPixel != 8 && BitsPerPixel != 16 && BitsPerPixel != 24 && BitsPerPixel != 32)
    return Fail(std::to_string(BitsPerPixel) + "-bit BMP");

  if (BitsPerPixel < 16) {
    const std::uint64_t N = ColoursUsed != 0 ? ColoursUsed : (1u << BitsPerPixel);
    // The palette holds 256 entries: of a longer table the first 256 are taken.
    const std::uint64_t Entries = std::min<std::uint64_t>(N, 256);
    In.Seek(HeaderSize > 40 ? 14 + std::uint64_t{HeaderSize} : 54);
    TBytes Table = In.TryTake(Entries * 4);
    if (Table.size() != Entries * 4) return Fail("cut off");
    std::memcpy(Palette.data(), Table.data(), Table.size());
  }

  In.Seek(PixelOffset);
  // Empty, negative and oversized pictures are refused before anything is
  // allocated.
  if (std::string Fault = SideFault(FileWidth, AbsHeight); !Fault.empty()) return Fail(Fault);
  const std::int64_t Stride = RowStride(Width, BitsPerPixel);
  const std::int64_t Needed = Stride * Height;
  ImageSize = static_cast<std::int32_t>(SizeField != 0 ? SizeField : static_cast<std::uint32_t>(Needed));

  bool HasAlpha = false;
  if (BitsPerPixel == 32) {
    TBytes Block = In.TryTake(std::uint64_t(Width) * std::uint64_t(Height) * 4);
    if (Block.empty()) return Fail("cut off");
    if (Masked) {
      DecodeMaskedPixels(Block, std::int64_t{Width} * 4, Masks);
      HasAlpha = Masks[3] != 0;
    } else {
      Allocate(Pixels, Block.size());
      std::memcpy(Pixels.data(), Block.data(), Block.size());
      SwapRedBlue();
    }
  } else {
    // The conversion walks Height full rows, so a size field smaller than
    // that is replaced by the computed size: the block read always covers
    // every row it reads from.
    const std::uint64_t BlockSize = std::max<std::uint64_t>(SizeField, static_cast<std::uint64_t>(Needed));
    TBytes Block = In.TryTake(BlockSize);
    if (Block.empty()) return Fail("cut off");
    if (BitsPerPixel == 16) {
      DecodeMaskedPixels(Block, Stride, Masks);
      HasAlpha = Masks[3] != 0;
    } else {
      DecodeBMPPixels(Block, Stride);
    }
    BitsPerPixel = 32;
  }
  if (!HasAlpha) SetAlpha(255);
  if (TopDown) FlipRows(Pixels, Width, Height);
  return true;
}

namespace {

// A channel of a word, brought to 8 bits: a narrower one widened by
// repeating its bits, a wider one keeping its top 8.
struct TChannel {
  std::uint32_t Mask;
  int Shift, Bits;
  explicit TChannel(std::uint32_t M) : Mask(M), Shift(MaskShift(M)), Bits(MaskBitCount(M)) {}
  std::uint8_t Of(std::uint32_t Word) const {
    const std::uint32_t V = (Word & Mask) >> Shift;
    return Bits > 8 ? static_cast<std::uint8_t>((V >> (Bits - 8)) & 0xFF) : ExpandBits(V, Bits);
  }
};

}  // namespace

void TGLBMP::DecodeMaskedPixels(TBytes Block, std::int64_t Stride, const std::uint32_t (&Masks)[4]) {
  Allocate(Pixels, std::size_t(Width) * std::size_t(Height) * 4);
  const TChannel Red(Masks[0]), Green(Masks[1]), Blue(Masks[2]), Alpha(Masks[3]);
  const bool Wide = BitsPerPixel == 32;
  const std::uint8_t* Row = Block.data();
  std::uint8_t* Out = Pixels.data();
  for (std::int32_t Y = 0; Y < Height; ++Y, Row += Stride)
    for (std::int32_t X = 0; X < Width; ++X, Out += 4) {
      const std::uint32_t W = Wide ? U32(Row + 4 * X) : U16(Row + 2 * X);
      Out[0] = Red.Of(W);
      Out[1] = Green.Of(W);
      Out[2] = Blue.Of(W);
      Out[3] = Alpha.Of(W);
    }
}

void TGLBMP::DecodeBMPPixels(TBytes Block, std::int64_t Stride) {
  Allocate(Pixels, std::size_t(Width) * std::size_t(Height) * 4);
  const std::uint8_t* Row = Block.data();
  std::uint8_t* Out = Pixels.data();
  auto Entry = [&](unsigned Index, std::uint8_t* Pixel) {
    Pixel[0] = Palette[Index][2];
    Pixel[1] = Palette[Index][1];
    Pixel[2] = Palette[Index][0];
  };
  switch (BitsPerPixel) {
    case 24: ExpandRGB(Row, static_cast<std::size_t>(Stride - 3 * std::int64_t{Width}), true); break;
    case 8:
      for (std::int32_t Y = 0; Y < Height; ++Y, Row += Stride)
        for (std::int32_t X = 0; X < Width; ++X, Out += 4) Entry(Row[X], Out);
      break;
    case 4:
      for (std::int32_t Y = 0; Y < Height; ++Y, Row += Stride)
        for (std::int32_t X = 0; X < Width; ++X, Out += 4) {
          const std::uint8_t Byte = Row[X / 2];
          Entry((X % 2 == 0) ? Byte >> 4 : Byte & 0x0F, Out);
        }
      break;
    default: break;  // only 4, 8 and 24 bits come here
  }
}

// ---------------------------------------------------------------- TGA

namespace {

// One stored pixel (grey, blue-green-red, or blue-green-red-alpha) as red,
// green, blue, alpha.
template <int Size>
void TGAPixel(const std::uint8_t* S, std::uint8_t* D) {
  if constexpr (Size == 1) {
    D[0] = D[1] = D[2] = S[0];
    D[3] = 255;
  } else {
    D[0] = S[2];
    D[1] = S[1];
    D[2] = S[0];
    D[3] = Size == 4 ? S[3] : 255;
  }
}

// Decodes Count pixels in file order into Out; false if a packet runs past
// the picture or the data. Consumed is the number of bytes read.
template <int Size>
const char* DecodeTGAPixels(TGLBMP::TBytes Data, bool RunLength, std::size_t Count, std::uint8_t* Out,
                            std::size_t& Consumed) {
  const std::uint8_t* P = Data.data();
  const std::uint8_t* End = P + Data.size();
  if (!RunLength) {
    for (std::size_t I = 0; I < Count; ++I, P += Size, Out += 4) TGAPixel<Size>(P, Out);
    Consumed = Count * Size;
    return nullptr;
  }
  std::size_t Done = 0;
  while (Done < Count) {
    if (P == End) return "cut off";
    const std::uint8_t Packet = *P++;
    const std::size_t N = (Packet & 0x7F) + 1u;
    if (N > Count - Done) return "run-length packet past the picture";
    if (Packet & 0x80) {
      if (End - P < Size) return "cut off";
      std::uint8_t Pixel[4];
      TGAPixel<Size>(P, Pixel);
      P += Size;
      for (std::size_t I = 0; I < N; ++I, Out += 4) std::memcpy(Out, Pixel, 4);
    } else {
      if (static_cast<std::size_t>(End - P) < N * Size) return "cut off";
      for (std::size_t I = 0; I < N; ++I, P += Size, Out += 4) TGAPixel<Size>(P, Out);
    }
    Done += N;
  }
  Consumed = static_cast<std::size_t>(P - Data.data());
  return nullptr;
}

}  // namespace

bool TGLBMP::LoadTGA(const std::string& FileName) {
  if (!FileExists(FileName)) return Fail("missing");
  return ReadTGA(ReadWholeFile(FileName));
}

bool TGLBMP::ReadTGA(TBytes File) { return Guarded(*this, [&] { return ReadTGAPicture(File); }); }

bool TGLBMP::ReadTGAPicture(TBytes File) {
  TByteReader In(File);
  std::uint8_t Header[18];
  In.Read(Header, sizeof Header);
  const std::uint8_t MapType = Header[1], Type = Header[2], Descriptor = Header[17];
  if (Type == 1) return Fail("colour-mapped TGA");
  if (Type == 9) return Fail("run-length colour-mapped TGA");
  if (Type != 2 && Type != 3 && Type != 10 && Type != 11)
    return Fail(Type == 0 ? "TGA without a picture" : "TGA image type " + std::to_string(Type));
  if (MapType != 0) return Fail("TGA with a colour map");
  const bool Grey = Type == 3 || Type == 11, RunLength = Type >= 10;
  Width = U16(Header + 12);
  Height = U16(Header + 14);
  BitsPerPixel = Header[16];
  FileBitsPerPixel = BitsPerPixel;
  if (Grey ? BitsPerPixel != 8 : BitsPerPixel != 24 && BitsPerPixel != 32)
    return Fail(std::to_string(BitsPerPixel) + (Grey ? "-bit grey TGA" : "-bit TGA"));
  if (std::string Fault = SideFault(Width, Height); !Fault.empty()) return Fail(Fault);
  const std::size_t Size = std::size_t(BitsPerPixel / 8), Count = std::size_t(Width) * std::size_t(Height);
  In.Seek(18u + Header[0]);
  // A packet covers at most 128 pixels: a file with fewer bytes than that
  // many packets cannot hold the picture, whatever it claims.
  const std::uint64_t Least = RunLength ? (Count + 127) / 128 * (1 + Size) : Count * Size;
  if (In.Remaining() < Least) return Fail("cut off");
  TBytes Data = In.TryTake(RunLength ? In.Remaining() : Least);
  Allocate(Pixels, Count * 4);
  std::size_t Consumed = 0;
  const char* Fault = Size == 1   ? DecodeTGAPixels<1>(Data, RunLength, Count, Pixels.data(), Consumed)
                      : Size == 3 ? DecodeTGAPixels<3>(Data, RunLength, Count, Pixels.data(), Consumed)
                                  : DecodeTGAPixels<4>(Data, RunLength, Count, Pixels.data(), Consumed);
  if (Fault) return Fail(Fault);
  ImageSize = static_cast<std::int32_t>(Consumed);
  if (Descriptor & 0x20) FlipRows(Pixels, Width, Height);     // stored top row first
  if (Descriptor & 0x10) MirrorRows(Pixels, Width, Height);   // stored right to left
  return true;
}

// ---------------------------------------------------------------- JPEG

namespace {

// libjpeg reports errors through error_exit, which must not return; it
// jumps back into DecodeJPEG's frame, past libjpeg's C frames only. The
// warning that the data ended before the picture jumps back too.
struct TJPEGErrors {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  bool CutOff = false;
  bool OutOfMemory = false;
  bool Progressive = false;
  bool Arithmetic = false;
  bool SourceEnded = false;
  bool PictureRead = false;  // every row decoded: what follows may be missing
  const char* Reason = nullptr;
};

void JPEGErrorExit(j_common_ptr Info) {
  auto* Errors = reinterpret_cast<TJPEGErrors*>(Info->err);
  (*Info->err->format_message)(Info, Errors->Message);
  Errors->OutOfMemory = Info->err->msg_code == JERR_OUT_OF_MEMORY;
  std::longjmp(Errors->Jump, 1);
}

void JPEGMessage(j_common_ptr Info, int Level) {
  auto* Errors = reinterpret_cast<TJPEGErrors*>(Info->err);
  // Data that ends before the picture fails at once, before the rest is
  // decoded as grey: a marker inside a scan's data (the source puts an end
  // marker where the file ends), or, in a progressive file, the end of the
  // file before its end marker (a later scan may be missing; arithmetic
  // decoding takes a marker as zeros without a word). A Huffman-coded
  // baseline file of which only the end marker is missing is whole: libjpeg
  // reads ahead into it, and only a marker where data is needed counts.
  const int Code = Info->err->msg_code;
  if (Code == JWRN_JPEG_EOF) Errors->SourceEnded = true;
  if (Level < 0 && !Errors->PictureRead &&
      (Code == JWRN_HIT_MARKER || (Code == JWRN_JPEG_EOF && (Errors->Progressive || Errors->Arithmetic)))) {
    Errors->CutOff = true;
    std::longjmp(Errors->Jump, 1);
  }
}

// Grows a buffer to Size bytes, at most to Final, geometrically; false when
// the memory is not there.
bool Grow(std::vector<std::uint8_t>& Buffer, std::size_t Size, std::size_t Final) {
  try {
    if (Size > Buffer.capacity()) Buffer.reserve(std::min(Final, std::max(Size, Buffer.capacity() * 2)));
    Buffer.resize(Size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The bytes of entropy-coded scan data in a JPEG file: after each SOS
// segment, up to the next marker other than a restart marker (a stuffed
// 0xFF 0x00 is data). Comments, application segments, tables and bytes
// between segments are not counted: a file padded with them does not buy
// its scans more work.
std::uint64_t ScanDataBytes(const std::uint8_t* Data, std::size_t Size) {
  auto IsRestart = [](std::uint8_t M) { return M >= 0xD0 && M <= 0xD7; };
  std::uint64_t Bytes = 0;
  std::size_t At = 0;
  while (At + 1 < Size) {
    if (Data[At] != 0xFF || Data[At + 1] == 0xFF) {  // a byte between segments, or a fill byte
      ++At;
      continue;
    }
    const std::uint8_t Marker = Data[At + 1];
    if (Marker == 0xD9) break;
    if (Marker == 0xD8 || Marker == 0x01 || Marker == 0x00 || IsRestart(Marker)) {  // no length
      At += 2;
      continue;
    }
    if (At + 4 > Size) break;
    At += 2 + (std::size_t(Data[At + 2]) << 8 | Data[At + 3]);
    if (Marker != 0xDA) continue;
    const std::size_t Start = std::min(At, Size);
    At = Start;
    while (At + 1 < Size && !(Data[At] == 0xFF && Data[At + 1] != 0 && !IsRestart(Data[At + 1]))) ++At;
    if (At + 1 >= Size) At = Size;
    Bytes += At - Start;
  }
  return Bytes;
}

enum class TJPEGOutcome { Header, Decode, Refused, CutOff, TooManyScans, TooMuchWork, OutOfMemory, Done };

std::uint8_t Ink(unsigned A, unsigned B) { return static_cast<std::uint8_t>((A * B + 127) / 255); }

// Decodes into Out (RGBA, top row first), which grows with the rows decoded.
// Only trivially destructible objects live in this frame, so the jump back
// from error_exit is sound.
TJPEGOutcome DecodeJPEG(const std::uint8_t* Data, std::size_t Size, std::vector<std::uint8_t>& Out,
                        std::vector<std::uint8_t>& Row, std::int32_t& W, std::int32_t& H, int& FileComponents,
                        TJPEGErrors& Errors) {
  jpeg_decompress_struct Info;
  Info.err = jpeg_std_error(&Errors.Manager);
  Errors.Manager.error_exit = JPEGErrorExit;
  Errors.Manager.emit_message = JPEGMessage;
  volatile TJPEGOutcome Stage = TJPEGOutcome::Header;
  if (setjmp(Errors.Jump)) {
    jpeg_destroy_decompress(&Info);
    if (Errors.OutOfMemory) return TJPEGOutcome::OutOfMemory;
    if (Errors.CutOff || (Stage == TJPEGOutcome::Header && Errors.SourceEnded)) return TJPEGOutcome::CutOff;
    return Stage;
  }
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, Data, static_cast<unsigned long>(Size));
  jpeg_read_header(&Info, TRUE);
  FileComponents = Info.num_components;
  auto Refuse = [&](const char* Reason) {
    Errors.Reason = Reason;
    jpeg_destroy_decompress(&Info);
    return TJPEGOutcome::Refused;
  };
  if (Info.image_width == 0 || Info.image_height == 0) return Refuse("empty picture");
  if (Info.image_width > JDIMENSION(MaxPictureSide) || Info.image_height > JDIMENSION(MaxPictureSide))
    return Refuse("picture larger than 16384 pixels");
  if (std::uint64_t{Info.image_width} * Info.image_height * 4 > PictureBudget(Size))
    return Refuse("picture too large for its file");
  const bool Progressive = jpeg_has_multiple_scans(&Info);
  Errors.Arithmetic = Info.arith_code;
  if (Progressive) {
    // The whole picture's coefficients are held while the scans arrive:
    // bounded by what the file can describe (a block's DC value takes at
    // least a bit of the file).
    std::uint64_t Coefficients = 0;
    for (int C = 0; C < Info.num_components; ++C)
      Coefficients += std::uint64_t{Info.comp_info[C].width_in_blocks} * Info.comp_info[C].height_in_blocks * 128;
    if (Coefficients > std::uint64_t{Size} * 1024 + (std::uint64_t{16} << 20))
      return Refuse("progressive picture too large for its file");
    Info.buffered_image = TRUE;
    Errors.Progressive = true;
  }
  const bool CMYK = Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK;
  const bool Inverted = Info.saw_Adobe_marker;
  Stage = TJPEGOutcome::Decode;
  // libjpeg-turbo writes RGBA rows straight into the picture; CMYK comes
  // out as inks, converted below.
  Info.out_color_space = CMYK ? JCS_CMYK : JCS_EXT_RGBA;
  Info.scale_num = Info.scale_denom = 1;
  jpeg_start_decompress(&Info);
  if (Progressive) {
    // Every scan is read before any row is made, counting them, and the
    // blocks they pass over: many scans over a large picture from a small
    // file would take seconds (a scan over a flat picture costs the file
    // next to nothing), so their work is bounded by the bytes of scan data
    // (a Huffman-coded first DC scan takes at least a bit a block; real
    // files pass over each block some ten times at most), plus a fixed
    // amount for small and arithmetic-coded pictures.
    const std::uint64_t WorkBudget = ScanDataBytes(Data, Size) * 32 + (std::uint64_t{4} << 20);
    std::uint64_t Work = 0;
    auto AddScan = [&] {
      for (int C = 0; C < Info.comps_in_scan; ++C)
        Work += std::uint64_t{Info.cur_comp_info[C]->width_in_blocks} * Info.cur_comp_info[C]->height_in_blocks;
    };
    AddScan();
    for (;;) {
      const int Status = jpeg_consume_input(&Info);
      if (Status == JPEG_REACHED_EOI) break;
      if (Status == JPEG_REACHED_SOS) AddScan();
      if (Info.input_scan_number > MaxJPEGScans) {
        jpeg_destroy_decompress(&Info);
        return TJPEGOutcome::TooManyScans;
      }
      if (Work > WorkBudget) {
        jpeg_destroy_decompress(&Info);
        return TJPEGOutcome::TooMuchWork;
      }
      if (Status == JPEG_SUSPENDED) {  // no more data, yet no end marker
        jpeg_destroy_decompress(&Info);
        return TJPEGOutcome::CutOff;
      }
    }
    jpeg_start_output(&Info, Info.input_scan_number);
  }
  W = static_cast<std::int32_t>(Info.output_width);
  H = static_cast<std::int32_t>(Info.output_height);
  const std::size_t RowBytes = std::size_t(W) * 4, Final = RowBytes * std::size_t(H);
  // A picture that its file can plausibly hold is allocated at once; a
  // larger claim grows with the rows that really come.
  if (Final <= 64 * std::size_t(Size) + (std::size_t(1) << 20)) {
    try {
      Out.reserve(Final);
    } catch (const std::bad_alloc&) {
      jpeg_destroy_decompress(&Info);
      return TJPEGOutcome::OutOfMemory;
    }
  }
  if (CMYK && !Grow(Row, RowBytes, RowBytes)) {
    jpeg_destroy_decompress(&Info);
    return TJPEGOutcome::OutOfMemory;
  }
  while (Info.output_scanline < Info.output_height) {
    const std::size_t Y = Info.output_scanline;
    if (!Grow(Out, (Y + 1) * RowBytes, Final)) {
      jpeg_destroy_decompress(&Info);
      return TJPEGOutcome::OutOfMemory;
    }
    std::uint8_t* Target = Out.data() + Y * RowBytes;
    JSAMPROW Rows[1] = {CMYK ? Row.data() : Target};
    if (jpeg_read_scanlines(&Info, Rows, 1) != 1) break;
    if (CMYK) {
      // Adobe files store the inks inverted (255 = no ink).
      const std::uint8_t* S = Row.data();
      for (std::int32_t X = 0; X < W; ++X, S += 4, Target += 4) {
        const unsigned K = Inverted ? S[3] : 255u - S[3];
        Target[0] = Ink(Inverted ? S[0] : 255u - S[0], K);
        Target[1] = Ink(Inverted ? S[1] : 255u - S[1], K);
        Target[2] = Ink(Inverted ? S[2] : 255u - S[2], K);
        Target[3] = 255;
      }
    }
  }
  if (Out.size() != Final) {
    jpeg_destroy_decompress(&Info);
    return TJPEGOutcome::CutOff;
  }
  Errors.PictureRead = true;
  if (Progressive) jpeg_finish_output(&Info);
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return TJPEGOutcome::Done;
}

}  // namespace

bool TGLBMP::LoadJPEG(const std::string& FileName) {
  if (!FileExists(FileName)) return Fail("missing");
  std::vector<std::uint8_t> File;
  try {
    File = ReadWholeFile(FileName);
  } catch (const EOutOfMemory&) {
    throw;
  } catch (const Exception&) {
    return Fail("unreadable file");  // no picture, silently
  }
  return ReadJPEG(File);
}

bool TGLBMP::ReadJPEG(TBytes File) { return Guarded(*this, [&] { return ReadJPEGPicture(File); }); }

bool TGLBMP::ReadJPEGPicture(TBytes File) {
  if (File.empty()) return Fail("empty file");
  std::vector<std::uint8_t> Decoded, Row;
  std::int32_t W = 0, H = 0;
  int Components = 0;
  TJPEGErrors Errors;
  Errors.Message[0] = 0;
  const TJPEGOutcome Outcome = DecodeJPEG(File.data(), File.size(), Decoded, Row, W, H, Components, Errors);
  FileBitsPerPixel = Components * 8;
  switch (Outcome) {
    case TJPEGOutcome::Header: return Fail("not a JPEG file");
    case TJPEGOutcome::Refused: return Fail(Errors.Reason);
    case TJPEGOutcome::CutOff: return Fail("cut off");
    case TJPEGOutcome::TooManyScans: return Fail("progressive JPEG with more than 500 scans");
    case TJPEGOutcome::TooMuchWork: return Fail("progressive JPEG with too many scans for its size");
    case TJPEGOutcome::OutOfMemory: throw std::bad_alloc();
    case TJPEGOutcome::Decode: FailReason = "damaged JPEG data"; throw EJPEGError(Errors.Message);
    case TJPEGOutcome::Done: break;
  }
  Width = W;
  Height = H;
  BitsPerPixel = 32;
  Pixels = std::move(Decoded);
  FlipRows(Pixels, Width, Height);
  return true;
}

// ---------------------------------------------------------------- PNG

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

}  // namespace

bool TGLBMP::LoadPNG(const std::string& FileName) {
  if (!FileExists(FileName)) return Fail("missing");
  std::vector<std::uint8_t> File;
  try {
    File = ReadWholeFile(FileName);
  } catch (const EOutOfMemory&) {
    throw;
  } catch (const Exception&) {
    return Fail("unreadable file");
  }
  return ReadPNG(File);
}

bool TGLBMP::ReadPNG(TBytes File) { return Guarded(*this, [&] { return ReadPNGPicture(File); }); }

bool TGLBMP::ReadPNGPicture(TBytes File) {
  if (File.size() < 8 || png_sig_cmp(File.data(), 0, 8) != 0) return Fail("not a PNG file");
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
  if (!PNGHeader(Reader.Png, Reader.Info)) return Fail(Source.CutOff ? "cut off" : "damaged PNG");
  const png_uint_32 W = png_get_image_width(Reader.Png, Reader.Info), H = png_get_image_height(Reader.Png, Reader.Info);
  FileBitsPerPixel = png_get_channels(Reader.Png, Reader.Info) * png_get_bit_depth(Reader.Png, Reader.Info);
  if (std::string Fault = SideFault(W, H); !Fault.empty()) return Fail(Fault);
  // Deflate packs at most 1032 bytes into one: a file too short for its
  // rows is refused before they are allocated.
  const std::uint64_t Stored = std::uint64_t{H} * ((std::uint64_t{W} * png_get_channels(Reader.Png, Reader.Info) *
                                                        png_get_bit_depth(Reader.Png, Reader.Info) + 7) / 8);
  if (Stored > std::uint64_t{File.size()} * 1032 || std::uint64_t{W} * H * 4 > PictureBudget(File.size()))
    return Fail("picture too large for its file");
  Width = static_cast<std::int32_t>(W);
  Height = static_cast<std::int32_t>(H);
  const std::size_t RowBytes = std::size_t(W) * 4;
  Allocate(Pixels, RowBytes * H);
  std::vector<png_bytep> Rows(H);
  for (png_uint_32 Y = 0; Y < H; ++Y) Rows[Y] = Pixels.data() + (std::size_t(H) - 1 - Y) * RowBytes;  // bottom row first
  if (!PNGRows(Reader.Png, Reader.Info, Rows.data(), RowBytes)) return Fail(Source.CutOff ? "cut off" : "damaged PNG");
  BitsPerPixel = 32;
  return true;
}
