// The viewer's tools for the people who make players: the info overlay,
// frames as animation.cfg numbers them, stepping back and the speed, the
// switches' lines, the helpers drawn on the model, the camera framed on the
// player and panned, F12's screenshots, reading the player again (F5,
// --watch), and the pose at a time held by --time.
#include "DataFiles.h"
#include "FileWatch.h"
#include "ImportMD3.h"
#include "InfoOverlay.h"
#include "ModelHelpers.h"
#include "Reload.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "WindowScreenshot.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string DataFont = std::string(KELVARIN_TEST_DATA_DIR) + "/fonts/DejaVuSansMono.ttf";

using input::Type;

void Press(std::uint16_t VirtualKey) {
  std::uint16_t Key = VirtualKey;
  Form1->FormKeyDown(Form1, Key, 0);
}

// What Action printed on stdout.
std::string Said(const std::function<void()>& Action) {
  testing::internal::CaptureStdout();
  Action();
  return testing::internal::GetCapturedStdout();
}

TWindowContext Context() { return TWindowContext{Form1->WindowDC, Form1->RenderContext}; }

// One pass of the frame loop as the program runs it (the scene, the buffer
// view, the overlay, F12's screenshot), the picture read where a
// --screenshot run reads it.
TFrame LoopFrame() {
  TFrame F;
  F.Width = Form1->ClientWidth();
  F.Height = Form1->ClientHeight();
  Form1->AfterRenderScene = [&] { F.Colour = ReadFramebuffer(F.Width, F.Height); };
  bool Done = true;
  Form1->ApplicationEvents1Idle(Form1, Done);
  Form1->AfterRenderScene = nullptr;
  return F;
}

// A pixel with the window's top left as (0, 0), as the panel counts.
const TRGBA& FromTop(const TFrame& F, int X, int Y) { return F.At(X, F.Height - 1 - Y); }

int Brightness(const TRGBA& P) { return P.r + P.g + P.b; }

// The sample player and room with the font, a skin "red" of its own; the
// working directory is put back at the end.
class ViewerTools : public ::testing::Test {
protected:
  TTempDir Dir;
  fs::path Before;
  TViewerOptions Options;

  void SetUp() override {
    std::error_code Gone;
    Before = fs::current_path(Gone);
    if (Gone) Before = fs::temp_directory_path();
    sample::WriteRoomTextures(Dir.Path().string());
    sample::WriteSamplePlayer(Dir.Path().string());
    fs::create_directories(Dir.Path() / "fonts");
    fs::copy_file(DataFont, Dir.Path() / "fonts" / "DejaVuSansMono.ttf");
    Dir.Write("md3/lower_red.skin", "l_legs,models/players/kelvarin/legs.jpg\r\n");
    Dir.Write("md3/upper_red.skin", "u_torso,models/players/kelvarin/paint.tga\r\n");
    Dir.Write("md3/head_red.skin", "h_head,models/players/kelvarin/head.jpg\r\n");
    Dir.Write("md3/paint.tga", sample::EncodeTGA(sample::TPicture{8, 4, TBytes(8 * 4 * 3, 200)}));
  }
  void TearDown() override {
    Application.OnException = nullptr;
    std::error_code Ignored;
    fs::current_path(Before, Ignored);
  }
  void Start() { StartProgram(Dir.Path(), Options); }
};

int TorsoTextureWidth() {
  for (const TMesh& Mesh : Scene().Player.Upper.Meshes)
    if (CharsToString(Mesh.Header.Name) == "u_torso") return Mesh.Texture ? Mesh.Texture->Width : -1;
  return -2;
}

// The matrix that places the direct player in the room.
std::array<double, 16> Placement() {
  std::array<double, 16> M{};
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  PlaceDirectPlayer(Scene());
  glGetDoublev(GL_MODELVIEW_MATRIX, M.data());
  glPopMatrix();
  DeactivateContext();
  return M;
}

std::array<double, 3> Apply(const std::array<double, 16>& M, double X, double Y, double Z) {
  return {M[0] * X + M[4] * Y + M[8] * Z + M[12], M[1] * X + M[5] * Y + M[9] * Z + M[13],
          M[2] * X + M[6] * Y + M[10] * Z + M[14]};
}

std::vector<double> StartCamera() {
  std::vector<double> M(16);
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0, -4, -25);
  glRotatef(10, 1, 0, 0);
  glRotatef(325, 0, 1, 0);
  glGetDoublev(GL_MODELVIEW_MATRIX, M.data());
  glPopMatrix();
  DeactivateContext();
  return M;
}

using input::Button;
using input::Drag;
using input::Key;
using input::Motion;
using input::Push;

