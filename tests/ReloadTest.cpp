// Reading the player again: F5 and --watch, into a fresh record swapped in
// whole; a failure stops nobody (no box, the caption and the overlay say
// why) and a file is read once it stood still.
#include "ViewerToolsSupport.h"

#include <gtest/gtest.h>

using namespace viewer_tools;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- reading the player again

namespace {

// A torso of one mesh "u_torso", a square of Side model units, with the
// sample's two tags, so that the head still hangs on it.
TBytes SquareTorso(std::int16_t Side) {
  sample::TMD3Layout Model;
  Model.NumFrames = 1;
  sample::TMD3MeshLayout Mesh;
  Mesh.Name = "u_torso";
  Mesh.NumVerts = 4;
  Mesh.NumFrames = 1;
  Mesh.Triangles = {{0, 1, 2}, {0, 2, 3}};
  Mesh.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::int16_t S = static_cast<std::int16_t>(Side * 64);
  Mesh.Vertices = {{0, 0, 0, {0, 0}}, {0, S, 0, {0, 0}}, {0, S, S, {0, 0}}, {0, 0, S, {0, 0}}};
  Model.Meshes = {Mesh};
  sample::TMD3TagPose Head, Weapon;
  Head.Name = "tag_head";
  Head.Origin[2] = Side;
  Weapon.Name = "tag_weapon";
  Model.Tags = {{Head, Weapon}};
  return sample::EncodeMD3(Model);
}

TBytes RedJPEG(int Width, int Height) {
  sample::TPicture P{Width, Height, TBytes(std::size_t(Width) * Height * 3, 0)};
  for (std::size_t I = 0; I < P.RGB.size(); I += 3) P.RGB[I] = 230;
  return sample::EncodeJPEG(P);
}

}  // namespace

TEST_F(ViewerTools, F5ReadsTheChangedImageAndModelAndKeepsThePoseTheCameraAndTheOptions) {
  Start();
  Type(" .l.]");  // paused at LEGS_IDLECR's second key frame, at x2
  Drag(SDL_BUTTON_LEFT, 0, 0, 30, 10);
  Scene().ModelPos.x = 0.5f;
  const TFrame Old = DrawFrame();
  const std::vector<double> OldCamera = Camera();
  const Q3Player& P = Scene().Player;
  const std::int32_t Legs = P.LegsAnimation, Torso = P.TorsoAnimation;
  const TAnimState LegsState = P.Lower.Anim, TorsoState = P.Upper.Anim;
  ASSERT_EQ(TorsoTextureWidth(), 128);
  ASSERT_EQ(P.Upper.Meshes.size(), 2u);

  // An image and a model changed, and a row's rate in animation.cfg.
  Dir.Write("md3/torso.jpg", RedJPEG(16, 8));
  Dir.Write("md3/upper.md3", SquareTorso(20));
  std::ifstream Cfg(Dir.File("md3/animation.cfg"), std::ios::binary);
  std::string Text((std::istreambuf_iterator<char>(Cfg)), std::istreambuf_iterator<char>());
  const std::string Row = "169\t8\t8\t10\t";
  ASSERT_NE(Text.find(Row), std::string::npos);
  Text.replace(Text.find(Row), Row.size(), "169\t8\t8\t12\t");
  Dir.Write("md3/animation.cfg", Text);

  EXPECT_EQ(Said([] { Press(VK_F5); }), "reload: md3/ (default) read again\n");
  EXPECT_FALSE(ContextIsCurrent());
  EXPECT_EQ(TorsoTextureWidth(), 16);
  ASSERT_EQ(P.Upper.Meshes.size(), 1u);
  EXPECT_EQ(P.Upper.Meshes[0].Header.NumVerts, 4);
  EXPECT_EQ(P.Lower.Anim.FPS, 12) << "the row's new rate";
  // The parts hang on each other inside the scene's record.
  ASSERT_EQ(P.Lower.Links.size(), 1u);
  EXPECT_EQ(P.Lower.Links[0], &Scene().Player.Upper);
  EXPECT_EQ(P.Upper.Links[0], &Scene().Player.Head);
  // The pose, the clock, the camera, the speed, the place.
  EXPECT_EQ(P.LegsAnimation, Legs);
  EXPECT_EQ(P.TorsoAnimation, Torso);
  EXPECT_EQ(P.Lower.Anim.CurrentFrame, LegsState.CurrentFrame);
  EXPECT_EQ(P.Lower.Anim.NextFrame, LegsState.NextFrame);
  EXPECT_EQ(P.Lower.Anim.StartFrame, LegsState.StartFrame);
  EXPECT_EQ(P.Upper.Anim.CurrentFrame, TorsoState.CurrentFrame);
  EXPECT_TRUE(Scene().Viewer.Paused);
  EXPECT_EQ(Scene().Viewer.Speed, 2.0f);
  EXPECT_EQ(Scene().ModelPos.x, 0.5f);
  const TFrame New = DrawFrame();
  EXPECT_EQ(Camera(), OldCamera);
  std::size_t Differ = 0;
  for (std::size_t I = 0; I < New.Colour.size(); ++I) Differ += !(New.Colour[I] == Old.Colour[I]);
  EXPECT_GT(Differ, 1000u) << "the new torso shows";
  SavePicture("viewer-reloaded", New);

  // The skin worn is the one read again.
  Type("k");
  ASSERT_EQ(Scene().Viewer.WornSkin, "red");
  EXPECT_EQ(Said([] { Press(VK_F5); }), "reload: md3/ (red) read again\n");
  EXPECT_EQ(TorsoTextureWidth(), 8);
}

