// The viewer's tools for the people who make players: the info overlay,
// frames as animation.cfg numbers them, stepping back and the speed, the
// switches' lines, and the pose at a time held by --time.
#include "ViewerToolsSupport.h"

#include <gtest/gtest.h>

using namespace viewer_tools;
namespace fs = std::filesystem;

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

