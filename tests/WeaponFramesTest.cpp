// The frames the weapon's models take from the torso, the listing of a
// stack's weapons, and the keys n, N and f.
#include "WeaponTestSupport.h"
#include "Animation.h"
#include "DataFiles.h"
#include "GameLookReference.h"
#include "ImageKinds.h"
#include "ImportMD3.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "Weapon.h"
#include "WeaponFiles.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>

using namespace weapontest;

// The weapon's models take the torso's frames where they have them.
TEST(WeaponFrames, CarriedModelsFollowTheTorsoWhereTheyHaveItsFrames) {
  struct TCase {
    std::size_t Frames;
    std::int32_t Current, Next;
    std::int32_t WantCurrent, WantNext;
  };
  const TCase Cases[] = {
      {1, 0, 1, 0, 0},    // one frame: always frame 0
      {1, 61, 62, 0, 0},
      {3, 1, 2, 1, 2},    // both frames held: as the torso
      {3, 2, 3, 2, 2},    // the next one not: the current one, unblended
      {3, 5, 6, 0, 0},    // neither: frame 0
      {3, -1, 0, 0, 0},
      {0, 0, 0, 0, 0},    // no frames at all
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(::testing::Message() << Case.Frames << " frames, torso " << Case.Current << " to " << Case.Next);
    TAnimState Torso;
    Torso.CurrentFrame = Case.Current;
    Torso.NextFrame = Case.Next;
    Torso.FPS = 10;
    Torso.Interpolation = 0.05f;
    Torso.LastTime = 3;
    TAnimState Carried;
    Carried.CurrentFrame = 7;
    FollowFrames(Carried, Case.Frames, Torso);
    EXPECT_EQ(Carried.CurrentFrame, Case.WantCurrent);
    EXPECT_EQ(Carried.NextFrame, Case.WantNext);
    EXPECT_DOUBLE_EQ(BlendWeight(Carried), BlendWeight(Torso)) << "blended with the torso's weight";
  }
}

namespace {

// A model of one triangle "m" in three frames.
TMD3Layout ThreeFrames() {
  TMD3Layout Three;
  Three.NumFrames = 3;
  Three.Meshes = {Triangle("m", {})};
  Three.Meshes[0].NumFrames = 3;
  Three.Meshes[0].Vertices.resize(9, {0, 0, 0, {0, 0}});
  return Three;
}

}  // namespace

// DrawPlayer gives them those frames after the torso's step.
TEST(WeaponFrames, DrawPlayerStepsTheTorsoThenTheWeapon) {
  TGLTestContext GL;
  Q3Player Player;
  const TMD3Layout Three = ThreeFrames();
  ParseModel(Player.Upper, sample::EncodeMD3(Three), "upper.md3");
  ParseModel(Player.Weapon.Model, sample::EncodeMD3(Three), "gun.md3");
  TMD3Layout One = Three;
  One.NumFrames = 1;
  One.Meshes[0].NumFrames = 1;
  One.Meshes[0].Vertices.resize(3);
  ParseModel(Player.Weapon.Barrel, sample::EncodeMD3(One), "barrel.md3");
  Player.Upper.Anim.FPS = 10;
  Player.Upper.Anim.StartFrame = 0;
  Player.Upper.Anim.EndFrame = 2;
  Player.Upper.Anim.NextFrame = 1;
  DrawPlayer(Player, 1.0f);  // steps the torso: frame 1, then 2
  ASSERT_EQ(Player.Upper.Anim.CurrentFrame, 1);
  ASSERT_EQ(Player.Upper.Anim.NextFrame, 2);
  EXPECT_EQ(Player.Weapon.Model.Anim.CurrentFrame, 1);
  EXPECT_EQ(Player.Weapon.Model.Anim.NextFrame, 2);
  EXPECT_EQ(Player.Weapon.Barrel.Anim.CurrentFrame, 0);
  EXPECT_EQ(Player.Weapon.Barrel.Anim.NextFrame, 0);
}

// While the viewer holds a pose (--time), the clock steps nothing, and the
// weapon still takes the torso's frames and blend, those the pose gave it.
TEST(WeaponFrames, FollowTheTorsoOfAHeldPose) {
  TGLTestContext GL;
  TScene Scene;
  Q3Player& Player = Scene.Player;
  const TMD3Layout Three = ThreeFrames();
  ParseModel(Player.Upper, sample::EncodeMD3(Three), "upper.md3");
  ParseModel(Player.Weapon.Model, sample::EncodeMD3(Three), "gun.md3");
  Player.Upper.Anim.FPS = 10;
  Player.Upper.Anim.StartFrame = 0;
  Player.Upper.Anim.EndFrame = 2;
  PosePlayerAt(Player, 0.45);  // 4.5 steps: frame 1, halfway to 2
  Scene.Viewer.Paused = Scene.Viewer.PoseHeld = true;
  Scene.Viewer.PausedAt = 0.45f;
  for (float Now : {0.0f, 0.45f, 7.0f}) {
    Scene.CurrentTime = Now;
    StepScenePlayer(Scene);
    for (const TMD3Model* Model : {&Player.Upper, &Player.Weapon.Model}) {
      EXPECT_EQ(Model->Anim.CurrentFrame, 1);
      EXPECT_EQ(Model->Anim.NextFrame, 2);
      EXPECT_NEAR(BlendWeight(Model->Anim), 0.5, 1e-6);
    }
  }
}

