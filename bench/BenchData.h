// Inputs made for the benchmarks: pictures in every format the readers
// take, and a large generated model.
#pragma once

#include "SampleWriters.h"

namespace bench {

// Tiles of flat colour beside gradients and fine noise, so that runs,
// smooth areas and detail all occur.
sample::TPicture TestPicture(int Width, int Height);

// A one-mesh model of a Columns x Rows grid of quads (two triangles each)
// over Frames frames of a travelling wave.
sample::TMD3Layout GridModel(int Columns, int Rows, int Frames);

}  // namespace bench
