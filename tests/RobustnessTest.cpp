// Forged and damaged files: every load either succeeds or raises one of
// the program's own exceptions, never allocates beyond the file, and what
// loads draws without reading outside its arrays (the sanitizers watch).
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "ImportMD3.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Overwrites a few 32-bit words of the first Span bytes with values that
// forge counts and offsets, or cuts the file short.
TBytes Mutate(TBytes File, std::mt19937& Random, std::size_t Span) {
  std::uniform_int_distribution<int> Kind(0, 9);
  const std::int32_t Values[] = {0, 1, -1, 2, 3, 255, 256, 65535, 0x7FFFFFFF, INT32_MIN, 16385, 100000, -108};
  const int Changes = 1 + Random() % 3;
  for (int C = 0; C < Changes && File.size() >= 4; ++C) {
    if (Kind(Random) == 0) {
      File.resize(Random() % File.size());
      continue;
    }
    const std::size_t Words = std::min(Span, File.size()) / 4;
    if (Words == 0) break;
    const std::size_t At = (Random() % Words) * 4;
    const std::int32_t V = Kind(Random) < 5 ? Values[Random() % std::size(Values)] : std::int32_t(Random());
    sample::PutInt32(File, At, V);
  }
  return File;
}

}  // namespace

TEST(Robustness, ForgedModelsLoadOrRaiseAndDrawInsideTheirArrays) {
  TGLTestContext GL;
  BuildNormalTable();
  sample::TMD3Spec Model;
  Model.NumFrames = 3;
  for (int F = 0; F < 3; ++F) {
    sample::TMD3TagPose T;
    T.Name = "tag_torso";
    Model.Tags.push_back({T, T});
  }
  for (int M = 0; M < 2; ++M) {
    sample::TMD3MeshSpec Mesh;
    Mesh.Name = "m";
    Mesh.NumFrames = 3;
    Mesh.NumVerts = 4;
    Mesh.Triangles = {{0, 1, 2}, {1, 2, 3}};
    Mesh.TexCoords.assign(4, {0.5f, 0.5f});
    Mesh.Vertices.assign(12, {64, 128, 192, {3, 4}});
    Model.Meshes.push_back(Mesh);
  }
  const TBytes Good = sample::EncodeMD3(Model);
  std::mt19937 Random(20261220);
  TTempDir Dir;
  const std::string Name = Dir.File("m.md3");
  int Loaded = 0, Raised = 0;
  for (int I = 0; I < 400; ++I) {
    sample::WriteFile(Name, Mutate(Good, Random, Good.size()));
    Q3Player P;
    TAllocationWatch Watch;
    try {
      LoadModel(P.Lower, Name);
      ++Loaded;
    } catch (const Exception&) {
      ++Raised;
    }
    ASSERT_LT(Watch.Largest(), 1u << 20) << "mutation " << I;
    LinkModel(P.Lower, "tag_torso", P.Upper);
    for (std::int32_t Frame : {0, 1, 2, 3, -1, 1000000}) {
      P.Lower.Anim.CurrentFrame = Frame;
      P.Lower.Anim.NextFrame = 2 - Frame;
      DrawModelTree(P.Lower);
      DrawMeshFrames(P.Lower, Frame, -Frame, 0.5);
    }
  }
  EXPECT_GT(Loaded, 50);
  EXPECT_GT(Raised, 50);
}

TEST(Robustness, ForgedPicturesReadOrFailWithoutLargeAllocations) {
  sample::TPicture Picture{7, 5, TBytes(7 * 5 * 3, 77)};
  TBytes Alpha(35, 200);
  const TBytes Tga = sample::EncodeTGA(Picture, &Alpha);
  const TBytes Jpeg = sample::EncodeJPEG(Picture);
  // A 24-bit bitmap of the same picture.
  TBytes Bmp(54, 0);
  Bmp[0] = 'B', Bmp[1] = 'M';
  sample::PutInt32(Bmp, 10, 54);
  sample::PutInt32(Bmp, 14, 40);
  sample::PutInt32(Bmp, 18, 7);
  sample::PutInt32(Bmp, 22, 5);
  Bmp[28] = 24;
  Bmp.resize(54 + 5 * 24, 9);

  std::mt19937 Random(7);
  for (int I = 0; I < 600; ++I) {
    TGLBMP P;
    TAllocationWatch Watch;
    try {
      switch (I % 3) {
        case 0: P.ReadBMP(Mutate(Bmp, Random, 54)); break;
        case 1: P.ReadTGA(Mutate(Tga, Random, 18)); break;
        case 2: P.ReadJPEG(Mutate(Jpeg, Random, 200)); break;
      }
    } catch (const Exception&) {
    }
    ASSERT_LT(Watch.Largest(), 1u << 20) << "mutation " << I;
    ASSERT_TRUE(P.Pixels.empty() || P.Pixels.size() == std::size_t(P.Width) * std::size_t(P.Height) * 4) << I;
  }
}