TEST_F(ViewerTools, AFileThatFailsDuringAReloadLeavesThePlayerAsItWas) {
  Start();
  Type(" .");
  DrawFrame();  // after the first frame every one is drawn in the mirror's colour
  const TFrame Before = DrawFrame();
  const Q3Player& P = Scene().Player;
  const GLuint Texture = TextureOf(P.Upper.Meshes[0])->TextureID;
  const std::size_t Vertices = P.Upper.Meshes[0].Vertices.size();

  // A cut-off model, and a changed image before it that must not show.
  Dir.Write("md3/legs.jpg", RedJPEG(4, 4));
  const TBytes Upper = SquareTorso(20);
  Dir.Write("md3/upper.md3", TBytes(Upper.begin(), Upper.begin() + 120));
  const int Shown = Application.ExceptionsShown;
  testing::internal::CaptureStderr();
  const std::string Out = Said([] { Press(VK_F5); });
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Out, "reload: md3/ (default) failed, the player stays as it was\n");
  EXPECT_EQ(Application.ExceptionsShown, Shown) << "no message box: nothing waits for a click";
  EXPECT_EQ(Err.rfind("kelvarin: md3/upper.md3: ", 0), 0u) << Err;
  EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
  // Why, in the caption and the overlay, until a reading again works.
  const std::string Why = Err.substr(10, Err.size() - 11);
  EXPECT_EQ(Form1->Caption(), "Kelvarin - Beispielprogramm - reload failed: " + Why);
  EXPECT_EQ(InfoLines(Scene()).front(), "reload failed: " + Why);
  EXPECT_FALSE(ContextIsCurrent());
  ASSERT_EQ(P.Upper.Meshes.size(), 2u);
  EXPECT_EQ(TextureOf(P.Upper.Meshes[0])->TextureID, Texture);
  EXPECT_EQ(P.Upper.Meshes[0].Vertices.size(), Vertices);
  EXPECT_EQ(P.Lower.Links[0], &Scene().Player.Upper);
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  EXPECT_TRUE(glIsTexture(Texture)) << "the player's textures live on";
  DeactivateContext();
  EXPECT_EQ(DrawFrame().Colour, Before.Colour);

  Dir.Write("md3/upper.md3", Upper);
  EXPECT_EQ(Said([] { Press(VK_F5); }), "reload: md3/ (default) read again\n");
  EXPECT_EQ(Form1->Caption(), "Kelvarin - Beispielprogramm") << "the failure is gone with a reading that works";
  EXPECT_EQ(InfoLines(Scene()).front().rfind("player: ", 0), 0u);
}

