// What the game-look tests share: the fixture player and its pack, the reference rendering's frame, frames
// compared, and the fixture that starts the program on a pack.
#pragma once

#include "CommandLine.h"
#include "DataFiles.h"
#include "GameLookReference.h"
#include "ImportMD3.h"
#include "PlayerFiles.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_ACTIVE_TEXTURE_ARB
#define GL_ACTIVE_TEXTURE_ARB 0x84E0
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace gamelooktest {

namespace fs = std::filesystem;
constexpr double Pi = std::numbers::pi;

using namespace lookref;

// ---------------------------------------------------------------- the fixture player

// A box wound as the games wind their players: clockwise seen from outside.
sample::TMD3MeshLayout Box(const std::string& Name, double Y, double Half);

sample::TMD3TagPose TurnedTag(const std::string& Name, double Degrees);

// One mesh of the table: the part and column it stands in, the half size of
// its box, its skin line's path (empty: none), the shader it names (for the
// scripts) and what the rules draw: its sort, culling and stages (none:
// hidden).
struct TCase {
  int Part, Column;
  double Half;
  std::string Mesh, SkinPath, Script;
  double Sort = 3;
  TRefCull Cull = TRefCull::Front;
  std::vector<TRefStage> Stages;
};

std::vector<TCase> Cases();

// ---------------------------------------------------------------- the fixture's pictures

sample::TPicture Pattern(int W, int H, const std::function<std::array<int, 3>(int, int)>& Colour);

// The fixture's images by file name.
std::map<std::string, TBytes> Pictures();

// ---------------------------------------------------------------- the fixture pack

struct TFixture {
  std::vector<TCase> Cases = gamelooktest::Cases();
  sample::TMD3Layout Parts[3];
  std::map<std::string, TBytes> Images = Pictures();
};

TFixture MakeFixture();

// pak0.pk3: the player models/players/fix/ and scripts/.
TBytes FixturePack(const TFixture& F);

// ---------------------------------------------------------------- the reference rendering

// The frame as RenderScene composes it (the stencil mask, the reflected
// player and room inside it, the mirror surface, the room and the player),
// with the reference's player in place of the program's.
TFrame ReferenceFrame(const TFixture& F, TRefTextures& Textures, double Time);

// Pixels farther apart than one step in any channel, and where the first is.
struct TDifference {
  std::size_t Count = 0;
  int X = -1, Y = -1;
  TRGBA A{}, B{};
};
TDifference Compare(const TFrame& A, const TFrame& B);

// The colour the program draws at a box's centre, seen straight on: the
// camera's view of the direct drawing's legs, torso or head.
TRGBA CentreOf(int Part);

// ---------------------------------------------------------------- the fixture

// Each test runs in a data folder of its own (the room's textures) with the
// fixture pack on the stack, and leaves the working directory as it was.
class GameLook : public ::testing::Test {
protected:
  void SetUp() override {
    Saved = fs::current_path();
    sample::WriteRoomTextures(Dir.Path().string());
    fs::current_path(Dir.Path());
  }
  void TearDown() override {
    std::error_code Error;
    fs::current_path(Saved, Error);
  }
  // The options of a run "--pack pak0.pk3 --player fix --size 480x360"
  // with more of them; PackContext builds its stack as start-up does.
  TViewerOptions PackOptions(const TBytes& Pack, const std::string& Player = "fix") {
    Dir.Write("game/pak0.pk3", Pack);
    PackPlayer = Player;
    std::string Folder;
    EXPECT_EQ(BuildStack(*NewContext(Dir.Path()), {Dir.File("game/pak0.pk3")}, Folder, Player), "");
    TViewerOptions Options;
    Options.PlayerFolder = Folder;
    Options.Look = TLook::Game;
    Options.ClientWidth = 480;
    Options.ClientHeight = 360;
    Options.SizeChosen = true;
    return Options;
  }
  // A load context on the data folder with the pack of PackOptions.
  std::unique_ptr<TLoadContext> PackContext() {
    auto Loading = NewContext(Dir.Path());
    std::string Folder;
    EXPECT_EQ(BuildStack(*Loading, {Dir.File("game/pak0.pk3")}, Folder, PackPlayer), "");
    return Loading;
  }
  TTempDir Dir;
  fs::path Saved;
  std::string PackPlayer;
};

using input::Type;

}  // namespace gamelooktest
