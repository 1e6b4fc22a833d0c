// Files dropped on the window, as SDL delivers them (SDL_DROPFILE), opened
// as a bare path of the command line: a .pk3 or a folder of packs goes on
// top of the packs and its first player is shown, an .md3 or a player's
// folder shows that player; something else, or a player folder without
// models, changes nothing; a file that fails leaves the player, the stack
// and the context as they were. Real GL on Mesa, headless.
#include "InfoOverlay.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "ViewerToolsSupport.h"
#include "glBMP.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A JPEG Width pixels wide, so that the width tells which file the torso wears.
TBytes Picture(int Width) { return sample::EncodeJPEG(sample::TPicture{Width, 2, TBytes(std::size_t(Width) * 2 * 3, 90)}); }

// The sample player under Folder ("models/players/kel/"), wearing a torso
// image TorsoWidth wide; Skin renames its default skin.
TMembers PlayerIn(const std::string& Folder, int TorsoWidth, const std::string& Skin = "default") {
  TMembers Members;
  for (auto [File, Data] : SamplePlayerFiles()) {
    std::string Name = File;
    if (Name == "torso.jpg") Data = Picture(TorsoWidth);
    if (const std::size_t At = Name.find("_default.skin"); At != std::string::npos)
      Name = Name.substr(0, At) + "_" + Skin + ".skin";
    Members.push_back({Folder + Name, Data});
  }
  return Members;
}

// The width of the image the torso wears; -1 for none.
int TorsoWidth() {
  for (const TMesh& Mesh : Scene().Player.Upper.Meshes)
    if (CharsToString(Mesh.Header.Name) == "u_torso") return TextureOf(Mesh) ? TextureOf(Mesh)->Width : -1;
  return -2;
}

// The event SDL posts for a file dropped on the program's window; its name
// is SDL's to allocate and the receiver's to free.
SDL_Event Drop(const std::string& File) {
  SDL_Event E{};
  E.type = SDL_DROPFILE;
  E.drop.file = SDL_strdup(File.c_str());
  E.drop.windowID = Form1->WindowID();
  return E;
}

// What the drop printed on stdout and stderr.
struct TSaid {
  std::string Out, Err;
};
TSaid Dropped(const std::string& File) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  input::Push(Drop(File));
  TSaid Said;
  Said.Err = testing::internal::GetCapturedStderr();
  Said.Out = testing::internal::GetCapturedStdout();
  return Said;
}

// The sample room and player (the data folder's md3/, its torso 128 wide),
// and beside it what can be dropped.
class OpenDropped : public viewer_tools::TSampleRoomTest {
protected:
  void SetUp() override {
    TSampleRoomTest::SetUp();
    // A game folder: "kel" (torso 16 wide) and "Robot" (only the skin
    // "blue", torso 24 wide) in one archive, a patch over kel's torso (32).
    TMembers Pak0 = PlayerIn("models/players/kel/", 16);
    for (auto& Member : PlayerIn("models/players/Robot/", 24, "blue")) Pak0.push_back(Member);
    WriteZip(Dir.File("game/pak0.pk3"), Pak0);
    WriteZip(Dir.File("game/pak1-patch.pk3"), {{"models/players/kel/torso.jpg", Picture(32)}});
    // A pack of robot alone; one without players (kel's torso, 40); a
    // player's folder (torso 48); a pack whose player's torso model is cut
    // off; a damaged archive, a file of another kind, a model without a player.
    WriteZip(Dir.File("robot.pk3"), PlayerIn("models/players/robot/", 24, "blue"));
    WriteZip(Dir.File("Patch.PK3"), {{"models/players/kel/torso.jpg", Picture(40)}});
    for (const auto& [Name, Data] : PlayerIn("", 48)) Dir.Write("mine/" + Name, Data);
    TMembers Broken = PlayerIn("models/players/broken/", 8);
    for (auto& [Name, Data] : Broken)
      if (Name.ends_with("upper.md3")) Data.resize(120);
    WriteZip(Dir.File("broken.pk3"), Broken);
    Dir.Write("damaged.pk3", std::string("PK\x03\x04 and nothing else"));
    Dir.Write("notes.txt", std::string("a note"));
    Dir.Write("gun/machinegun.md3", SamplePlayerFiles()["head.md3"]);
  }
  void Start() { StartProgram(Dir.Path(), Options, NewContext(Dir.Path())); }
  std::string Path(const std::string& Name) const { return Dir.File(Name); }
};

}  // namespace

