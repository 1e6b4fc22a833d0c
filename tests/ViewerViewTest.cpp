// The viewer's tools that look at the player: the helpers drawn on the
// model, the camera framed on the player and panned, F12's screenshots,
// --list-animations, and the files a loading finds for the watch.
#include "ViewerToolsSupport.h"

#include <gtest/gtest.h>

using namespace viewer_tools;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- helpers

namespace {

bool Is(const TRGBA& P, std::uint8_t R, std::uint8_t G, std::uint8_t B) { return P.r == R && P.g == G && P.b == B; }

// Pixels of exactly that colour that differ from Base, within Radius of a
// window point (GL's window coordinates, bottom up), or anywhere.
int Changed(const TFrame& F, const TFrame& Base, std::uint8_t R, std::uint8_t G, std::uint8_t B,
            const TScreenPoint* Around = nullptr, double Radius = 0) {
  int Count = 0;
  for (int Y = 0; Y < F.Height; ++Y)
    for (int X = 0; X < F.Width; ++X) {
      if (Around && std::hypot(X - Around->X, Y - Around->Y) > Radius) continue;
      Count += Is(F.At(X, Y), R, G, B) && !(F.At(X, Y) == Base.At(X, Y));
    }
  return Count;
}

int ChangedAt(const TFrame& F, const TFrame& Base, const TScreenPoint& Around, double Radius) {
  int Count = 0;
  for (int Y = 0; Y < F.Height; ++Y)
    for (int X = 0; X < F.Width; ++X)
      if (std::hypot(X - Around.X, Y - Around.Y) <= Radius) Count += !(F.At(X, Y) == Base.At(X, Y));
  return Count;
}

}  // namespace

TEST_F(ViewerTools, TheHelpersKeyCyclesTagsBoxesAndNormalsDrawnOnTheDirectPlayerOnly) {
  Start();
  EXPECT_EQ(Said([] { Type("xxxx"); }), "helpers: tags\nhelpers: tags and boxes\nhelpers: normals\nhelpers: off\n");
  // Still, the mirror surface off so that the reflection shows untinted;
  // the player stands off to the side, so that it and its reflection lie
  // apart on the screen.
  Type(" .m");
  Scene().ModelPos = MakeVector(-3, 0, 5);
  const TFrame Off = DrawFrame();

  // Where the legs' tag tag_torso stands in the room, and its reflection.
  const std::array<double, 16> Place = Placement();
  const std::array<GLfloat, 16> Tag = TagMatrix(Scene().Player.Lower, 0);
  const std::array<double, 3> At = Apply(Place, Tag[12], Tag[13], Tag[14]);
  const TScreenPoint Direct = Project(At[0], At[1], At[2]);
  const TScreenPoint Mirrored = Project(At[0], At[1], -At[2]);
  ASSERT_TRUE(Direct.Inside(Off.Width, Off.Height));
  ASSERT_TRUE(Mirrored.Inside(Off.Width, Off.Height));
  ASSERT_EQ(Off.Stencil[std::size_t(Mirrored.Y) * Off.Width + std::size_t(Mirrored.X)], 1)
      << "the reflected tag lies in the mirror";
  ASSERT_GT(std::hypot(Direct.X - Mirrored.X, Direct.Y - Mirrored.Y), 80);

  Type("x");
  const TFrame Tags = DrawFrame();
  SavePicture("viewer-helpers-tags", Tags);
  // Its three axes in red, green and blue, over the model; nothing at its
  // reflection.
  const double Reach = 30;  // 8 model units at the player's scale, as seen from here
  EXPECT_GT(Changed(Tags, Off, 255, 0, 0, &Direct, Reach), 5);
  EXPECT_GT(Changed(Tags, Off, 0, 255, 0, &Direct, Reach), 5);
  EXPECT_GT(Changed(Tags, Off, 0, 0, 255, &Direct, Reach), 5);
  EXPECT_EQ(ChangedAt(Tags, Off, Mirrored, Reach), 0) << "the reflection shows no helper";
  EXPECT_EQ(Changed(Tags, Off, 255, 255, 0), 0) << "no boxes yet";

  Type("x");
  const TFrame Boxes = DrawFrame();
  // The legs' box of its current frame: a corner of it, as the file gives
  // it, has a yellow line through it.
  const TMD3Model& Legs = Scene().Player.Lower;
  const TMD3Frame& Box = Legs.Frames[std::size_t(Legs.Anim.CurrentFrame)];
  int Corners = 0;
  for (int I = 0; I < 8; ++I) {
    const std::array<double, 3> C =
        Apply(Place, I & 1 ? Box.Max[0] : Box.Min[0], I & 2 ? Box.Max[1] : Box.Min[1], I & 4 ? Box.Max[2] : Box.Min[2]);
    const TScreenPoint P = Project(C[0], C[1], C[2]);
    if (!P.Inside(Boxes.Width, Boxes.Height)) continue;
    Corners += Changed(Boxes, Tags, 255, 255, 0, &P, 2.5) > 0;
  }
  EXPECT_GE(Corners, 6) << "the box's corners";
  EXPECT_GT(Changed(Boxes, Off, 255, 0, 0, &Direct, Reach), 5) << "the tags stay with the boxes";
  EXPECT_EQ(ChangedAt(Boxes, Off, Mirrored, Reach), 0);

  Type("x");
  const TFrame Normals = DrawFrame();
  EXPECT_GT(Changed(Normals, Off, 0, 255, 255), 100) << "a short cyan line per vertex";
  EXPECT_EQ(Changed(Normals, Off, 255, 0, 0, &Direct, Reach), 0) << "the normals alone";
  EXPECT_EQ(Changed(Normals, Off, 255, 255, 0), 0);
  EXPECT_EQ(ChangedAt(Normals, Off, Mirrored, Reach), 0);

  // Off again: the frame as before, so the helpers left no state behind.
  Type("x");
  EXPECT_EQ(DrawFrame().Colour, Off.Colour);
}

