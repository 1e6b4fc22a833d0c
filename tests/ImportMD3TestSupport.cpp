// The MD3 tests' shared helpers (ImportMD3TestSupport.h).
#include "ImportMD3TestSupport.h"

#include "SampleWriters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace md3test {

// Builds MD3 layouts in memory whose numbers follow from frame and vertex index, so a test can
// work out what to expect. SmallModel hands its frame count on to SmallMesh, which keeps tags and
// meshes in step.
TMD3MeshLayout SmallMesh(const std::string& Name, int Frames, int Verts) {
  TMD3MeshLayout M;
  M.Name = Name;
  M.Shaders = {"shader_a", "shader_b"};
  M.NumFrames = Frames;
  M.NumVerts = Verts;
  M.Triangles = {{0, 1, 2}};
  for (int V = 0; V < Verts; ++V) M.TexCoords.push_back({0.5f * V, 0.25f});
  // Frames are the outer loop: vertex v of frame f is at index f * Verts + v. With 3 vertices,
  // frame 1's vertex 2 is entry 5, at (1, 2, 66).
  for (int F = 0; F < Frames; ++F)
    for (int V = 0; V < Verts; ++V)
      M.Vertices.push_back({std::int16_t(F), std::int16_t(V), std::int16_t(64 * F + V), {std::uint8_t(F), std::uint8_t(V)}});
  return M;
}

TMD3Layout SmallModel(int Frames, std::vector<std::string> TagNames, int Meshes) {
  TMD3Layout S;
  S.NumFrames = Frames;
  for (int F = 0; F < Frames; ++F) {
    std::vector<sample::TMD3TagPose> Tags;
    for (const std::string& Name : TagNames) {
      sample::TMD3TagPose T;
      T.Name = Name;
      T.Origin[0] = float(F);
      T.Origin[2] = 10.0f * F;
      Tags.push_back(T);
    }
    S.Tags.push_back(Tags);
  }
  for (int M = 0; M < Meshes; ++M) S.Meshes.push_back(SmallMesh("mesh" + std::to_string(M), Frames));
  return S;
}

}  // namespace md3test