// One drop after another, each read over what the drops before it added:
// the lines, the player shown, its skin and the packs of the stack. The
// camera, the place, the options and the look stay; every frame after a
// drop draws through the new stack (and the game look reads its scripts
// again), with nothing left pointing into the old one.
TEST_F(OpenDropped, EachKindOpensWhatItIsOverTheDropsBefore) {
  Options.Look = TLook::Game;
  Options.Info = true;
  Options.Watch = true;
  Start();
  input::Push(input::Wheel(2));
  Scene().ModelPos.x = 0.5f;
  Scene().ModelYaw = 30;
  DrawFrame();
  const float Turn = Scene().SceneRotation.y, Nearer = Scene().Viewer.Nearer;
  ASSERT_EQ(TorsoWidth(), 128);
  ASSERT_TRUE(Scene().GameLook.Loaded);

  struct Case {
    std::string Dropped;  // in the test's folder
    std::string Out;      // "@" for the dropped file's path
    std::string Folder;   // the player folder shown
    std::string Skin;
    int Torso;
    std::vector<std::string> Packs;  // the stack's packs, in the test's folder
    bool OnDisk;                     // a player folder on disk on top of them
    std::string Watched;             // a file watched now, in the test's folder
  } Cases[] = {
      {"game", "opened: @\nplayer: kel (the first of the pack)\n", "models/players/kel/", "default", 32, {"game"},
       false, "game/pak1-patch.pk3"},
      {"robot.pk3", "opened: @\nplayer: robot (the first of the pack)\nskin: blue (the player has no \"default\" skin)\n",
       "models/players/robot/", "blue", 24, {"game", "robot.pk3"}, false, "robot.pk3"},
      {"mine/head.md3", "opened: @\nplayer: models/players/mine/\n", "models/players/mine/", "default", 48,
       {"game", "robot.pk3"}, true, "mine/torso.jpg"},
      {"game/pak0.pk3", "opened: @\nplayer: kel (the first of the pack)\n", "models/players/kel/", "default", 16,
       {"game", "robot.pk3", "game/pak0.pk3"}, false, "game/pak0.pk3"},
      // No player of its own: the one shown is read again over it.
      {"Patch.PK3", "opened: @\nplayer: models/players/kel/ (the pack holds no player)\n", "models/players/kel/",
       "default", 40, {"game", "robot.pk3", "game/pak0.pk3", "Patch.PK3"}, false, "Patch.PK3"},
      {"mine", "opened: @\nplayer: models/players/mine/\n", "models/players/mine/", "default", 48,
       {"game", "robot.pk3", "game/pak0.pk3", "Patch.PK3"}, true, "mine/torso.jpg"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Dropped);
    const std::string File = Path(C.Dropped);
    const TLoadContext* Before = &Loading();
    const int Shown = Application.ExceptionsShown;
    const TSaid Said = Dropped(File);
    std::string Out = C.Out;
    Out.replace(Out.find('@'), 1, File);
    EXPECT_EQ(Said.Out, Out);
    EXPECT_EQ(Said.Err, "");
    EXPECT_EQ(Application.ExceptionsShown, Shown);
    EXPECT_NE(&Loading(), Before) << "the stack is built anew";
    EXPECT_EQ(Scene().ViewerOptions.PlayerFolder, C.Folder);
    EXPECT_EQ(WornSkin(Scene()), C.Skin);
    EXPECT_EQ(TorsoWidth(), C.Torso);
    std::vector<std::string> Packs;
    for (const std::string& Pack : C.Packs) Packs.push_back(Path(Pack));
    EXPECT_EQ(Loading().Packs, Packs);
    EXPECT_EQ(Loading().PlayerOnDisk.empty(), !C.OnDisk);
    // --watch watches the files the new player was read from, and the game
    // look reads the new stack's scripts at its next frame.
    const std::vector<std::string>& Watched = Scene().Viewer.Watch.Paths();
    EXPECT_NE(std::find(Watched.begin(), Watched.end(), Path(C.Watched)), Watched.end());
    EXPECT_FALSE(Scene().GameLook.Loaded);
    DrawFrame();
    EXPECT_TRUE(Scene().GameLook.Loaded);
    // What stays.
    EXPECT_EQ(Scene().Look, TLook::Game);
    EXPECT_TRUE(Scene().Viewer.Info);
    EXPECT_EQ(Scene().SceneRotation.y, Turn);
    EXPECT_EQ(Scene().Viewer.Nearer, Nearer);
    EXPECT_EQ(Scene().ModelPos.x, 0.5f);
    EXPECT_EQ(Scene().ModelYaw, 30.0f);
    EXPECT_EQ(Scene().Player.LegsAnimation, 22);
    EXPECT_EQ(Scene().Player.TorsoAnimation, 11);
    EXPECT_FALSE(ContextIsCurrent());
  }
}

