/*
 * Changes the pixel buffer in place, widens 3-byte rows into it, and empties it when a reader
 * gives up.
 */
#include "Picture.h"

#include <utility>

TPicture::~TPicture() = default;

void TPicture::SetAlpha(std::uint8_t Alpha) {
  for (std::size_t I = 3; I < Pixels.size(); I += 4) Pixels[I] = Alpha;
}

void TPicture::SwapRedBlue() {
  for (std::size_t I = 0; I + 3 < Pixels.size(); I += 4) std::swap(Pixels[I], Pixels[I + 2]);
}

// The fourth byte of each pixel is not written; ReadBMP sets it afterwards through SetAlpha.
void TPicture::ExpandRGB(const std::uint8_t* Source, std::size_t Padding, bool Swap) {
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

// Swapping with an empty vector gives the memory back; clear() would keep it.
void TPicture::FreeImage() { std::vector<std::uint8_t>().swap(Pixels); }

TReadResult TPicture::Fail(std::string Reason) {
  FreeImage();
  FailReason = Reason;
  return TReadResult::Rejected(std::move(Reason));
}