// The eye in room coordinates, from the camera matrix the frame set.
std::array<double, 3> EyeOfCamera() { return EyeOfMatrix(Camera().data()); }

}  // namespace

// ---------------------------------------------------------------- the info overlay

TEST_F(ViewerTools, TheOverlayShowsInTheTopLeftCornerOfTheFrameAndOfItsScreenshotsOnly) {
  Start();
  Type(" .");  // a pose that holds
  // The first frame is drawn in the colour start-up leaves; every later
  // one in the mirror's, which the frames pass on.
  LoopFrame();
  const TFrame Plain = LoopFrame();
  EXPECT_EQ(Form1->InfoPanel.Uploads(), 0u) << "off, the panel is never made";
  EXPECT_TRUE(Form1->InfoPanel.LastRect().Empty());

  EXPECT_EQ(Said([] { Type("i"); }), "info: on\n");
  const TFrame With = LoopFrame();
  const TPanelRect R = Form1->InfoPanel.LastRect();
  ASSERT_FALSE(R.Empty());
  EXPECT_EQ(R.X, 8);
  EXPECT_EQ(R.Y, 8);
  EXPECT_GT(R.Height, 10 * 12) << "a dozen lines or so";
  EXPECT_LT(R.X + R.Width, With.Width);
  // Outside the box the frame is the frame; inside, the dark box with the
  // text on it.
  int Darker = 0, Brighter = 0, Outside = 0;
  for (int Y = 0; Y < With.Height; ++Y)
    for (int X = 0; X < With.Width; ++X) {
      const TRGBA &A = FromTop(Plain, X, Y), &B = FromTop(With, X, Y);
      if (X >= R.X && Y >= R.Y && X < R.X + R.Width && Y < R.Y + R.Height) {
        Darker += Brightness(B) < Brightness(A);
        Brighter += Brightness(B) > Brightness(A) + 200;
      } else {
        Outside += !(A == B);
      }
    }
  EXPECT_EQ(Outside, 0);
  EXPECT_GT(Darker, R.Width * R.Height / 2) << "the box darkens the scene";
  EXPECT_GT(Brighter, 500) << "the text";
  SavePicture("viewer-info-overlay", With);

  // Off again: the next frame is the frame without it, to the pixel, so
  // the overlay left nothing behind that the scene relies on.
  EXPECT_EQ(Said([] { Type("i"); }), "info: off\n");
  EXPECT_EQ(LoopFrame().Colour, Plain.Colour);
}

TEST_F(ViewerTools, WithoutTheFontTheOverlayIsOneLineOnStderrAndTheFrameGoesOn) {
  fs::remove_all(Dir.Path() / "fonts");
  Start();
  Type(" .");
  LoopFrame();
  const TFrame Plain = LoopFrame();
  Type("i");
  testing::internal::CaptureStderr();
  const TFrame First = LoopFrame();
  const TFrame Second = LoopFrame();
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Err.rfind("kelvarin: fonts/DejaVuSansMono.ttf: cannot open the font, the text panel stays off (", 0), 0u)
      << Err;
  EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << "said once: " << Err;
  EXPECT_EQ(First.Colour, Plain.Colour);
  EXPECT_EQ(Second.Colour, Plain.Colour);
}

TEST_F(ViewerTools, TheInfoOptionStartsWithTheOverlayOn) {
  Options.Info = true;
  Start();
  EXPECT_TRUE(Scene().Viewer.Info);
  LoopFrame();
  EXPECT_FALSE(Form1->InfoPanel.LastRect().Empty());
  EXPECT_EQ(Form1->InfoPanel.Lines(), InfoLines(Scene()));
}

