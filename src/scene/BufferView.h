// The buffer views (key b): after the frame is drawn, the stencil buffer or
// the depth buffer that the mirror technique wrote, shown in grey in place
// of the picture.
#pragma once

#include "Scene.h"

#include <cstdint>

// After drawing, before the picture is read or shown: replaces the colour
// buffer by the chosen buffer view. Needs the context current.
void ShowBufferView(TScene& Scene);
// A stencil value as the stencil view shows it: 0 black, 1 white, any
// other value grey.
constexpr std::uint8_t StencilShade(std::uint8_t Value) { return Value == 0 ? 0 : Value == 1 ? 255 : 128; }