TEST_F(ViewerTools, F5ReadsTheWeaponAgainAndKeepsItInTheHand) {
  sample::WriteSampleWeapon(Dir.Path().string());
  Options.Weapon = sample::SampleWeaponName;
  Options.Flash = true;
  Options.Watch = true;
  Start();
  const TWeapon& Weapon = Scene().Player.Weapon;
  ASSERT_EQ(Weapon.Name, "machinegun");
  const std::size_t Meshes = Weapon.Model.Meshes.size();
  ASSERT_GT(Meshes, 1u);
  std::vector<std::string> Names;
  for (const std::string& Path : Scene().Viewer.Watch.Paths()) Names.push_back(fs::path(Path).filename().string());
  EXPECT_NE(std::find(Names.begin(), Names.end(), "machinegun.md3"), Names.end()) << "the weapon is watched too";
  EXPECT_NE(std::find(Names.begin(), Names.end(), "lower.md3"), Names.end());

  // The gun becomes a square of one mesh.
  sample::TMD3Layout Gun = sample::SampleWeapon().Gun;
  Gun.Meshes.resize(1);
  const std::string File = Dir.File("models/weapons2/machinegun/machinegun.md3");
  Dir.Write("models/weapons2/machinegun/machinegun.md3", sample::EncodeMD3(Gun));
  fs::last_write_time(File, fs::last_write_time(File) + std::chrono::seconds(2));
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 5000); }), "") << "read once it stood still";
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 5300); }),
            "watch: machinegun.md3 changed\nreload: md3/ (default) read again\n");
  EXPECT_EQ(Weapon.Name, "machinegun");
  EXPECT_TRUE(Weapon.FlashOn);
  EXPECT_EQ(Weapon.Model.Meshes.size(), 1u);
  // Held in the scene's own record: the torso's tag_weapon leads to its
  // gun, the gun's tags to its barrel and flash.
  const Q3Player& P = Scene().Player;
  EXPECT_NE(std::find(P.Upper.Links.begin(), P.Upper.Links.end(), &P.Weapon.Model), P.Upper.Links.end());
  EXPECT_NE(std::find(P.Weapon.Model.Links.begin(), P.Weapon.Model.Links.end(), &P.Weapon.Barrel),
            P.Weapon.Model.Links.end());
  EXPECT_NE(std::find(P.Weapon.Model.Links.begin(), P.Weapon.Model.Links.end(), &P.Weapon.Flash),
            P.Weapon.Model.Links.end());
  DrawFrame();
}

namespace {

// The torso's shader: one stage, drawn from both sides (the sample player
// winds its triangles the other way round from the games' players).
std::string TorsoShader(const std::string& Stage) {
  return "models/players/kelvarin/torso\n{\n\tcull disable\n\t{\n\t\t" + Stage + "\n\t}\n}\n";
}

TBytes FlatTGA(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  sample::TPicture P{4, 4, TBytes(4 * 4 * 3)};
  for (std::size_t I = 0; I < P.RGB.size(); I += 3) P.RGB[I] = R, P.RGB[I + 1] = G, P.RGB[I + 2] = B;
  return sample::EncodeTGA(P);
}

// The pixels of exactly this colour: the direct drawing's torso, which no
// light or mirror tints (and a stray pixel of the room, maybe: the checks
// take a change of the torso's colour as all but every one of them going).
std::size_t PixelsOf(const TFrame& F, TRGBA Colour) {
  return static_cast<std::size_t>(std::count(F.Colour.begin(), F.Colour.end(), Colour));
}

void LaterStamp(const std::string& File, int Seconds) {
  fs::last_write_time(File, fs::last_write_time(File) + std::chrono::seconds(Seconds));
}

}  // namespace