TEST(PlayerBox, HoldsTheDrawnVerticesOfTheCurrentKeyFramePlacedByTheTags) {
  // A legs model of one triangle with a tag that lifts its child by 10; the
  // child, the same triangle. Frame 1 moves the legs' vertices by 100.
  sample::TMD3Layout Legs;
  Legs.NumFrames = 2;
  sample::TMD3MeshLayout Mesh;
  Mesh.Name = "m";
  Mesh.NumVerts = 3;
  Mesh.NumFrames = 2;
  Mesh.Triangles = {{0, 1, 2}};
  Mesh.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  for (int F = 0; F < 2; ++F)
    for (auto V : {std::array<std::int16_t, 3>{0, 0, 0}, {64, 0, 0}, {0, 128, 0}})
      Mesh.Vertices.push_back({std::int16_t(V[0] + F * 6400), V[1], V[2], {0, 0}});
  Legs.Meshes = {Mesh};
  sample::TMD3TagPose Lift;
  Lift.Name = "tag_torso";
  Lift.Origin[2] = 10;
  Legs.Tags = {{Lift}, {Lift}};
  TTempDir Dir;
  Q3Player Player;
  LoadModel(OnDisk(), Player.Lower, Dir.Write("lower.md3", sample::EncodeMD3(Legs)));
  Legs.Tags.clear();
  Legs.NumFrames = 1;
  Mesh.NumFrames = 1;
  Mesh.Vertices.resize(3);
  Legs.Meshes = {Mesh};
  LoadModel(OnDisk(), Player.Upper, Dir.Write("upper.md3", sample::EncodeMD3(Legs)));
  LinkModel(Player.Lower, "tag_torso", Player.Upper);
  const double Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const double Doubled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
  struct TCase {
    std::int32_t Frame;
    const double* Place;
    std::array<double, 6> Box;  // min x, y, z, max x, y, z
  } Cases[] = {
      {0, Identity, {0, 0, 0, 1, 2, 10}},
      {1, Identity, {0, 0, 0, 101, 2, 10}},
      {7, Identity, {0, 0, 0, 1, 2, 10}},  // a frame it lacks: frame 0, as drawn
      {0, Doubled, {5, 6, 7, 7, 10, 27}},
  };
  for (const TCase& C : Cases) {
    TAnimState S;
    S.CurrentFrame = C.Frame;
    S.NextFrame = 0;
    S.Interpolation = 0.5f;  // the key frame alone counts
    S.FPS = 10;
    const TBox B = PlayerBox(Player, S, TAnimState{}, TAnimState{}, C.Place);
    ASSERT_FALSE(B.Empty);
    for (int I = 0; I < 3; ++I) {
      EXPECT_DOUBLE_EQ(B.Min[I], C.Box[std::size_t(I)]) << C.Frame << " " << I;
      EXPECT_DOUBLE_EQ(B.Max[I], C.Box[std::size_t(I + 3)]) << C.Frame << " " << I;
    }
  }
  EXPECT_TRUE(PlayerBox(Q3Player{}, {}, {}, {}, Identity).Empty);
  EXPECT_EQ(TagNames(Player.Lower), std::vector<std::string>{"tag_torso"});
  EXPECT_TRUE(TagNames(Player.Upper).empty());
}

