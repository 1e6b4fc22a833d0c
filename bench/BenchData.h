// Inputs made for the benchmarks beyond the tools' writers: a painted
// skin atlas and a player of a dozen such skins.
#pragma once

#include "SampleWriters.h"

#include <string>
#include <vector>

namespace bench {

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

}  // namespace bench
