// Inputs made for the benchmarks: pictures in every format the readers
// take, and a large generated model.
#pragma once

#include "SampleWriters.h"

#include <string>
#include <vector>

namespace bench {

// Tiles of flat colour beside gradients and fine noise, so that runs,
// smooth areas and detail all occur.
sample::TPicture TestPicture(int Width, int Height);

// A skin as players have them, Side x Side: an atlas of painted panels
// (base colour, soft shading, fine grain), dark seams between them and an
// unused corner of flat black, so that it compresses as real skins do.
// Seed varies the panels.
sample::TPicture SkinPicture(int Side, unsigned Seed);

// A player with a dozen skin images, its files by path from the data root
// under models/players/NAME/: lower.md3, upper.md3, head.md3 (4, 5 and 3
// meshes, 190, 150 and 1 frames, with tag_torso and tag_head), the
// default skins, animation.cfg (the given text) and one Side x Side image
// per mesh, by turns raw TGA, run-length TGA and JPEG (some TGAs with
// alpha).
std::vector<sample::TZipEntry> SkinnedPlayer(const std::string& Name, int Side, const std::string& AnimationConfig);

// A one-mesh model of a Columns x Rows grid of quads (two triangles each)
// over Frames frames of a travelling wave.
sample::TMD3Layout GridModel(int Columns, int Rows, int Frames);

}  // namespace bench
