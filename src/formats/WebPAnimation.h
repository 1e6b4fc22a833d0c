// Writing drawn frames as an animated WebP file, with libwebp's animation
// encoder: lossless, or lossy at a quality of 0 to 100.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WebPAnimEncoder;

class TWebPAnimation {
public:
  // Frames of Width x Height, each shown for FrameMilliseconds; Quality
  // none: lossless, else lossy at that quality (0 to 100). The animation
  // loops for ever.
  TWebPAnimation(int Width, int Height, int FrameMilliseconds, std::optional<int> Quality);
  ~TWebPAnimation();
  TWebPAnimation(const TWebPAnimation&) = delete;
  TWebPAnimation& operator=(const TWebPAnimation&) = delete;

  // The next frame: RGBA pixels, bottom row first (as GL reads them, and as
  // ReadPicture gives them). Raises ERangeError when the buffer is smaller
  // than the size says, EOutOfMemory or Exception when the encoder fails.
  void AddFrame(const std::vector<std::uint8_t>& RGBA);
  int Frames() const { return Frames_; }
  // The animation of the frames added so far, written to FileName. Raises
  // EInOutError when the file cannot be written (nothing is left of it
  // then), Exception when there is no frame or the encoder fails.
  void Write(const std::string& FileName);

private:
  struct TDeleteEncoder {
    void operator()(WebPAnimEncoder* Encoder) const;
  };
  int Width_, Height_, FrameMilliseconds_;
  std::optional<int> Quality_;
  int Frames_ = 0;
  std::unique_ptr<WebPAnimEncoder, TDeleteEncoder> Encoder_;
  std::vector<std::uint8_t> TopFirst_;
};