// --list-weapons and --weapon's check: the folders of models/weapons2/
// that hold their NAME.md3, with their parts and where the models come
// from.
TEST(WeaponList, EachWeaponOnceWithItsPartsAndSources) {
  TDataFiles Files;
  const TBytes Model = sample::EncodeMD3(TMD3Layout{});
  auto Archive = [&](const std::string& Name, const std::vector<std::string>& Members) {
    std::vector<sample::TZipEntry> Entries;
    for (const std::string& Member : Members) Entries.push_back({Member, Model});
    ASSERT_TRUE(Files.AddArchive(Name, sample::EncodeZip(Entries)));
  };
  EXPECT_EQ(WeaponListLines(Files), std::vector<std::string>{});
  EXPECT_EQ(WeaponChoiceError(Files, "bfg"), "--weapon: no weapon \"bfg\" in the data folder and the packs (weapons: none)");
  Archive("pak0.pk3", {"models/weapons2/machinegun/machinegun.md3", "models/weapons2/machinegun/machinegun_flash.md3",
                       "models/weapons2/machinegun/machinegun_hand.md3", "models/weapons2/Rail/RAIL.md3",
                       "models/weapons2/empty/empty_hand.md3", "models/weapons2/other/gun.md3",
                       "models/weapons2/loose.md3"});
  Archive("pak1.pk3", {"models/weapons2/MachineGun/machinegun_barrel.md3", "models/weapons2/shotgun/shotgun.md3",
                       "models/weapons2/shotgun/shotgun_barrel.md3"});
  EXPECT_EQ(WeaponListLines(Files), (std::vector<std::string>{
                                        "MachineGun  parts: barrel, flash  models: pak0.pk3, pak1.pk3",
                                        "Rail  parts: (none)  models: pak0.pk3",
                                        "shotgun  parts: barrel  models: pak1.pk3",
                                    }));
  for (const char* Name : {"machinegun", "MACHINEGUN", "rail", "Shotgun"}) {
    EXPECT_EQ(WeaponChoiceError(Files, Name), "") << Name;
    EXPECT_TRUE(FindWeapon(Files, Name)) << Name;
  }
  EXPECT_EQ(FindWeapon(Files, "rail")->Name, "Rail");
  for (const char* Name : {"bfg", "empty", "other", "loose", "machinegun_barrel"})
    EXPECT_EQ(WeaponChoiceError(Files, Name), "--weapon: no weapon \"" + std::string(Name) +
                                                  "\" in the data folder and the packs (weapons: MachineGun, Rail, shotgun)");
}

// n and N walk the weapons of the stack, "no weapon" before the first; f
// switches the flash. Each prints one line.
TEST_F(Weapons, TheKeysChooseTheWeaponAndSwitchTheFlash) {
  TMD3Layout Axe;
  Axe.Meshes = {Triangle("m", {})};
  WritePacks({{"models/weapons2/axe/axe.md3", sample::EncodeMD3(Axe)}});
  Start();
  struct TStep {
    char Key;
    std::string Line, Weapon;
    bool FlashHung;
  };
  const TStep Steps[] = {
      {'f', "flash: on (no weapon is held)", "", false},
      {'f', "flash: off", "", false},
      {'n', "weapon: axe", "axe", false},
      {'f', "flash: on (axe has no flash)", "axe", false},
      {'f', "flash: off", "axe", false},
      {'n', "weapon: machinegun", "machinegun", false},
      {'f', "flash: on", "machinegun", true},
      {'n', "weapon: none", "", false},
      {'N', "weapon: machinegun", "machinegun", true},
      {'f', "flash: off", "machinegun", false},
      {'N', "weapon: axe", "axe", false},
      {'N', "weapon: none", "", false},
      {'N', "weapon: machinegun", "machinegun", false},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(::testing::Message() << "key " << Step.Key << ", " << Step.Line);
    testing::internal::CaptureStdout();
    Type(std::string(1, Step.Key));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Step.Line + "\n");
    const Q3Player& Player = Scene().Player;
    EXPECT_EQ(Player.Weapon.Name, Step.Weapon);
    const bool Held = std::count(Player.Upper.Links.begin(), Player.Upper.Links.end(), &Player.Weapon.Model) == 1;
    EXPECT_EQ(Held, !Step.Weapon.empty()) << "hung at the torso's tag_weapon";
    const auto& Links = Player.Weapon.Model.Links;
    EXPECT_EQ(std::count(Links.begin(), Links.end(), &Player.Weapon.Flash), Step.FlashHung ? 1 : 0);
    if (Step.Weapon == "machinegun") {
      EXPECT_EQ(std::count(Links.begin(), Links.end(), &Player.Weapon.Barrel), 1);
      EXPECT_FALSE(Player.Weapon.Model.Meshes.empty());
    }
  }
}
