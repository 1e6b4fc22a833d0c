// What the picture readers' basics and the texture object's tests share: a BMP and a TGA written from their fields.
#pragma once

#include "SampleWriters.h"
#include "TestSupport.h"

#include <cstdint>

namespace glbmptest {

using sample::TBMPLayout;
inline TBytes MakeBMP(const TBMPLayout& Layout) { return sample::EncodeBMP(Layout); }

inline TBytes MakeTGA(std::uint8_t Type, std::uint8_t MapType, std::uint16_t W, std::uint16_t H, std::uint8_t Depth,
                      const TBytes& Data, std::uint8_t IdLength = 0) {
  return sample::EncodeTGA(
      {.IdLength = IdLength, .MapType = MapType, .Type = Type, .Width = W, .Height = H, .Depth = Depth, .Data = Data});
}

}  // namespace glbmptest
