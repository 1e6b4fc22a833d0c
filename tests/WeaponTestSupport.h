// What the weapon's tests share: the sample weapon's files, archives, pictures and meshes, and the fixture on packs.
#pragma once

#include "DataFiles.h"
#include "PlayerFiles.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace weapontest {

using sample::TMD3Layout;
using sample::TMD3MeshLayout;

namespace fs = std::filesystem;

using TFiles = std::vector<std::pair<std::string, TBytes>>;

// The sample weapon's files by path.
std::map<std::string, TBytes> SampleWeaponFiles();

inline const std::string Gun = "models/weapons2/machinegun/";

void WriteArchive(const fs::path& File, const TFiles& Members);

// A picture Width pixels wide, so that the width tells which file a mesh got.
sample::TPicture Picture(int Width, std::uint8_t Grey = 90);

// A mesh of one triangle wearing the shader records given.
TMD3MeshLayout Triangle(const std::string& Name, std::vector<std::string> Shaders, std::int16_t Y = 0);

// Each test runs in a folder of its own as the working directory (the
// data folder, with the room's textures).
class Weapons : public ::testing::Test {
protected:
  void SetUp() override {
    Saved = fs::current_path();
    fs::current_path(Dir.Path());
    sample::WriteRoomTextures(Dir.Path().string());
  }
  void TearDown() override { fs::current_path(Saved); }
  // game/pak0.pk3: the sample player as models/players/kelvarin/, without
  // animation.cfg (so that it stands still), and the sample weapon but its
  // barrel, which game/pak1.pk3 holds. Upper replaces the player's torso.
  void WritePacks(const TFiles& Extra = {}, const TMD3Layout* Upper = nullptr) {
    TFiles Pak0, Pak1;
    for (auto& [Name, Data] : SamplePlayerFiles())
      if (Name != "animation.cfg") Pak0.push_back({"models/players/kelvarin/" + Name, Data});
    if (Upper)
      for (auto& [Name, Data] : Pak0)
        if (Name == "models/players/kelvarin/upper.md3") Data = sample::EncodeMD3(*Upper);
    for (auto& [Path, Data] : SampleWeaponFiles())
      (Path == Gun + "machinegun_barrel.md3" ? Pak1 : Pak0).push_back({Path, Data});
    Pak0.insert(Pak0.end(), Extra.begin(), Extra.end());
    WriteArchive(Dir.Path() / "game" / "pak0.pk3", Pak0);
    WriteArchive(Dir.Path() / "game" / "pak1.pk3", Pak1);
  }
  // The load context the next start is given, its stack built as the
  // program builds it on "--pack game --player kelvarin".
  TLoadContext& Packs() {
    if (!Next) {
      Next = NewContext(Dir.Path());
      PlayerFolder.clear();
      EXPECT_EQ(BuildStack(*Next, {Dir.File("game")}, PlayerFolder, "kelvarin"), "");
    }
    return *Next;
  }
  // Start-up as the program makes it on "--pack game --player kelvarin".
  void Start(TViewerOptions Options = {}) {
    Packs();
    Options.PlayerFolder = PlayerFolder;
    StartProgram({}, Options, std::move(Next));
    Scene().CurrentTime = 0;
  }
  TTempDir Dir;
  fs::path Saved;
  std::unique_ptr<TLoadContext> Next;
  std::string PlayerFolder;
};

using input::Type;

}  // namespace weapontest