// In the game look a reload reads the shader scripts and the stage images
// again: F5 after a script changed, and --watch by itself when the script
// or a stage's image changed (both are watched once the game look has read
// them); the next frame shows the change.
TEST_F(ViewerTools, AReloadReadsTheGameLooksScriptsAndStageImagesAgain) {
  const TRGBA Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, Yellow{255, 255, 0, 255};
  Dir.Write("scripts/torso.shader", TorsoShader("map $whiteimage\n\t\trgbGen const ( 1 0 0 )"));
  Options.Look = TLook::Game;
  Options.Watch = true;
  Start();
  Type(" .");
  const TFrame First = DrawFrame();
  EXPECT_GT(PixelsOf(First, Red), 300u);
  std::vector<std::string> Names;
  for (const std::string& Path : Scene().Viewer.Watch.Paths()) Names.push_back(fs::path(Path).filename().string());
  EXPECT_NE(std::find(Names.begin(), Names.end(), "torso.shader"), Names.end()) << "the script read is watched";
  EXPECT_NE(std::find(Names.begin(), Names.end(), "lower.md3"), Names.end()) << "beside the player's files";

  // F5 after the script changed: green.
  Dir.Write("scripts/torso.shader", TorsoShader("map $whiteimage\n\t\trgbGen const ( 0 1 0 )"));
  EXPECT_EQ(Said([] { Press(VK_F5); }), "reload: md3/ (default) read again\n");
  const TFrame Reloaded = DrawFrame();
  EXPECT_LT(PixelsOf(Reloaded, Red), PixelsOf(First, Red) / 20) << "the red is gone";
  EXPECT_GT(PixelsOf(Reloaded, Green), 300u);

  // The watch sees the script change: a stage of a picture, blue.
  Dir.Write("md3/plate.tga", FlatTGA(0, 0, 255));
  Dir.Write("scripts/torso.shader", TorsoShader("map models/players/kelvarin/plate\n\t\trgbGen identity"));
  LaterStamp(Dir.File("scripts/torso.shader"), 2);
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 20000); }), "");
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 20300); }),
            "watch: torso.shader changed\nreload: md3/ (default) read again\n");
  const TFrame Plate = DrawFrame();
  EXPECT_LT(PixelsOf(Plate, Green), PixelsOf(Reloaded, Green) / 20);
  EXPECT_GT(PixelsOf(Plate, Blue), 300u);

  // And the stage's picture once the game look has read it: yellow.
  Dir.Write("md3/plate.tga", FlatTGA(255, 255, 0));
  LaterStamp(Dir.File("md3/plate.tga"), 4);
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 21000); }), "");
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 21300); }),
            "watch: plate.tga changed\nreload: md3/ (default) read again\n");
  const TFrame Repainted = DrawFrame();
  EXPECT_LT(PixelsOf(Repainted, Blue), PixelsOf(Plate, Blue) / 20);
  EXPECT_GT(PixelsOf(Repainted, Yellow), 300u);
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 22000); }), "") << "each change told once";
}

// The frame after a reload reads the game look's stage images again: one
// that is broken then is told as the reload's failure, without a box.
TEST_F(ViewerTools, AStageImageBrokenAtTheFrameAfterAReloadOpensNoBox) {
  Dir.Write("scripts/torso.shader", TorsoShader("map models/players/kelvarin/plate\n\t\trgbGen identity"));
  Dir.Write("md3/plate.tga", FlatTGA(0, 0, 255));
  Options.Look = TLook::Game;
  Start();
  Type(" .");
  LoopFrame();
  const int Shown = Application.ExceptionsShown;
  Dir.Write("md3/plate.tga", TBytes(10, 0));  // ends inside the TGA header
  EXPECT_EQ(Said([] { Press(VK_F5); }), "reload: md3/ (default) read again\n");
  testing::internal::CaptureStderr();
  LoopFrame();
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Application.ExceptionsShown, Shown) << "no message box";
  EXPECT_EQ(Err.rfind("kelvarin: md3/plate.tga: ", 0), 0u) << Err;
  EXPECT_NE(Form1->Caption().find(" - reload failed: md3/plate.tga: "), std::string::npos) << Form1->Caption();
  EXPECT_EQ(InfoLines(Scene()).front().rfind("reload failed: md3/plate.tga: ", 0), 0u) << "and the overlay";
  EXPECT_FALSE(Scene().Viewer.ReloadFrame) << "the frames after it are frames as ever";
}

