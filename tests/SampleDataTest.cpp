/*
 * Checks the generated sample data that other tests build on. One test writes the whole set into
 * two folders and compares them file by file; the other loads the sample player's models and
 * animation table and looks at the movement in them. That one reads the models before the table
 * and compares tag heights and vertices at the frames the table names.
 */
#include "SampleData.h"
#include "TestSupport.h"
#include "ImportMD3.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {
TBytes Read(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(In), {});
}
}  // namespace

TEST(SampleData, TheSameBytesOnEveryRun) {
  TTempDir A, B;
  for (const TTempDir* D : {&A, &B}) {
    sample::WriteRoomTextures(D->Path().string());
    sample::WriteSamplePlayer(D->Path().string());
  }
  std::size_t Files = 0;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(A.Path())) {
    if (!Entry.is_regular_file()) continue;
    ++Files;
    const auto Relative = std::filesystem::relative(Entry.path(), A.Path());
    EXPECT_EQ(Read(Entry.path()), Read(B.Path() / Relative)) << Relative;
  }
  // Guards the comparison above, which would also pass on an empty folder.
  EXPECT_EQ(Files, 14u);
}

TEST(SampleData, ThePlayersIdleAndStandRowsMoveItsTags) {
  TTempDir Dir;
  sample::WriteSamplePlayer(Dir.Path().string());
  Q3Player P;
  // No GL context: the skins are not loaded, the models and the table are.
  LoadModel(OnDisk(), P.Lower, Dir.File("md3/lower.md3"));
  LoadModel(OnDisk(), P.Upper, Dir.File("md3/upper.md3"));
  LoadAnimations(OnDisk(), P, Dir.File("md3/animation.cfg"));
  const TAnimation& Idle = P.Animations[22];
  const TAnimation& Stand = P.Animations[11];
  // With more than 4 frames, a quarter of the row is at least one frame, so the checks below
  // compare two different frames.
  ASSERT_GT(Idle.NumFrames, 4);
  ASSERT_LE(Idle.FirstFrame + Idle.NumFrames, P.Lower.Header.NumFrames);
  ASSERT_LE(Stand.FirstFrame + Stand.NumFrames, P.Upper.Header.NumFrames);
  auto Origin = [](const TMD3Model& M, int Frame, std::size_t Tag) {
    // The tags lie frame by frame, one per link in each; index 2 is the height.
    return M.Tags[std::size_t(Frame) * M.Links.size() + Tag].Origin[2];
  };
  EXPECT_NE(Origin(P.Lower, Idle.FirstFrame, 0), Origin(P.Lower, Idle.FirstFrame + Idle.NumFrames / 4, 0))
      << "the hips sway and bob while idle";
  EXPECT_NE(Origin(P.Upper, Stand.FirstFrame, 0), Origin(P.Upper, Stand.FirstFrame + Stand.NumFrames / 4, 0))
      << "the head rises with the breathing";
  // Standing idle, the feet are about 24 units below the hips.
  const TMesh& Legs = P.Lower.Meshes[0];
  const std::size_t V = std::size_t(Legs.Header.NumVerts);
  // Stored heights are in 64ths of a unit: -1536 is -24.
  float Lowest = 1e9f;
  for (std::size_t K = 0; K < V; ++K)
    Lowest = std::min(Lowest, Legs.Vertices[std::size_t(Idle.FirstFrame) * V + K].Vertex[2] / 64.0f);
  EXPECT_NEAR(Lowest, -24.0f, 1.0f);
}