// What cannot be opened says why in one line; a file that fails to load is
// told as a failed reload is (its line on stderr, no box; the caption and
// the overlay say why until a reading works), and leaves the player, its
// textures, the stack and the context as they were.
TEST_F(OpenDropped, WhatCannotBeOpenedOrFailsChangesNothing) {
  Start();
  input::Type(" .");
  DrawFrame();  // after the first frame every one is drawn in the mirror's colour
  const TFrame Before = DrawFrame();
  const TLoadContext* Context = &Loading();
  const GLuint Texture = TextureOf(Scene().Player.Upper.Meshes[0])->TextureID;
  struct Case {
    std::string Dropped;
    std::string Out;  // "@" for the dropped file's path, "%" for the test's folder
    bool Shown;       // a failure shown, naming the file in one line on stderr
    std::string Named;  // in the failure's line, the caption and the overlay
  } Cases[] = {
      {"notes.txt", "not opened: \"@\" is no .pk3, .md3 or folder\n", false, ""},
      {"gone.pk3", "not opened: \"@\" does not exist\n", false, ""},
      {"gun/machinegun.md3", "not opened: \"%/gun/\" holds no lower.md3, upper.md3 or head.md3\n", false, ""},
      {"broken.pk3", "open: @ failed, the player stays as it was\n", true, "models/players/broken/upper.md3"},
      {"damaged.pk3", "open: @ failed, the player stays as it was\n", true, "damaged.pk3: not a readable archive"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Dropped);
    const std::string File = Path(C.Dropped);
    const int Shown = Application.ExceptionsShown;
    const TSaid Said = Dropped(File);
    std::string Out = C.Out;
    if (const std::size_t At = Out.find('@'); At != std::string::npos) Out.replace(At, 1, File);
    if (const std::size_t At = Out.find('%'); At != std::string::npos)
      Out.replace(At, 1, fs::path(Dir.Path()).make_preferred().string());
    EXPECT_EQ(Said.Out, Out);
    EXPECT_EQ(Application.ExceptionsShown, Shown) << "no message box: nothing waits for a click";
    if (C.Shown) {
      ASSERT_EQ(Said.Err.rfind("kelvarin: ", 0), 0u) << Said.Err;
      EXPECT_NE(Said.Err.find(C.Named), std::string::npos) << Said.Err;
      EXPECT_EQ(std::count(Said.Err.begin(), Said.Err.end(), '\n'), 1) << Said.Err;
      const std::string Why = Said.Err.substr(10, Said.Err.size() - 11);
      EXPECT_EQ(Form1->Caption(), "Kelvarin - Beispielprogramm - reload failed: " + Why);
      EXPECT_EQ(InfoLines(Scene()).front(), "reload failed: " + Why);
    } else {
      EXPECT_EQ(Said.Err, "");
    }
    EXPECT_EQ(&Loading(), Context);
    EXPECT_TRUE(Loading().Packs.empty());
    EXPECT_EQ(Scene().ViewerOptions.PlayerFolder, "");
    EXPECT_EQ(TextureOf(Scene().Player.Upper.Meshes[0])->TextureID, Texture);
    EXPECT_EQ(Scene().Player.Lower.Links[0], &Scene().Player.Upper);
    EXPECT_FALSE(ContextIsCurrent());
    EXPECT_EQ(DrawFrame().Colour, Before.Colour);
  }
  // A drop that works clears the failure told.
  EXPECT_EQ(Dropped(Path("robot.pk3")).Err, "");
  EXPECT_EQ(Form1->Caption().find("reload failed"), std::string::npos) << Form1->Caption();
  EXPECT_EQ(InfoLines(Scene()).front().rfind("player: ", 0), 0u) << InfoLines(Scene()).front();
}

// A drop that names no window goes to the main one; one for another window
// is not the form's.
TEST_F(OpenDropped, ADropWithoutAWindowGoesToTheMainForm) {
  Start();
  SDL_Event Event = Drop(Path("game"));
  Event.drop.windowID = 0;
  testing::internal::CaptureStdout();
  input::Push(Event);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "opened: " + Path("game") + "\nplayer: kel (the first of the pack)\n");
  Event = Drop(Path("robot.pk3"));
  Event.drop.windowID = Form1->WindowID() + 100;
  testing::internal::CaptureStdout();
  input::Push(Event);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Scene().ViewerOptions.PlayerFolder, "models/players/kel/");
}