// Added to the watch, a file's stamp is taken then; those watched before
// keep theirs, so that a change not yet told is still told.
TEST(FileWatch, AddingFilesKeepsTheStampsOfThoseWatched) {
  TTempDir Dir;
  Dir.Write("a", "a");
  Dir.Write("b", "b");
  TFileWatch Watch;
  Watch.Set({Dir.File("a")});
  Dir.Write("a", "changed");
  Watch.Add({Dir.File("b"), Dir.File("a"), Dir.File("b")});
  EXPECT_EQ(Watch.Paths(), (std::vector<std::string>{Dir.File("a"), Dir.File("b")}));
  EXPECT_TRUE(Watch.Changed(1000).empty());
  EXPECT_EQ(Watch.Changed(1300), std::vector<std::string>{Dir.File("a")});
  Dir.Write("b", "changed too");
  EXPECT_TRUE(Watch.Changed(2000).empty());
  EXPECT_EQ(Watch.Changed(2300), std::vector<std::string>{Dir.File("b")});
}

TEST_F(ViewerTools, FunctionKeysReachTheFormOncePerPress) {
  Start();
  EXPECT_EQ(Said([] { Push(Key(SDLK_F5)); }), "reload: md3/ (default) read again\n");
  EXPECT_EQ(Said([] { Push(Key(SDLK_F5, true)); }), "") << "a held key's repeat";
  EXPECT_EQ(Said([] { Push(Key(SDLK_F4)); }), "");
}

TEST(SwapPlayers, ExchangesThePartsAndKeepsEachRecordsLinksInside) {
  TGLTestContext GL;  // the skins upload their images
  TTempDir A, B;
  sample::WriteSamplePlayer(A.Path().string());
  sample::WriteSamplePlayer(B.Path().string());
  B.Write("md3/upper.md3", SquareTorso(10));
  Q3Player One, Two;
  LoadPlayer(OnDisk(), One, A.File("md3") + "/", "default");
  LoadPlayer(OnDisk(), Two, B.File("md3") + "/", "default");
  One.LegsFrameShift = 1;
  Two.LegsFrameShift = 2;
  SwapPlayers(One, Two);
  EXPECT_EQ(One.Upper.Meshes.size(), 1u);
  EXPECT_EQ(Two.Upper.Meshes.size(), 2u);
  EXPECT_EQ(One.LegsFrameShift, 2);
  EXPECT_EQ(Two.LegsFrameShift, 1);
  for (Q3Player* P : {&One, &Two}) {
    EXPECT_EQ(P->Lower.Links[0], &P->Upper);
    EXPECT_EQ(P->Upper.Links[0], &P->Head);
  }
}

// ---------------------------------------------------------------- --watch

TEST(FileWatch, TellsEachChangeOnceItStoodStillAndLooksAtMostTwiceASecond) {
  TTempDir Dir;
  const std::string A = Dir.Write("a.md3", "aaaa"), B = Dir.Write("b.tga", "bbbb"), Gone = Dir.File("gone.jpg");
  TFileWatch Watch;
  Watch.Set({A, B, Gone, A});
  EXPECT_EQ(Watch.Paths(), (std::vector<std::string>{A, B, Gone})) << "each once";
  EXPECT_TRUE(Watch.Changed(1000).empty());
  EXPECT_EQ(Watch.Checks(), 1u);
  const auto Later = fs::last_write_time(A) + std::chrono::seconds(5);
  struct TStep {
    std::uint32_t Now;
    std::function<void()> Change;
    std::vector<std::string> Changed;
    unsigned Checks;
  } Steps[] = {
      {1100, [&] { fs::last_write_time(A, Later); }, {}, 1},  // too soon: not looked at
      {1499, [] {}, {}, 1},
      {1500, [] {}, {}, 2},                                    // half a second on: seen, and waits
      {1550, [] {}, {}, 2},                                    // while it waits, a look every 100 ms
      {1650, [] {}, {}, 3},
      {1799, [] {}, {}, 4},                                    // still for 299 ms: not yet
      {1900, [] {}, {A}, 5},                                   // still for 300 ms or more: told
      {2300, [] {}, {}, 5},                                    // nothing waits: twice a second again
      {2400, [] {}, {}, 6},                                    // and told once
      // A file being written: each look that finds it changed again waits
      // anew.
      {2900, [&] { Dir.Write("b.tga", "bbbbbb"); fs::last_write_time(B, Later); }, {}, 7},
      {3000, [&] { Dir.Write("b.tga", "bbbbbbbb"); }, {}, 8},
      {3200, [] {}, {}, 9},
      {3300, [] {}, {B}, 10},
      {3800, [&] { Dir.Write("gone.jpg", "here"); }, {}, 11},  // a file that came
      {4100, [] {}, {Gone}, 12},
      {4600, [&] { fs::remove(A); }, {}, 13},                  // and one that went
      {4900, [] {}, {A}, 14},
      // Gone for a moment, back as it was: nothing to tell.
      {5400, [&] { fs::rename(Gone, Gone + ".away"); }, {}, 15},
      {5500, [&] { fs::rename(Gone + ".away", Gone); }, {}, 16},
      {5800, [] {}, {}, 16},
      {6000, [] {}, {}, 17},
      // The millisecond clock wraps: still half a second from the last look,
      // and 300 ms of standing still across the wrap.
      {0xFFFFFF00u, [] {}, {}, 18},
      {0xFFFFFF00u + 200, [] {}, {}, 18},
      {0xFFFFFF00u + 500, [&] { fs::remove(B); }, {}, 19},
      {0xFFFFFF00u + 800, [] {}, {B}, 20},
  };
  for (const TStep& S : Steps) {
    S.Change();
    EXPECT_EQ(Watch.Changed(S.Now), S.Changed) << S.Now;
    EXPECT_EQ(Watch.Checks(), S.Checks) << S.Now;
  }
}