// ---------------------------------------------------------------- the camera about the player

namespace {

// The direct player's pixels: those drawn in front of the mirror's plane
// (with the room off nothing else is), every second pixel each way.
struct TExtent {
  int Left = INT_MAX, Right = -1, Bottom = INT_MAX, Top = -1;
  bool Empty() const { return Right < 0; }
};
TExtent PlayerPixels(const TFrame& F) {
  TExtent E;
  for (int Y = 0; Y < F.Height; Y += 2)
    for (int X = 0; X < F.Width; X += 2) {
      const float D = F.Depth[std::size_t(Y) * F.Width + X];
      if (D >= 1.0f || D >= MirrorPlaneDepth(X + 0.5, Y + 0.5)) continue;
      E.Left = std::min(E.Left, X);
      E.Right = std::max(E.Right, X);
      E.Bottom = std::min(E.Bottom, Y);
      E.Top = std::max(E.Top, Y);
    }
  return E;
}

}  // namespace

TEST_F(ViewerTools, FramingPutsThePlayerInTheMiddleAndFitsItAndZeroGivesTheStartViewBack) {
  Options.ClientWidth = 320;
  Options.ClientHeight = 240;
  Options.SizeChosen = true;
  Start();
  Type(" .rm");
  const TFrame Before = DrawFrame();
  const TExtent Small = PlayerPixels(Before);
  ASSERT_FALSE(Small.Empty());

  const std::string Out = Said([] {
    Type("z");
    DrawFrame();
  });
  EXPECT_EQ(Out.rfind("camera: turn 325, tilt 10, distance ", 0), 0u) << Out;
  EXPECT_NE(Out.find(", centre x "), std::string::npos) << Out;
  EXPECT_FALSE(Scene().Viewer.FramePending);
  const TFrame Framed = DrawFrame();
  SavePicture("viewer-framed", Framed);
  const TExtent Big = PlayerPixels(Framed);
  ASSERT_FALSE(Big.Empty());
  // In the middle, within the window with a margin, and far larger.
  EXPECT_NEAR((Big.Left + Big.Right) / 2.0, Framed.Width / 2.0, Framed.Width * 0.06);
  EXPECT_NEAR((Big.Bottom + Big.Top) / 2.0, Framed.Height / 2.0, Framed.Height * 0.06);
  EXPECT_GT(Big.Bottom, 0);
  EXPECT_LT(Big.Top, Framed.Height - 2);
  EXPECT_GT(Big.Left, 0);
  EXPECT_LT(Big.Right, Framed.Width - 2);
  EXPECT_GT(Big.Top - Big.Bottom, Framed.Height * 0.6);
  EXPECT_GT(Big.Top - Big.Bottom, 2 * (Small.Top - Small.Bottom));
  // The centre is the middle of the player's box, seen in the window's middle.
  const TVector C = Scene().Viewer.Centre;
  const TScreenPoint Middle = Project(C.x, C.y, C.z);
  EXPECT_NEAR(Middle.X, Framed.Width / 2.0, 0.5);
  EXPECT_NEAR(Middle.Y, Framed.Height / 2.0, 0.5);

  // The turn and tilt now orbit the player: its middle stays put.
  Drag(SDL_BUTTON_LEFT, 0, 0, 60, 20);
  DrawFrame();
  const TScreenPoint Orbited = Project(C.x, C.y, C.z);
  EXPECT_NEAR(Orbited.X, Middle.X, 0.5);
  EXPECT_NEAR(Orbited.Y, Middle.Y, 0.5);

  EXPECT_EQ(Said([] { Type("0"); }), "camera: start view\n");
  DrawFrame();
  EXPECT_EQ(Camera(), StartCamera()) << "bit for bit";
  Type("z");
  DrawFrame();
  Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
  Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5));
  Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, 2));
  Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5, 2));
  DrawFrame();
  EXPECT_EQ(Camera(), StartCamera()) << "a double click too";
}