// What shows white is named: in the seed look a mesh whose image is
// missing or that no skin line names, in the game look a mesh whose look
// has no image (the implicit one's missing, or a shader's first stage's).
TEST_F(ViewerTools, TheOverlayNamesTheMeshesDrawnUntextured) {
  fs::remove(Dir.Path() / "md3" / "visor.tga");
  Dir.Write("md3/upper_default.skin", "u_torso,models/players/kelvarin/torso.jpg\n");
  Start();
  Type(" .");
  LoopFrame();
  std::vector<std::string> Lines = InfoLines(Scene());
  ASSERT_GT(Lines.size(), 3u);
  EXPECT_EQ(Lines[1], "weapon: none");
  EXPECT_EQ(Lines[2], "untextured: torso u_arms, head h_visor");
  EXPECT_EQ(Lines[3].rfind("legs: ", 0), 0u) << "the parts' lines follow";

  Type("g");
  LoopFrame();
  EXPECT_EQ(InfoLines(Scene())[2], "untextured: torso u_arms, head h_visor") << "white in the game look too";

  // A shader for the visor, whose stage's image is missing; one for the
  // arms' mesh is none, as it has no skin line.
  Dir.Write("scripts/visor.shader",
            "models/players/kelvarin/visor\n{\n\t{\n\t\tmap models/players/kelvarin/glass.tga\n\t}\n}\n");
  Dir.Write("md3/glass.tga", sample::EncodeTGA(sample::TPicture{4, 4, TBytes(4 * 4 * 3, 90)}));
  Said([] { Press(VK_F5); });
  LoopFrame();
  EXPECT_EQ(InfoLines(Scene())[2], "untextured: torso u_arms") << "the visor wears its shader's image";
  fs::remove(Dir.Path() / "md3" / "glass.tga");
  Said([] { Press(VK_F5); });
  LoopFrame();
  EXPECT_EQ(InfoLines(Scene())[2], "untextured: torso u_arms, head h_visor") << "its first stage has no image";
  Dir.Write("md3/upper_default.skin",
            "u_torso,models/players/kelvarin/torso.jpg\nu_arms,models/players/kelvarin/torso.jpg\n");
  Dir.Write("md3/glass.tga", sample::EncodeTGA(sample::TPicture{4, 4, TBytes(4 * 4 * 3, 90)}));
  Said([] { Press(VK_F5); });
  LoopFrame();
  EXPECT_EQ(InfoLines(Scene())[2].rfind("legs: ", 0), 0u) << "no line when every mesh wears a picture";
}

// In a narrow window the overlay's lines wrap inside it, from their start.
TEST_F(ViewerTools, TheOverlaysLinesFitANarrowWindow) {
  Options.ClientWidth = 190;
  Options.ClientHeight = 480;
  Options.SizeChosen = true;
  Options.Info = true;
  Start();
  Type(" .");
  LoopFrame();
  const TPanelRect R = Form1->InfoPanel.LastRect();
  ASSERT_FALSE(R.Empty());
  EXPECT_EQ(R.X, 8);
  EXPECT_LE(R.X + R.Width, Form1->ClientWidth() - 8) << "inside the window";
  const std::vector<std::string>& Shown = Form1->InfoPanel.ShownLines();
  EXPECT_GT(Shown.size(), InfoLines(Scene()).size()) << "the long lines wrap";
  EXPECT_EQ(Shown.front(), "player: md3/, skin") << "the first line from its start";
  EXPECT_EQ(Shown[1], "  default, seed look");
}

TEST_F(ViewerTools, TheOverlaysLinesTellThePlayerThePartsTheClockTheSwitchesAndTheTags) {
  Start();
  Type(" .");  // paused, one key frame on: every part at its row's first frame
  const std::vector<std::string> Expected = {
      "player: md3/, skin default, seed look",
      "weapon: none",
      "legs: LEGS_IDLE, frame 153 of 153-168, 10 fps",
      "torso: TORSO_STAND, frame 61 of 61-76, 10 fps",
      "head: frame 0",
      "blend: legs 0.00, torso 0.00",
      "speed: \u00d71, paused",
      "clip plane: on   stencil test: on   room: on",
      "mirror surface: on   wireframe: off",
      "helpers: off",
      "frame rate: measuring",
  };
  EXPECT_EQ(InfoLines(Scene()), Expected);

  // Each line follows what it tells.
  Scene().Player.Lower.Anim.Interpolation = 0.05f;  // half of a tenth of a second at 10 fps
  Scene().Viewer.FramesPerSecond = 75;
  Type("kswx ]g");
  const std::vector<std::string> Changed = {
      "player: md3/, skin red, game look",
      "weapon: none",
      "legs: LEGS_IDLE, frame 153 of 153-168, 10 fps",
      "torso: TORSO_STAND, frame 61 of 61-76, 10 fps",
      "head: frame 0",
      "blend: legs 0.50, torso 0.00",
      "speed: \u00d72, running",
      "clip plane: on   stencil test: off   room: on",
      "mirror surface: on   wireframe: on",
      "helpers: tags",
      "tags (x red, y green, z blue):",
      "  legs: tag_torso",
      "  torso: tag_head, tag_weapon",
      "  head: tag_head",
      "frame rate: 75 fps",
  };
  EXPECT_EQ(InfoLines(Scene()), Changed);
  Type("x");
  EXPECT_EQ(InfoLines(Scene())[9], "helpers: tags and boxes");
  EXPECT_EQ(InfoLines(Scene())[10], "tags (x red, y green, z blue):");
  Type("x");
  EXPECT_EQ(InfoLines(Scene())[9], "helpers: normals");
  EXPECT_EQ(InfoLines(Scene())[10], "frame rate: 75 fps") << "no tags without the tag helpers";

  // A BOTH_ row is numbered as the file numbers it on both parts.
  SetAnimation(Scene().Player, 0);
  Scene().Player.Lower.Anim.Interpolation = 0;
  Scene().Player.Lower.Anim.CurrentFrame = Scene().Player.Upper.Anim.CurrentFrame = 3;
  EXPECT_EQ(InfoLines(Scene())[2], "legs: BOTH_DEATH1, frame 3 of 0-9, 20 fps");
  EXPECT_EQ(InfoLines(Scene())[3], "torso: BOTH_DEATH1, frame 3 of 0-9, 20 fps");
  Scene().Player.Upper.Anim.Interpolation = 0.04f;
  EXPECT_EQ(InfoLines(Scene())[5], "blend: legs 0.00, torso 0.80");
}

