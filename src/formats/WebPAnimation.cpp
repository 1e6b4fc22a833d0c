#include "WebPAnimation.h"

#include "RunTime.h"
#include "Utf8.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Lossless frames at libwebp's effort level 3 of 0 to 9: on the sample
// player's turntable (72 frames of 808 x 634) its file is within 1 % of
// the ones of level 6 (the library's default) and of level 9, in 60 % of
// level 6's time and a seventieth of level 9's, and 9 % smaller than level
// 1's. The pixels under a sub-frame's clear ones are the encoder's to
// choose (libwebp's "exact" off): they show nothing, and so the file is
// 14 % smaller.
constexpr int LosslessLevel = 3;

WebPConfig EncoderConfig(std::optional<int> Quality) {
  WebPConfig Config;
  if (!WebPConfigInit(&Config)) throw Exception("the WebP library does not match its headers");
  if (Quality)
    WebPConfigPreset(&Config, WEBP_PRESET_DEFAULT, static_cast<float>(*Quality));
  else
    WebPConfigLosslessPreset(&Config, LosslessLevel);
  return Config;
}

[[noreturn]] void EncoderFailed(WebPAnimEncoder* Encoder) {
  const char* Why = Encoder ? WebPAnimEncoderGetError(Encoder) : nullptr;
  if (Why && std::strstr(Why, "memory")) throw EOutOfMemory();
  throw Exception(std::string("the WebP encoder failed") + (Why && *Why ? std::string(": ") + Why : std::string()));
}

}  // namespace

void TWebPAnimation::TDeleteEncoder::operator()(WebPAnimEncoder* Encoder) const { WebPAnimEncoderDelete(Encoder); }

TWebPAnimation::TWebPAnimation(int Width, int Height, int FrameMilliseconds, std::optional<int> Quality)
    : Width_(Width), Height_(Height), FrameMilliseconds_(FrameMilliseconds), Quality_(Quality) {
  if (Width <= 0 || Height <= 0 || Width > WEBP_MAX_DIMENSION || Height > WEBP_MAX_DIMENSION || FrameMilliseconds <= 0)
    RaiseRangeError();
  WebPAnimEncoderOptions Options;
  if (!WebPAnimEncoderOptionsInit(&Options)) throw Exception("the WebP library does not match its headers");
  Options.anim_params.loop_count = 0;  // for ever
  // Lossy frames stay lossy: the encoder may not switch one to lossless.
  Options.allow_mixed = 0;
  Encoder_.reset(WebPAnimEncoderNew(Width, Height, &Options));
  if (!Encoder_) throw EOutOfMemory();
}

TWebPAnimation::~TWebPAnimation() = default;

void TWebPAnimation::AddFrame(const std::vector<std::uint8_t>& RGBA) {
  const std::size_t Stride = std::size_t(Width_) * 4;
  if (RGBA.size() < Stride * std::size_t(Height_)) RaiseRangeError();
  // The file holds the top row first.
  TopFirst_.resize(Stride * std::size_t(Height_));
  for (std::size_t Y = 0; Y < std::size_t(Height_); ++Y)
    std::memcpy(&TopFirst_[Y * Stride], &RGBA[(std::size_t(Height_) - 1 - Y) * Stride], Stride);

  WebPConfig Config = EncoderConfig(Quality_);
  WebPPicture Picture;
  if (!WebPPictureInit(&Picture)) throw Exception("the WebP library does not match its headers");
  Picture.use_argb = 1;
  Picture.width = Width_;
  Picture.height = Height_;
  struct TFree {
    WebPPicture* P;
    ~TFree() { WebPPictureFree(P); }
  } Free{&Picture};
  if (!WebPPictureImportRGBA(&Picture, TopFirst_.data(), static_cast<int>(Stride))) throw EOutOfMemory();
  const int Timestamp = Frames_ * FrameMilliseconds_;
  if (!WebPAnimEncoderAdd(Encoder_.get(), &Picture, Timestamp, &Config)) EncoderFailed(Encoder_.get());
  ++Frames_;
}

void TWebPAnimation::Write(const std::string& FileName) {
  if (Frames_ == 0) throw Exception("no frame to write");
  // The end of the last frame: each frame is shown for the same time.
  if (!WebPAnimEncoderAdd(Encoder_.get(), nullptr, Frames_ * FrameMilliseconds_, nullptr))
    EncoderFailed(Encoder_.get());
  WebPData Data;
  WebPDataInit(&Data);
  struct TClear {
    WebPData* D;
    ~TClear() { WebPDataClear(D); }
  } Clear{&Data};
  if (!WebPAnimEncoderAssemble(Encoder_.get(), &Data)) EncoderFailed(Encoder_.get());

  errno = 0;
  std::FILE* File = OpenUtf8(FileName, "wb");
  if (!File) RaiseInOutError(errno ? InOutCodeFromErrno(errno) : ioAccessDenied);
  const bool Wrote = std::fwrite(Data.bytes, 1, Data.size, File) == Data.size;
  const int WriteErrno = errno;
  const bool Closed = std::fclose(File) == 0;
  if (!Wrote || !Closed) {
    const int Code = InOutCodeFromErrno(!Wrote ? WriteErrno : errno);
    // A file cut short is no animation: none is left (of a regular file;
    // a device such as /dev/full stays).
    std::error_code Ignored;
    if (std::filesystem::is_regular_file(Utf8Path(FileName), Ignored)) std::filesystem::remove(Utf8Path(FileName), Ignored);
    RaiseInOutError(Code ? Code : ioDiskFull);
  }
}