TEST_F(ViewerTools, TheFramePlayerOptionFramesTheVeryFirstFrame) {
  Options.FramePlayer = true;
  Options.Keys = " .";
  Start();
  EXPECT_TRUE(Scene().Viewer.FramePending);
  DrawFrame();
  const std::vector<double> First = Camera();
  const TVector Centre = Scene().Viewer.Centre;
  EXPECT_NE(Centre.y, 0.0f);
  // The same as z pressed at the start.
  Options.FramePlayer = false;
  Options.Keys = " .z";
  Start();
  DrawFrame();
  EXPECT_EQ(Camera(), First);
}

TEST_F(ViewerTools, ARightOrMiddleDragPansTheCentreInTheViewPlane) {
  Start();
  DrawFrame();
  const TScreenPoint Foot = Project(0, 0, 0);
  for (Uint8 Which : {Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_MIDDLE)}) {
    Type("0");
    const std::string Out = Said([&] { Drag(Which, 100, 100, 140, 130); });
    EXPECT_EQ(Out.rfind("camera: turn 325, tilt 10, distance 25, centre x ", 0), 0u) << Out;
    DrawFrame();
    // What lay at the centre's depth follows the mouse: 40 right, 30 down
    // (GL's window rows count upwards).
    const TScreenPoint Moved = Project(0, 0, 0);
    EXPECT_NEAR(Moved.X - Foot.X, 40, 0.5);
    EXPECT_NEAR(Moved.Y - Foot.Y, -30, 0.5);
    EXPECT_EQ(Scene().SceneRotation.y, 325.0f) << "a pan turns nothing";
    EXPECT_EQ(Scene().Viewer.Tilt, 0.0f);
  }
  // The eye stays in the room with the centre far off and the camera tilted.
  Drag(SDL_BUTTON_RIGHT, 0, 0, 3000, 0);
  Drag(SDL_BUTTON_LEFT, 0, 0, 0, 200);
  DrawFrame();
  const std::array<double, 3> Eye = EyeOfCamera();
  for (int I = 0; I < 3; ++I) {
    EXPECT_GE(Eye[std::size_t(I)], RoomLow[I] + RoomMargin - 1e-3) << I;
    EXPECT_LE(Eye[std::size_t(I)], RoomHigh[I] - RoomMargin + 1e-3) << I;
  }
}

TEST(CameraTurn, IsPrintedWrappedInto0To360) {
  struct TCase {
    float Turn, Printed;
  } Cases[] = {{385, 25}, {-25, 335}, {720, 0}, {-360, 0}, {360, 0}, {325, 325}, {-1e-6f, 0}, {1079.5f, 359.5f}};
  for (const TCase& C : Cases) EXPECT_EQ(WrappedTurn(C.Turn), C.Printed) << C.Turn;
}