TEST_F(ViewerTools, TheOverlayNamesTheWeaponInTheHandAndItsTags) {
  sample::WriteSampleWeapon(Dir.Path().string());
  Options.Weapon = sample::SampleWeaponName;
  Start();
  Type("x");
  std::vector<std::string> Lines = InfoLines(Scene());
  EXPECT_EQ(Lines[1], "weapon: machinegun");
  EXPECT_NE(std::find(Lines.begin(), Lines.end(), "  weapon: tag_barrel, tag_flash"), Lines.end());
  Type("f");
  EXPECT_EQ(InfoLines(Scene())[1], "weapon: machinegun, flash on");
  Type("n");  // after the last weapon: none
  Lines = InfoLines(Scene());
  EXPECT_EQ(Lines[1], "weapon: none");
  EXPECT_EQ(std::find(Lines.begin(), Lines.end(), "  weapon: tag_barrel, tag_flash"), Lines.end());
}

// ---------------------------------------------------------------- frames, steps, speed, switches

TEST_F(ViewerTools, EveryPrintedFrameIsTheFilesNumber) {
  TAnimationTable File{};
  ASSERT_TRUE(LoadAnimationRows(OnDisk(), File, Dir.File("md3/animation.cfg")));
  ASSERT_NE(File[FirstLegsRow].FirstFrame, File[FirstTorsoRow].FirstFrame) << "the sample's legs rows are shifted";
  Start();
  EXPECT_EQ(Scene().Player.LegsFrameShift, File[FirstLegsRow].FirstFrame - File[FirstTorsoRow].FirstFrame);
  // Every row on the walks, as its line gives it, against the file's row.
  auto Expected = [&](const char* Part, std::int32_t Row) {
    const TAnimation& A = File[std::size_t(Row)];
    return std::string(Part) + AnimationNames[std::size_t(Row)] + " (frames " + std::to_string(A.FirstFrame) + "-" +
           std::to_string(A.FirstFrame + A.NumFrames - 1) + ", loop " + std::to_string(A.LoopingFrames) + ", " +
           std::to_string(A.FPS) + " fps)\n";
  };
  for (std::int32_t Row : {23, 24, 0, 1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}) {
    const char* Part = PartOfRow(Row) == TAnimationPart::Both ? "legs and torso: " : "legs: ";
    EXPECT_EQ(Said([] { Type("l"); }), Expected(Part, Row)) << Row;
  }
  SetAnimation(Scene().Player, 11);
  EXPECT_EQ(Said([] { Type("t"); }), Expected("torso: ", 12));
  EXPECT_EQ(Said([] { Type("t"); }), Expected("legs and torso: ", 0));
  SetAnimation(Scene().Player, 5);
  EXPECT_EQ(Said([] { Type("t"); }), Expected("torso: ", 6));

  // The steps: the legs of a legs row in the file's numbering.
  SetAnimation(Scene().Player, 22);
  SetAnimation(Scene().Player, 11);
  Type(" ");
  EXPECT_EQ(Said([] { Type("."); }), "step: legs frame " + std::to_string(File[22].FirstFrame) + ", torso frame " +
                                        std::to_string(File[11].FirstFrame) + "\n");
  EXPECT_EQ(Said([] { Type("."); }), "step: legs frame " + std::to_string(File[22].FirstFrame + 1) +
                                        ", torso frame " + std::to_string(File[11].FirstFrame + 1) + "\n");
  EXPECT_EQ(Said([] { Type(","); }), "step back: legs frame " + std::to_string(File[22].FirstFrame) +
                                        ", torso frame " + std::to_string(File[11].FirstFrame) + "\n");
  // A BOTH_ row on the legs: no shift. Its first step goes to the frame
  // stepped to before, the next to the row's start.
  SetAnimation(Scene().Player, 2);
  Type(".");
  EXPECT_EQ(Said([] { Type("."); }), "step: legs frame " + std::to_string(File[2].FirstFrame) + ", torso frame " +
                                        std::to_string(File[2].FirstFrame) + "\n");
}