TEST_F(ViewerTools, WatchKnowsThePlayersFilesAndReadsThemAgainWhenOneChanges) {
  Options.Watch = true;
  Start();
  std::vector<std::string> Names;
  for (const std::string& Path : Scene().Viewer.Watch.Paths()) Names.push_back(fs::path(Path).filename().string());
  for (const char* Name : {"lower.md3", "upper.md3", "head.md3", "lower_default.skin", "upper_default.skin",
                           "head_default.skin", "animation.cfg", "legs.jpg", "torso.jpg", "head.jpg", "visor.tga"})
    EXPECT_NE(std::find(Names.begin(), Names.end(), Name), Names.end()) << Name;
  EXPECT_EQ(std::find(Names.begin(), Names.end(), "wall.jpg"), Names.end()) << "the room is not the player";
  for (const std::string& Path : Scene().Viewer.Watch.Paths()) EXPECT_TRUE(fs::exists(Path)) << Path;

  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 10000); }), "");
  Dir.Write("md3/torso.jpg", RedJPEG(32, 8));
  fs::last_write_time(Dir.File("md3/torso.jpg"), fs::last_write_time(Dir.File("md3/torso.jpg")) + std::chrono::seconds(3));
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 10200); }), "") << "looked at twice a second at most";
  EXPECT_EQ(TorsoTextureWidth(), 128);
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 10500); }), "") << "seen: read once it stood still";
  EXPECT_EQ(TorsoTextureWidth(), 128);
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 10800); }),
            "watch: torso.jpg changed\nreload: md3/ (default) read again\n");
  EXPECT_EQ(TorsoTextureWidth(), 32);
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 11400); }), "") << "once";

  // A failure keeps both sets of files watched: saved again, the file is
  // read again.
  const TBytes Upper = SquareTorso(20);
  Dir.Write("md3/upper.md3", TBytes(Upper.begin(), Upper.begin() + 120));
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 12000); }), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 12300); }),
            "watch: upper.md3 changed\nreload: md3/ (default) failed, the player stays as it was\n");
  testing::internal::GetCapturedStderr();
  Dir.Write("md3/upper.md3", Upper);
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 12900); }), "");
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 13200); }),
            "watch: upper.md3 changed\nreload: md3/ (default) read again\n");
  EXPECT_EQ(Scene().Player.Upper.Meshes.size(), 1u);
}