TEST_F(ViewerTools, TheCameraLineGivesTheTurnWrapped) {
  Start();
  EXPECT_EQ(Said([] { Drag(SDL_BUTTON_LEFT, 0, 0, 120, 0); }), "camera: turn 25, tilt 10, distance 25\n");
  EXPECT_EQ(Scene().SceneRotation.y, 385.0f) << "the turn itself is kept as it came";
  EXPECT_EQ(Said([] { Drag(SDL_BUTTON_LEFT, 0, 0, -820, 0); }), "camera: turn 335, tilt 10, distance 25\n");
}

// ---------------------------------------------------------------- F12

TEST(ScreenshotName, IsTheFirstFreeNumber) {
  TTempDir Dir;
  const std::string Folder = Dir.Path().string();
  EXPECT_EQ(FreeScreenshotName(Folder), "kelvarin-0001.png");
  Dir.Write("kelvarin-0001.png", "x");
  Dir.Write("kelvarin-0002.png", "x");
  Dir.Write("kelvarin-0004.png", "x");
  EXPECT_EQ(FreeScreenshotName(Folder), "kelvarin-0003.png");
  fs::remove(Dir.Path() / "kelvarin-0001.png");
  EXPECT_EQ(FreeScreenshotName(Folder), "kelvarin-0001.png");
  fs::create_directory(Dir.Path() / "kelvarin-0001.png");  // a folder takes the name too
  EXPECT_EQ(FreeScreenshotName(Folder), "kelvarin-0003.png");
}

TEST_F(ViewerTools, F12WritesTheFrameAsTheWindowShowsItToTheFirstFreeName) {
  Start();
  Type(" .i");
  Dir.Write("kelvarin-0001.png", "taken");
  // The key, once per press: its repeats do nothing.
  Push(Key(SDLK_F12));
  EXPECT_TRUE(Scene().Viewer.ScreenshotWanted);
  TFrame Shown;
  const std::string Out = Said([&] { Shown = LoopFrame(); });
  EXPECT_EQ(Out, "screenshot: kelvarin-0002.png\n");
  EXPECT_FALSE(Scene().Viewer.ScreenshotWanted);
  Push(Key(SDLK_F12, true));
  EXPECT_FALSE(Scene().Viewer.ScreenshotWanted) << "a held key's repeat";
  EXPECT_EQ(Said([] { LoopFrame(); }), "");

  // The file is the frame, overlay and all.
  // Read by libpng, not by the program's own reader, which could share a
  // fault of the writer; the file's rows run from the top.
  const TPNGRead Png = ReadPNG(Dir.File("kelvarin-0002.png"));
  ASSERT_EQ(Png.Width, Shown.Width);
  ASSERT_EQ(Png.Height, Shown.Height);
  std::size_t Differ = 0;
  for (int Y = 0; Y < Shown.Height; ++Y)
    for (int X = 0; X < Shown.Width; ++X) {
      const TRGBA& P = Shown.At(X, Y);
      const std::uint8_t* F = &Png.RGBA[(std::size_t(Shown.Height - 1 - Y) * Shown.Width + X) * 4];
      Differ += F[0] != P.r || F[1] != P.g || F[2] != P.b;
    }
  EXPECT_EQ(Differ, 0u);
  const TPanelRect R = Form1->InfoPanel.LastRect();
  ASSERT_FALSE(R.Empty());

  Press(VK_F12);
  EXPECT_EQ(Said([] { LoopFrame(); }), "screenshot: kelvarin-0003.png\n");
  EXPECT_TRUE(fs::exists(Dir.Path() / "kelvarin-0003.png"));
  EXPECT_EQ(fs::file_size(Dir.Path() / "kelvarin-0001.png"), 5u) << "a taken name is left alone";
}


// ---------------------------------------------------------------- --list-animations