TEST(StepBack, IsTheInverseOfTheStepWithinTheRow) {
  struct TCase {
    std::int32_t Start, End, Current;
    std::int32_t Back, Next;  // after the step back
  } Cases[] = {
      {10, 15, 12, 11, 12},
      {10, 15, 15, 14, 15},
      {10, 15, 11, 10, 11},
      {10, 15, 10, 15, 10},  // before the start frame: the end frame, whose next wraps to the start
      {10, 15, 30, 15, 10},  // from outside the row (a row just chosen): its end frame
      {10, 15, 3, 15, 10},
      {7, 7, 7, 7, 7},       // a row of one frame
      {INT_MAX - 2, INT_MAX, INT_MAX, INT_MAX - 1, INT_MAX},
      {INT_MAX - 2, INT_MAX, INT_MAX - 2, INT_MAX, INT_MAX - 2},  // the next after INT_MAX, counted without overflow
      {INT_MIN, INT_MIN + 3, INT_MIN, INT_MIN + 3, INT_MIN},
  };
  for (const TCase& C : Cases) {
    TAnimState S;
    S.StartFrame = C.Start;
    S.EndFrame = C.End;
    S.CurrentFrame = C.Current;
    S.NextFrame = 12345;
    S.Interpolation = 0.3f;
    StepFrameBack(S, 4.5f);
    EXPECT_EQ(S.CurrentFrame, C.Back) << C.Current;
    EXPECT_EQ(S.NextFrame, C.Next) << C.Current;
    EXPECT_EQ(S.Interpolation, 0.0f);
    EXPECT_EQ(S.LastTime, 4.5f);
  }
  // Within a row, back after on gives the state before, around the wrap too.
  for (std::int32_t Current = 20; Current <= 25; ++Current) {
    TAnimState S;
    S.StartFrame = 20;
    S.EndFrame = 25;
    S.CurrentFrame = Current;
    S.NextFrame = Current == 25 ? 20 : Current + 1;
    TAnimState T = S;
    StepFrame(T, 1, TFrameOverflow::Wrap);
    StepFrameBack(T, 1);
    EXPECT_EQ(T.CurrentFrame, S.CurrentFrame);
    EXPECT_EQ(T.NextFrame, S.NextFrame);
  }
}

TEST_F(ViewerTools, CommaStepsBackWhilePausedOnly) {
  Start();
  Scene().CurrentTime = 2;
  DrawFrame();
  const TAnimState Running = Scene().Player.Lower.Anim;
  EXPECT_EQ(Said([] { Type(","); }), "step back: only while paused (Space pauses)\n");
  EXPECT_EQ(Scene().Player.Lower.Anim.CurrentFrame, Running.CurrentFrame);
  Type(" ");
  // Twenty steps back and twenty on come back to the pose, around the
  // row's wrap, and each pose drawn is the key frame itself.
  const TAnimState Legs = Scene().Player.Lower.Anim, Torso = Scene().Player.Upper.Anim;
  for (int I = 0; I < 20; ++I) {
    Type(",");
    const TAnimState& Now = Scene().Player.Lower.Anim;
    ASSERT_GE(Now.CurrentFrame, Now.StartFrame);
    ASSERT_LE(Now.CurrentFrame, Now.EndFrame);
    Scene().CurrentTime += 1;
    DrawFrame();
    EXPECT_EQ(Scene().Player.Lower.Anim.Interpolation, 0.0f) << "the held pose is the key frame";
  }
  for (int I = 0; I < 20; ++I) Type(".");
  EXPECT_EQ(Scene().Player.Lower.Anim.CurrentFrame, Legs.CurrentFrame);
  EXPECT_EQ(Scene().Player.Lower.Anim.NextFrame, Legs.NextFrame);
  EXPECT_EQ(Scene().Player.Upper.Anim.CurrentFrame, Torso.CurrentFrame);
}

