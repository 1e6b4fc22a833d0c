// What the MD3 tests share: small meshes and models written with the tools' MD3 writer.
#pragma once

#include "SampleWriters.h"

#include <string>
#include <vector>

namespace md3test {

using sample::TMD3MeshLayout;
using sample::TMD3Layout;

// A mesh of one triangle with NumVerts vertices over Frames frames;
// vertex v of frame f sits at (f, v, 64 f + v) in file units.
TMD3MeshLayout SmallMesh(const std::string& Name, int Frames, int Verts = 3);

TMD3Layout SmallModel(int Frames = 2, std::vector<std::string> TagNames = {"tag_torso"}, int Meshes = 1);

}  // namespace md3test