TEST(AnimationList, GivesTheRowsAsTheFileGivesThem) {
  TTempDir Dir;
  sample::WriteSamplePlayer(Dir.Path().string());
  TAnimationTable Rows{};
  ASSERT_TRUE(LoadAnimationRows(OnDisk(), Rows, Dir.File("md3/animation.cfg")));
  const std::vector<std::string> Lines = AnimationListLines(Rows);
  ASSERT_EQ(Lines.size(), 25u);
  EXPECT_EQ(Lines[0], "BOTH_DEATH1    first    0  frames  10  looping   0  fps  20  legs and torso");
  EXPECT_EQ(Lines[11], "TORSO_STAND    first   61  frames  16  looping  16  fps  10  torso");
  EXPECT_EQ(Lines[22], "LEGS_IDLE      first  153  frames  16  looping  16  fps  10  legs");
  EXPECT_EQ(Lines[24], "LEGS_TURN      first  177  frames   6  looping   6  fps  15  legs");
  // The table the player plays from is shifted and counts from 0; the
  // rows are not.
  TAnimationTable Finished = Rows;
  EXPECT_EQ(FinishAnimationTable(Finished), 153 - 90);
  EXPECT_EQ(Finished[22].FirstFrame, 90);
  EXPECT_EQ(Finished[22].NumFrames, 15);
  TAnimationTable Loaded{};
  EXPECT_EQ(LoadAnimations(OnDisk(), Loaded, Dir.File("md3/animation.cfg")), 63);
  EXPECT_EQ(Loaded[22].FirstFrame, 90);
  // A missing file changes nothing and says so.
  TAnimationTable Kept = Rows;
  EXPECT_FALSE(LoadAnimationRows(OnDisk(), Kept, Dir.File("md3/none.cfg")));
  EXPECT_EQ(Kept[22].FirstFrame, 153);
  EXPECT_EQ(LoadAnimations(OnDisk(), Kept, Dir.File("md3/none.cfg")), 0);
}

// ---------------------------------------------------------------- what the watch is told

TEST(FilesFound, AreToldByTheFileOnDiskThatHoldsThem) {
  TTempDir Dir;
  Dir.Write("loose/a.txt", "a");
  const std::string Zip = Dir.Write("b.pk3", sample::EncodeZip({{"b.txt", TBytes{'b'}}}));
  TDataFiles Files;
  Files.AddFolder(Dir.File("loose"));
  ASSERT_TRUE(Files.AddArchive(Zip));
  ASSERT_TRUE(Files.AddArchive("memory.pk3", sample::EncodeZip({{"c.txt", TBytes{'c'}}})));
  std::vector<std::string> Told;
  Files.OnFileFound = [&](const std::string& File) { Told.push_back(File); };
  const auto A = Files.Find("a.txt"), B = Files.Find("B.TXT"), C = Files.Find("c.txt");
  EXPECT_FALSE(Files.Find("d.txt"));
  ASSERT_TRUE(A && B && C);
  ASSERT_EQ(Told.size(), 2u) << "an archive in memory has no file to tell";
  EXPECT_TRUE(fs::equivalent(Told[0], Dir.File("loose/a.txt")));
  EXPECT_TRUE(fs::equivalent(Told[1], Zip));
  EXPECT_EQ(Files.HoldingFile(*A), Told[0]);
  EXPECT_EQ(Files.HoldingFile(*B), Told[1]);
  EXPECT_FALSE(Files.HoldingFile(*C));

  // A scope's own stack, for a folder on disk, tells its context's
  // recording.
  std::vector<std::string> Scene;
  TLoadContext Loading;
  {
    const TLoadContext::TRecording Record(Loading, Scene);
    const TFileScope Scope(Loading, Dir.File("loose") + "/");
    EXPECT_TRUE(Scope.Find("a.txt"));
  }
  ASSERT_EQ(Scene.size(), 1u);
  EXPECT_TRUE(fs::equivalent(Scene[0], Dir.File("loose/a.txt")));
}

TEST_F(ViewerTools, F12WritesIntoTheFolderTheProgramWasStartedIn) {
  TTempDir Started;
  Options.ScreenshotFolder = Started.Path().string();
  Start();
  Press(VK_F12);
  EXPECT_EQ(Said([] { LoopFrame(); }), "screenshot: kelvarin-0001.png\n");
  EXPECT_TRUE(fs::exists(Started.Path() / "kelvarin-0001.png"));
  EXPECT_FALSE(fs::exists(Dir.Path() / "kelvarin-0001.png")) << "not into the data folder";
}