TEST_F(ViewerTools, TheBracketsHalveAndDoubleTheSpeedAndTheClockGoesOnWithoutAJump) {
  Start();
  EXPECT_EQ(Said([] { Type("]]]"); }), "speed: \u00d72\nspeed: \u00d74\nspeed: \u00d78\n");
  EXPECT_EQ(Said([] { Type("]"); }), "speed: \u00d78 (the fastest)\n");
  EXPECT_EQ(Scene().Viewer.Speed, 8.0f);
  EXPECT_EQ(Said([] { Type("[[[[[[[[[["); }),
            "speed: \u00d74\nspeed: \u00d72\nspeed: \u00d71\nspeed: \u00d70.5\nspeed: \u00d70.25\nspeed: \u00d70.125\n"
            "speed: \u00d70.125 (the slowest)\nspeed: \u00d70.125 (the slowest)\nspeed: \u00d70.125 (the slowest)\n"
            "speed: \u00d70.125 (the slowest)\n");
  Type("]]]");  // x1
  ASSERT_EQ(Scene().Viewer.Speed, 1.0f);

  struct TStep {
    float Now;        // the clock when the key is typed (or only read)
    const char* Keys;
    float Animation;  // the animation's time then
  } Steps[] = {
      {10, "", 10},    {10, "]", 10},   {11, "", 12},    {12, "]", 14}, {12.5f, "", 16},
      {13, "[[[", 18}, {15, "", 19},    {15, " ", 19},   {40, "", 19},  {40, "[", 19},
      {41, " ", 19},   {45, "", 20},    {45, "]]]", 20}, {46, "", 22},
  };
  for (const TStep& S : Steps) {
    Scene().CurrentTime = S.Now;
    Said([&] { Type(S.Keys); });
    EXPECT_NEAR(AnimationTime(Scene()), S.Animation, 1e-4) << "at " << S.Now << " after \"" << S.Keys << "\"";
  }
  // And the drawing is given that clock: a key frame stepped now carries
  // the animation's time.
  DrawFrame();
  EXPECT_EQ(Scene().Player.Lower.Anim.LastTime, AnimationTime(Scene()));
  EXPECT_NE(AnimationTime(Scene()), Scene().CurrentTime);
}

TEST_F(ViewerTools, TheSwitchesSayTheirState) {
  Start();
  EXPECT_EQ(Said([] { Type("csrmw"); }),
            "clip plane: off\nstencil test: off\nroom: off\nmirror surface: off\nwireframe: on\n");
  EXPECT_EQ(Said([] { Type("wmrsc"); }),
            "wireframe: off\nmirror surface: on\nroom: on\nstencil test: on\nclip plane: on\n");
}

// ---------------------------------------------------------------- --time: the pose at a time

namespace {

// Rows of the sample's animation.cfg as the file gives them (TORSO_STAND2
// at one frame a second, as the tests below write it). The file numbers
// the legs' rows after the torso's: LEGS_WALKCR, the legs' first row, at
// 93, where the torso's first row starts at 30.
struct TFileRow {
  std::int32_t Row;
  const char* Name;
  std::int64_t First, Frames, FPS;
};
constexpr TFileRow LegsRun{15, "LEGS_RUN", 109, 8, 18}, LegsIdle{22, "LEGS_IDLE", 153, 16, 10},
                   TorsoStand{11, "TORSO_STAND", 61, 16, 10}, TorsoStand2{12, "TORSO_STAND2", 77, 16, 1},
                   Death1{0, "BOTH_DEATH1", 0, 10, 20};
constexpr std::int32_t SampleLegsShift = 93 - 30;

// TORSO_STAND2 at one frame a second.
void SlowStand2(TTempDir& Dir) {
  std::ifstream Cfg(Dir.File("md3/animation.cfg"), std::ios::binary);
  std::string Text((std::istreambuf_iterator<char>(Cfg)), std::istreambuf_iterator<char>());
  const std::string Row = "77\t16\t16\t10\t";
  ASSERT_NE(Text.find(Row), std::string::npos);
  Text.replace(Text.find(Row), Row.size(), "77\t16\t16\t1\t");
  Dir.Write("md3/animation.cfg", Text);
}

// The key frame a row shows Ms milliseconds after its first, the next one
// and the blend toward it, in the file's numbering: every step made.
struct TKeyFrame {
  std::int64_t Frame, Next;
  double Weight;
};
TKeyFrame KeyAt(const TFileRow& R, std::int64_t Ms) {
  const std::int64_t Frame = R.First + Ms * R.FPS / 1000 % R.Frames;
  return {Frame, Frame == R.First + R.Frames - 1 ? R.First : Frame + 1, double(Ms * R.FPS % 1000) / 1000};
}

std::string Printed(const char* Pattern, auto... Values) {
  char Text[256];
  std::snprintf(Text, sizeof Text, Pattern, Values...);
  return Text;
}

std::size_t Differing(const TFrame& A, const TFrame& B) {
  std::size_t N = 0;
  for (std::size_t I = 0; I < A.Colour.size(); ++I) N += !(A.Colour[I] == B.Colour[I]);
  return N;
}

}  // namespace

