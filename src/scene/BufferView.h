// The buffer views (key b): after the frame is drawn, the stencil buffer or
// the depth buffer that the mirror technique wrote, shown in grey in place
// of the picture.
#pragma once

#include "Scene.h"

// After drawing, before the picture is read or shown: replaces the colour
// buffer by the chosen buffer view. Needs the context current.
void ShowBufferView(TScene& Scene);
