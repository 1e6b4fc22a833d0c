#include "ReadJPEG.h"

#include "ReaderSupport.h"

#include <cstdio>  // before libjpeg's header, which needs FILE and size_t

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <new>

using namespace ReaderSupport;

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

namespace {

TReadResult ReadJPEGPicture(TPicture& P, TBytes File) {
  if (File.empty()) return P.Fail("empty file");
  std::vector<std::uint8_t> Decoded, Row;
  std::int32_t W = 0, H = 0;
  int Components = 0;
  TJPEGErrors Errors;
  Errors.Message[0] = 0;
  const TJPEGOutcome Outcome = DecodeJPEG(File.data(), File.size(), Decoded, Row, W, H, Components, Errors);
  P.FileBitsPerPixel = Components * 8;
  switch (Outcome) {
    case TJPEGOutcome::Header: return P.Fail("not a JPEG file");
    case TJPEGOutcome::Refused: return P.Fail(Errors.Reason);
    case TJPEGOutcome::CutOff: return P.Fail("cut off");
    case TJPEGOutcome::TooManyScans: return P.Fail("progressive JPEG with more than 500 scans");
    case TJPEGOutcome::TooMuchWork: return P.Fail("progressive JPEG with too many scans for its size");
    case TJPEGOutcome::OutOfMemory: throw std::bad_alloc();
    case TJPEGOutcome::Decode: P.FailReason = "damaged JPEG data"; return TReadResult::Broken(Errors.Message);
    case TJPEGOutcome::Done: break;
  }
  P.Width = W;
  P.Height = H;
  P.BitsPerPixel = 32;
  P.Pixels = std::move(Decoded);
  FlipRows(P.Pixels, P.Width, P.Height);
  return TReadResult::Read();
}

}  // namespace

TReadResult ReadJPEG(TPicture& Picture, std::span<const std::uint8_t> File) {
  return Guarded(Picture, [&] { return ReadJPEGPicture(Picture, File); });
}