// Each part stands at the key frame its row reaches at the time, blended
// toward the next by the fraction of a step left; the drawing keeps it, and
// the overlay says it in the file's numbers.
TEST_F(ViewerTools, TimeShowsThePoseEachRowReachesThen) {
  SlowStand2(Dir);
  struct TCase {
    TFileRow Legs, Torso;
    std::int64_t Ms;
  } Cases[] = {
      {LegsRun, TorsoStand, 0},     {LegsRun, TorsoStand, 300},  {LegsRun, TorsoStand, 600},  // the legs past their wrap
      {LegsRun, TorsoStand, 2200},                                          // the torso past its last frame
      {LegsRun, TorsoStand, 1550},                                          // the torso's last frame, toward its first
      {LegsIdle, TorsoStand2, 2500},  {LegsIdle, TorsoStand2, 17250},                    // one frame a second
      {Death1, Death1, 730},                                         // a BOTH_ row, on both parts
      {LegsRun, TorsoStand2, 999999950},                                      // near the option's largest time
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << C.Legs.Name << ", " << C.Torso.Name << ", " << C.Ms << " ms");
    Options.LegsRow = C.Legs.Row;
    Options.TorsoRow = C.Torso.Row;
    Options.TimeHeld = true;
    Options.Time = double(C.Ms) / 1000;
    Options.Info = true;
    Start();
    LoopFrame();
    LoopFrame();
    const TKeyFrame Legs = KeyAt(C.Legs, C.Ms), Torso = KeyAt(C.Torso, C.Ms);
    const std::int64_t Shift = C.Legs.Row >= 13 ? SampleLegsShift : 0;
    const Q3Player& P = Scene().Player;
    EXPECT_EQ(P.Lower.Anim.CurrentFrame, Legs.Frame - Shift);
    EXPECT_EQ(P.Lower.Anim.NextFrame, Legs.Next - Shift);
    EXPECT_NEAR(BlendWeight(P.Lower.Anim), Legs.Weight, 1e-6);
    EXPECT_EQ(P.Upper.Anim.CurrentFrame, Torso.Frame);
    EXPECT_EQ(P.Upper.Anim.NextFrame, Torso.Next);
    EXPECT_NEAR(BlendWeight(P.Upper.Anim), Torso.Weight, 1e-6);
    const std::vector<std::string> Lines = InfoLines(Scene());
    ASSERT_GE(Lines.size(), 7u);
    const auto Part = [](const char* Name, const TFileRow& R, const TKeyFrame& K) {
      return Printed("%s: %s, frame %lld of %lld-%lld, %lld fps", Name, R.Name, (long long)K.Frame, (long long)R.First,
                     (long long)(R.First + R.Frames - 1), (long long)R.FPS);
    };
    EXPECT_EQ(Lines[2], Part("legs", C.Legs, Legs));
    EXPECT_EQ(Lines[3], Part("torso", C.Torso, Torso));
    EXPECT_EQ(Lines[5], Printed("blend: legs %.2f, torso %.2f", Legs.Weight, Torso.Weight));
    EXPECT_EQ(Lines[6], "speed: \u00d71, paused");
    EXPECT_EQ(AnimationTime(Scene()), float(Options.Time)) << "the shaders' clock";
    // The wall clock moves nothing.
    Scene().CurrentTime = 1234.5f;
    LoopFrame();
    EXPECT_EQ(InfoLines(Scene())[2], Lines[2]);
    EXPECT_EQ(InfoLines(Scene())[5], Lines[5]);
  }
}

// What is drawn at a time of whole steps is the key frame that as many
// steps from the start reach (Space and "." at time 0: the first step
// brings the first frame), framing and all; a blended pose lies between
// its key frames and comes again a whole loop of both rows later.
TEST_F(ViewerTools, TheTimesPoseIsWhatTheStepsReachAndComesAgainAfterALoop) {
  Options.FramePlayer = true;
  const auto At = [&](double Seconds) {
    Options.TimeHeld = true;
    Options.Time = Seconds;
    Start();
    return DrawFrame();
  };
  const auto Stepped = [&](int Steps) {
    Options.TimeHeld = false;
    Start();
    Type(" " + std::string(std::size_t(Steps), '.'));
    return DrawFrame();
  };
  // LEGS_IDLE and TORSO_STAND, both 16 frames at 10 fps: 2.2 s is 22 steps,
  // both parts past their last frame.
  const TFrame Time = At(2.2);
  const TVector Centre = Scene().Viewer.Centre;
  ASSERT_EQ(Scene().Player.Lower.Anim.CurrentFrame, 153 - SampleLegsShift + 6);
  const TFrame Steps = Stepped(23);
  EXPECT_EQ(Differing(Time, Steps), 0u);
  EXPECT_EQ(Scene().Viewer.Centre.x, Centre.x);
  EXPECT_EQ(Scene().Viewer.Centre.y, Centre.y);
  EXPECT_EQ(Scene().Viewer.Centre.z, Centre.z);
  EXPECT_GT(Differing(Time, Stepped(22)), 100u) << "a step before";
  EXPECT_GT(Differing(Time, Stepped(24)), 100u) << "a step after";
  EXPECT_EQ(Differing(At(0), Stepped(1)), 0u) << "time 0: each row's first frame";
  const TFrame Half = At(2.25);
  EXPECT_GT(Differing(Half, Time), 100u);
  EXPECT_GT(Differing(Half, At(2.3)), 100u);
  EXPECT_EQ(Differing(Half, At(10.25)), 0u) << "five loops of 1.6 s later";
}