// An artist saving a model under --watch is never stopped: a model
// written half-way fails its reading without a message box, the caption
// and the overlay say why until the whole file is read; a model that is
// written again before it stood still is read once, whole.
TEST_F(ViewerTools, AModelWrittenHalfWayThenWholeIsReadWholeAndNoBoxOpens) {
  Options.Watch = true;
  Start();
  Type(" .");
  LoopFrame();
  const int Shown = Application.ExceptionsShown;
  // The frame loop as it runs, with the watch on its clock, until a reload
  // has said its line (10 s at most).
  const auto FramesUntilReload = [] {
    const std::uint32_t Start = GetTickCount();
    std::string Out;
    while (Out.find("reload: ") == std::string::npos && GetTickCount() - Start < 10000) {
      Out += Said([] { LoopFrame(); });
      SDL_Delay(20);
    }
    return Out;
  };
  const TBytes Upper = SquareTorso(20);
  Dir.Write("md3/upper.md3", TBytes(Upper.begin(), Upper.begin() + 120));
  testing::internal::CaptureStderr();
  EXPECT_EQ(FramesUntilReload(), "watch: upper.md3 changed\nreload: md3/ (default) failed, the player stays as it was\n");
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Application.ExceptionsShown, Shown) << "no message box";
  ASSERT_EQ(Err.rfind("kelvarin: md3/upper.md3: ", 0), 0u) << Err;
  EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
  const std::string Why = Err.substr(10, Err.size() - 11);
  EXPECT_NE(Form1->Caption().find(" - reload failed: " + Why), std::string::npos) << Form1->Caption();
  EXPECT_EQ(InfoLines(Scene()).front(), "reload failed: " + Why);
  EXPECT_EQ(Scene().Player.Upper.Meshes.size(), 2u) << "the player stays as it was";

  Dir.Write("md3/upper.md3", Upper);
  testing::internal::CaptureStderr();
  EXPECT_EQ(FramesUntilReload(), "watch: upper.md3 changed\nreload: md3/ (default) read again\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Form1->Caption().find("reload failed"), std::string::npos) << Form1->Caption();
  EXPECT_EQ(InfoLines(Scene()).front().rfind("player: ", 0), 0u);
  EXPECT_EQ(Scene().Player.Upper.Meshes.size(), 1u);

  // Half-way, then whole before it stood still for 300 ms: read once, whole
  // (the watch's clock given, well after the frames' last look).
  const std::uint32_t T = GetTickCount() + 1000;
  Dir.Write("md3/upper.md3", TBytes(Upper.begin(), Upper.begin() + 120));
  testing::internal::CaptureStderr();
  EXPECT_EQ(Said([&] { ReloadIfChanged(Scene(), Loading(), Context(), T); }), "") << "seen half-way";
  Dir.Write("md3/upper.md3", SquareTorso(30));
  EXPECT_EQ(Said([&] { ReloadIfChanged(Scene(), Loading(), Context(), T + 100); }), "") << "changed again";
  EXPECT_EQ(Said([&] { ReloadIfChanged(Scene(), Loading(), Context(), T + 300); }), "") << "still for 200 ms";
  EXPECT_EQ(Said([&] { ReloadIfChanged(Scene(), Loading(), Context(), T + 400); }),
            "watch: upper.md3 changed\nreload: md3/ (default) read again\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the half-way file was never read";
  EXPECT_EQ(Application.ExceptionsShown, Shown);
  // The whole of the last file: its head tag stands at the top of its square.
  const auto HeadHeight = [] {
    for (const TMD3Tag& Tag : Scene().Player.Upper.Tags)
      if (std::string(Tag.Name) == "tag_head") return Tag.Origin[2];
    return -1.0f;
  };
  EXPECT_EQ(HeadHeight(), 30.0f);
}

TEST_F(ViewerTools, WithoutWatchNothingIsLookedAt) {
  Start();
  EXPECT_TRUE(Scene().Viewer.Watch.Paths().empty());
  Dir.Write("md3/torso.jpg", RedJPEG(32, 8));
  EXPECT_EQ(Said([] { ReloadIfChanged(Scene(), Loading(), Context(), 100000); }), "");
  EXPECT_EQ(Scene().Viewer.Watch.Checks(), 0u);
  EXPECT_EQ(TorsoTextureWidth(), 128);
}