// Under --time a row chosen (by --keys or typed) starts at its first frame
// where the pose is held; "." and "," step from the pose, F5 keeps it, and
// Space lets the clock go on from it without a jump.
TEST_F(ViewerTools, UnderTimeANewRowStartsAtItsFirstFrameAndTheClockGoesOnFromThePose) {
  Options.LegsRow = LegsRun.Row;
  Options.TimeHeld = true;
  Options.Time = 0.3;  // LEGS_RUN 5.4 steps in, TORSO_STAND 3
  Options.Keys = "t";  // TORSO_STAND2
  Start();
  const Q3Player& P = Scene().Player;
  const auto Frames = [] {
    const Q3Player& P = Scene().Player;
    return std::array<std::int64_t, 4>{LegsFileFrame(P, P.Lower.Anim.CurrentFrame), LegsFileFrame(P, P.Lower.Anim.NextFrame),
                                       P.Upper.Anim.CurrentFrame, P.Upper.Anim.NextFrame};
  };
  EXPECT_EQ(Frames(), (std::array<std::int64_t, 4>{114, 115, 77, 78}));
  EXPECT_NEAR(BlendWeight(P.Lower.Anim), 0.4, 1e-6);
  EXPECT_EQ(BlendWeight(P.Upper.Anim), 0.0);
  LoopFrame();
  EXPECT_EQ(Frames(), (std::array<std::int64_t, 4>{114, 115, 77, 78})) << "held until stepped";
  EXPECT_EQ(Said([] { Type("l"); }), "legs: LEGS_BACK (frames 117-124, loop 8, 18 fps)\n");
  EXPECT_EQ(Frames(), (std::array<std::int64_t, 4>{117, 118, 77, 78}));
  EXPECT_EQ(BlendWeight(P.Lower.Anim), 0.0);
  LoopFrame();
  EXPECT_EQ(Frames(), (std::array<std::int64_t, 4>{117, 118, 77, 78}));
  EXPECT_EQ(Said([] { Type(".."); }), "step: legs frame 118, torso frame 78\nstep: legs frame 119, torso frame 79\n");
  EXPECT_EQ(Said([] { Type(",,,"); }), "step back: legs frame 118, torso frame 78\nstep back: legs frame 117, torso frame 77\n"
                                       "step back: legs frame 124, torso frame 92\n");
  LoopFrame();
  EXPECT_EQ(Frames(), (std::array<std::int64_t, 4>{124, 117, 92, 77}));

  // F5 keeps the pose, and the drawing still holds it.
  const TAnimState Legs = P.Lower.Anim, Torso = P.Upper.Anim;
  EXPECT_EQ(Said([] { Press(VK_F5); }), "reload: md3/ (default) read again\n");
  LoopFrame();
  EXPECT_EQ(P.Lower.Anim.CurrentFrame, Legs.CurrentFrame);
  EXPECT_EQ(P.Lower.Anim.Interpolation, Legs.Interpolation);
  EXPECT_EQ(P.Upper.Anim.CurrentFrame, Torso.CurrentFrame);
  EXPECT_TRUE(Scene().Viewer.PoseHeld);

  // The clock from the pose: LEGS_RUN's sixth step falls at 6/18 s, 0.0333 s
  // after the time held; the live clock then counts 1/18 s from the frame
  // that made it (0.04 s after the time held).
  Options.Keys.clear();
  Start();
  Scene().CurrentTime = 50;
  EXPECT_EQ(Said([] { Type(" "); }), "resumed\n");
  EXPECT_FALSE(Scene().Viewer.PoseHeld);
  const struct {
    float Now;
    std::int64_t Legs;
  } Clock[] = {{50, 114}, {50.03f, 114}, {50.04f, 115}, {50.09f, 115}, {50.1f, 116}};
  for (const auto& C : Clock) {
    Scene().CurrentTime = C.Now;
    DrawFrame();
    EXPECT_EQ(Frames()[0], C.Legs) << "at " << C.Now;
  }
}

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
  const GLuint Texture = P.Upper.Meshes[0].Texture->TextureID;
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
  EXPECT_EQ(P.Upper.Meshes[0].Texture->TextureID, Texture);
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
