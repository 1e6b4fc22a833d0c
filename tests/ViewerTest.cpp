// The viewer: its start-up options, the animation and skin keys, pause and step, and the buffer views.
#include "ViewerTestSupport.h"
#include "BufferView.h"
#include "ImportMD3.h"
#include "SampleData.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "FrameUpdate.h"
#include "GameLookPrepare.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

// Found by argument lookup from inside the test macros.
static bool operator==(const TAnimState& A, const TAnimState& B) {
  // The floats are compared exactly, so two states are equal only if the pose was not touched at
  // all. The pause tests rely on this: a blend or LastTime that moved by the smallest amount would
  // show.
  return A.CurrentFrame == B.CurrentFrame && A.StartFrame == B.StartFrame && A.EndFrame == B.EndFrame &&
         A.NextFrame == B.NextFrame && A.FPS == B.FPS && A.Interpolation == B.Interpolation &&
         A.LastTime == B.LastTime;
}

// Lets a failed EXPECT_EQ print the fields of both states by name instead of their raw bytes.
static std::ostream& operator<<(std::ostream& Out, const TAnimState& S) {
  return Out << "{current " << S.CurrentFrame << ", start " << S.StartFrame << ", end " << S.EndFrame << ", next "
             << S.NextFrame << ", fps " << S.FPS << ", interpolation " << S.Interpolation << ", last "
             << S.LastTime << "}";
}

using namespace viewertest;

namespace {

// A frame as the loop draws it: the scene, then the buffer view.
TFrame DrawViewedFrame() {
  TFrame F;
  F.Width = Form1->ClientWidth();
  F.Height = Form1->ClientHeight();
  // The GL calls from here to the last read need this context to be current, and it is released
  // again before returning.
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  PrepareGameLook(Scene(), Loading(), ShowLoadFailure);
  UpdateScene(Scene());
  RenderScene(Scene());
  F.Stencil.resize(std::size_t(F.Width) * F.Height);
  // By default GL pads each row it reads to a multiple of 4 bytes. At one byte a pixel a 402 pixel
  // row would take 404 bytes and run past the vector, which holds exactly Width * Height.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The stencil is read between the scene and the view, so it holds the mask the scene left, and
  // the colour read afterwards shows what the view made of it.
  glReadPixels(0, 0, F.Width, F.Height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, F.Stencil.data());
  ShowBufferView(Scene());
  F.Colour = ReadFramebuffer(F.Width, F.Height);
  DeactivateContext();
  return F;
}

}  // namespace

// ---------------------------------------------------------------- start-up

TEST_F(Viewing, StartUpTakesTheOptions) {
  // A second player folder beside the one the program is started in. Of the red skin only the
  // torso's file and its picture are copied, as the torso's picture is what the test looks at.
  TTempDir Other;
  sample::WriteSamplePlayer(Other.Path().string());
  std::filesystem::copy(Dir.File("md3/upper_red.skin"), Other.File("md3/upper_red.skin"));
  std::filesystem::copy(Dir.File("md3/paint.tga"), Other.File("md3/paint.tga"));
  Options.PlayerFolder = Other.File("md3");  // without its separator
  Options.Skin = "red";
  Options.LegsRow = 15;
  Options.TorsoRow = 7;
  Options.ClientWidth = 400;
  Options.ClientHeight = 300;
  Options.SizeChosen = true;
  Options.Keys = "sbl";
  Start();
  EXPECT_TRUE(Form1->KeepClientSize) << "--size is the client's";
  EXPECT_EQ(Form1->ClientWidth(), 400);
  EXPECT_EQ(Form1->ClientHeight(), 300);
  // The picture's width tells which skin is worn: the red skin's is 8 pixels wide, the default
  // one's 128. A torso mesh without a picture gives -1 and a missing mesh -2, so neither can pass
  // for a skin.
  EXPECT_EQ(TorsoTextureWidth(), 8) << "the red skin's picture";
  // The keys came after the options were set: "s" turned the stencil off.
  EXPECT_FALSE(Scene().UseStencil);
  EXPECT_TRUE(Scene().UseClipPlane && Scene().ShowRoom && Scene().ShowMirrorSurface);
  // One "b" from the plain picture, the view the program starts with.
  EXPECT_EQ(Scene().Viewer.View, TBufferView::Stencil);
  EXPECT_EQ(Scene().Player.LegsAnimation, 16) << "15, then one \"l\"";
  EXPECT_EQ(Scene().Player.TorsoAnimation, 7);
  const TAnimation& Back = Scene().Player.Animations[16];
  EXPECT_EQ(Scene().Player.Lower.Anim.StartFrame, Back.FirstFrame);
  EXPECT_EQ(Scene().Player.Lower.Anim.EndFrame, Back.FirstFrame + Back.NumFrames);
  EXPECT_EQ(Scene().Player.Upper.Anim.StartFrame, Scene().Player.Animations[7].FirstFrame);
}

TEST_F(Viewing, WithTheDefaultsStartUpIsTheProgramsOwn) {
  Start();
  EXPECT_EQ(ViewerPlayerFolder(Scene().ViewerOptions), PlayerFolder);
  EXPECT_EQ(Form1->Width, 808);
  EXPECT_EQ(Form1->Height, 634);
  EXPECT_FALSE(Form1->KeepClientSize) << "808 x 634 is the outer frame";
  EXPECT_EQ(Scene().Player.LegsAnimation, 22);
  EXPECT_EQ(Scene().Player.TorsoAnimation, 11);
  EXPECT_EQ(TorsoTextureWidth(), 128) << "the default skin's picture";
  EXPECT_EQ(Scene().Viewer.View, TBufferView::Picture);
  EXPECT_FALSE(Scene().Viewer.Paused);
  // Until a pause or a change of speed the animation's time is the clock itself, to the last bit.
  // At 86400 neighbouring floats are 1/128 s apart, so a detour through offsets could round and
  // would be caught here.
  for (float T : {0.0f, 0.016f, 1234.567f, 86400.0f}) {
    Scene().CurrentTime = T;
    EXPECT_EQ(AnimationTime(Scene()), T);
  }
}

// ---------------------------------------------------------------- animations and skins

TEST_F(Viewing, TheAnimationKeysWalkTheRowsInOrderAndWrap) {
  Start();
  // The legs walk over rows 0 to 5 and 13 to 24, the torso over 0 to 12, so rows 0 to 5 are on
  // both. Each list ends on the row it started from: "l" goes 22, 23, 24, wraps to 0, jumps from 5
  // to 13 and comes back to 22 after 18 presses.
  struct TWalk {
    char Key;
    // A pointer to the member the key moves, so one loop can check the legs' and the torso's
    // walks.
    std::int32_t Q3Player::*Field;
    std::vector<std::int32_t> Rows;  // after each press, from the start rows 22 and 11
  } Walks[] = {
      {'l', &Q3Player::LegsAnimation, {23, 24, 0, 1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
      {'L', &Q3Player::LegsAnimation, {21, 20, 19, 18, 17, 16, 15, 14, 13, 5, 4, 3, 2, 1, 0, 24, 23, 22}},
      {'t', &Q3Player::TorsoAnimation, {12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {'T', &Q3Player::TorsoAnimation, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 12, 11}},
  };
  for (const TWalk& W : Walks) {
    // Both parts are set again for each walk, because rows 0 to 5 move both: the "l" walk leaves
    // the torso at row 5, and "t" would then not start from 11.
    SetAnimation(Scene().Player, 22);
    SetAnimation(Scene().Player, 11);
    for (std::int32_t Row : W.Rows) {
      // What SetAnimation itself makes of the same state.
      Q3Player Expected;
      // The copy is made before the key is typed, so SetAnimation and the key start from the same
      // state. Whatever the key does beyond choosing the row then shows as a difference.
      Expected.Animations = Scene().Player.Animations;
      Expected.Lower.Anim = Scene().Player.Lower.Anim;
      Expected.Upper.Anim = Scene().Player.Upper.Anim;
      Expected.LegsAnimation = Scene().Player.LegsAnimation;
      Expected.TorsoAnimation = Scene().Player.TorsoAnimation;
      SetAnimation(Expected, static_cast<std::uint32_t>(Row));
      // The head has no row on either walk, so its state has to come through each press unchanged.
      const TAnimState Head = Scene().Player.Head.Anim;
      Type(std::string(1, W.Key));
      // An assertion, since each later press starts from the row this one reached and would fail
      // with it.
      ASSERT_EQ(Scene().Player.*W.Field, Row) << W.Key;
      EXPECT_EQ(Scene().Player.Lower.Anim, Expected.Lower.Anim) << W.Key << " " << Row;
      EXPECT_EQ(Scene().Player.Upper.Anim, Expected.Upper.Anim) << W.Key << " " << Row;
      EXPECT_EQ(Scene().Player.LegsAnimation, Expected.LegsAnimation);
      EXPECT_EQ(Scene().Player.TorsoAnimation, Expected.TorsoAnimation);
      EXPECT_EQ(Scene().Player.Head.Anim, Head);
    }
  }
  // A BOTH_ row is on both walks: from legs at row 0 the torso steps on to 1.
  SetAnimation(Scene().Player, 0);
  Type("t");
  EXPECT_EQ(Scene().Player.TorsoAnimation, 1);
  // Row 1 belongs to both parts as well, so the torso's key takes the legs along.
  EXPECT_EQ(Scene().Player.LegsAnimation, 1);
}

TEST_F(Viewing, TheSkinKeysWalkTheCompleteSkinsAlphabetically) {
  // "green" is left out for want of its head file, and so is the fixture's lone "lower_.skin",
  // which has no upper or head file beside it.
  EXPECT_EQ(SkinsIn(OnDisk(), Dir.File("md3") + "/"), (std::vector<std::string>{"blue", "default", "red"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(SkinsIn(OnDisk(), Dir.File("nothing") + "/").empty());
  Start();
  Type("k");
  EXPECT_EQ(Scene().Viewer.Skin, "red");
  EXPECT_EQ(TorsoTextureWidth(), 8);
  EXPECT_FALSE(ContextIsCurrent());
  // "blue" names a cut-off picture: the message as start-up shows it, one
  // line on stdout, and the red skin worn again on every part.
  const int Shown = Application.ExceptionsShown;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Type("k");
  const std::string Out = testing::internal::GetCapturedStdout(), Err = testing::internal::GetCapturedStderr();
  // The choice stays on "blue" although "red" is worn, so the next key walks on from there. If it
  // went back to "red", each further "k" would run into "blue" again.
  EXPECT_EQ(Scene().Viewer.Skin, "blue") << "after the last, the first";
  EXPECT_FALSE(ContextIsCurrent()) << "a skin image that fails to load releases the context";
  EXPECT_EQ(Out, "skin: blue failed to load, \"red\" is worn again\n");
  EXPECT_EQ(Application.ExceptionsShown, Shown + 1);
  EXPECT_NE(Err.find("cut.tga"), std::string::npos) << Err;
  EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
  EXPECT_EQ(TorsoTextureWidth(), 8) << "the red skin's picture is back";
  Type("K");
  EXPECT_EQ(Scene().Viewer.Skin, "red");
  // From "red" back over "default" to "blue", which fails to load again but is still the place the
  // walk has reached.
  Type("KK");
  EXPECT_EQ(Scene().Viewer.Skin, "blue");
  Type("K");
  EXPECT_EQ(Scene().Viewer.Skin, "red") << "before the first, the last";
}

// Names that differ only in case are one skin to the lookup, which ignores case.
TEST(SkinList, IsAlphabeticalIgnoringCase) {
  // Plain byte order would put capitals first and list the second case as A, B2, a1, b. Compared
  // without case, "a1" comes before "b" and "b" before "B2".
  struct TCase {
    std::vector<std::string> Skins;
    std::vector<std::string> Listed;
  } Cases[] = {
      {{"red", "Blue", "alpha"}, {"alpha", "Blue", "red"}},
      {{"b", "A", "a1", "B2"}, {"A", "a1", "b", "B2"}},
      {{"Zed", "_x", "z1", "Z"}, {"_x", "Z", "z1", "Zed"}},  // '_' before the letters, as in lower case
  };
  for (const TCase& C : Cases) {
    // A new folder for each case, so that no skins are left over from the case before.
    TTempDir Dir;
    // A skin is listed only with all three files, but the files may be empty: the list is made
    // from their names.
    for (const std::string& Skin : C.Skins)
      for (const char* Part : {"lower_", "upper_", "head_"}) Dir.Write(std::string("md3/") + Part + Skin + ".skin", "");
    EXPECT_EQ(SkinsIn(OnDisk(), Dir.File("md3") + "/"), C.Listed);
  }
}

TEST_F(Viewing, AChosenPlayerOrSkinThatIsNotThereIsOneLine) {
  Dir.Write("empty/notes.txt", "no models");
  // One of the three models is enough for the folder to count as a player, and an empty file will
  // do, so the last case gets as far as the complaint about the skin.
  Dir.Write("headonly/head.md3", "");
  const std::string Player = Dir.File("md3") + "/", Empty = Dir.File("empty") + "/";
  // The two flags say whether the folder and the skin were asked for. The same empty folder is an
  // error when given and passes when it is not.
  struct TCase {
    std::string Folder;
    bool PlayerGiven;
    std::string Skin;
    bool SkinGiven;
    std::string Error;
  } Cases[] = {
      {Player, false, "default", false, ""},
      {Player, true, "red", true, ""},
      {Player, true, "RED", true, ""},  // skin files are found ignoring case
      {Player, false, "nosuch", true, "--skin: the player has no skin \"nosuch\" (skins: blue, default, red)"},
      {Player, false, "green", true, "--skin: the player has no skin \"green\" (skins: blue, default, red)"},
      {Empty, true, "default", false, "--player: \"shown\" holds no lower.md3, upper.md3 or head.md3"},
      {Empty, false, "default", false, ""},  // the program's own folder is not checked
      {Dir.File("headonly") + "/", true, "x", true, "--skin: the player has no skin \"x\" (skins: none)"},
  };
  // "shown" stands in for the folder's name in the message, apart from the path that is searched.
  for (const TCase& C : Cases)
    EXPECT_EQ(PlayerChoiceError(OnDisk(), C.Folder, "shown", C.PlayerGiven, C.Skin, C.SkinGiven), C.Error) << C.Folder;
}

TEST_F(Viewing, PauseHoldsThePoseAndResumesWithoutAJump) {
  Start();
  // Two frames 0.05 s apart, half the tenth of a second a key frame lasts, so that the pose is
  // held in the middle of a blend and not just on a key frame.
  Scene().CurrentTime = 10.0f;
  DrawFrame();
  Scene().CurrentTime = 10.05f;
  DrawFrame();
  Type(" ");
  ASSERT_TRUE(Scene().Viewer.Paused);
  const TFrame Held = DrawFrame();
  const TAnimState Legs = Scene().Player.Lower.Anim, Torso = Scene().Player.Upper.Anim;
  // The state must stay equal in every field, LastTime included, and the picture to the pixel,
  // however far the clock runs on.
  for (float T : {11.0f, 30.0f, 100.0f}) {
    Scene().CurrentTime = T;
    const TFrame Later = DrawFrame();
    EXPECT_EQ(Scene().Player.Lower.Anim, Legs) << T;
    EXPECT_EQ(Scene().Player.Upper.Anim, Torso) << T;
    EXPECT_EQ(Later.Colour, Held.Colour) << T;
  }
  // 100 s later the clock goes on from 10.05: the next frame 0.02 s on does
  // not step (the sample's idle and stand play at 10 frames a second).
  Type(" ");
  ASSERT_FALSE(Scene().Viewer.Paused);
  Scene().CurrentTime = 100.02f;
  DrawFrame();
  EXPECT_EQ(Scene().Player.Lower.Anim.CurrentFrame, Legs.CurrentFrame);
  EXPECT_EQ(Scene().Player.Upper.Anim.CurrentFrame, Torso.CurrentFrame);
  // Interpolation counts seconds since the last key frame, not a fraction of a step, so 0.02 s on
  // the clock adds 0.02 whatever the row's speed. Near 100 floats lie about 0.000008 apart, hence
  // the tolerance.
  EXPECT_NEAR(Scene().Player.Lower.Anim.Interpolation, Legs.Interpolation + 0.02f, 1e-4);
  EXPECT_NEAR(AnimationTime(Scene()), 10.07f, 1e-4);
  // And it steps once the key-frame interval has passed on the clock.
  Scene().CurrentTime = 100.2f;
  // The animation's clock goes from 10.07 to 10.25, more than one interval of 0.1 s, yet a drawn
  // frame makes a single step: the legs come to the next key frame, not to the one after it.
  DrawFrame();
  EXPECT_EQ(Scene().Player.Lower.Anim.CurrentFrame, Legs.NextFrame);
}

TEST_F(Viewing, DotStepsEveryPartOneKeyFrameWhilePaused) {
  Start();
  Scene().CurrentTime = 3.0f;
  DrawFrame();
  const TAnimState Before = Scene().Player.Lower.Anim;
  Type(".");
  EXPECT_EQ(Scene().Player.Lower.Anim, Before) << "not paused: nothing";
  Type(" ");
  // Twenty steps are more than the sixteen frames of either row, so both parts pass their wrap.
  for (int Step = 0; Step < 20; ++Step) {
    const TAnimState Legs = Scene().Player.Lower.Anim, Torso = Scene().Player.Upper.Anim;
    Type(".");
    for (const auto& [Now, Was] : {std::pair{Scene().Player.Lower.Anim, Legs}, std::pair{Scene().Player.Upper.Anim, Torso}}) {
      EXPECT_EQ(Now.CurrentFrame, Was.NextFrame);
      // The end frame is still shown and only the step past it wraps. In a row from 10 to 15, a
      // next frame of 14 is followed by 15, and 15 by 10, as 16 would be beyond the end.
      EXPECT_EQ(Now.NextFrame, Was.NextFrame + 1 > Was.EndFrame ? Was.StartFrame : Was.NextFrame + 1);
      EXPECT_EQ(Now.Interpolation, 0.0f) << "the key frame itself shows";
    }
    // A whole second is ten key frames at this speed, so a pose that still followed the clock
    // would move.
    Scene().CurrentTime += 1.0f;
    DrawFrame();
    EXPECT_EQ(Scene().Player.Lower.Anim.CurrentFrame, Legs.NextFrame) << "the drawing holds the stepped pose";
    EXPECT_EQ(Scene().Player.Lower.Anim.Interpolation, 0.0f);
  }
}

// ---------------------------------------------------------------- buffer views

TEST_F(Viewing, TheBufferKeyCyclesTheViews) {
  Start();
  // Three views and then the first of them again, which shows that the cycle closes.
  const TBufferView Expected[] = {TBufferView::Stencil, TBufferView::Depth, TBufferView::Picture,
                                  TBufferView::Stencil};
  for (TBufferView View : Expected) {
    Type("b");
    EXPECT_EQ(Scene().Viewer.View, View);
  }
}

TEST_F(Viewing, TheStencilViewIsWhiteExactlyInsideTheMirrorQuad) {
  Start();
  const TFrame Picture = DrawViewedFrame();
  Scene().Viewer.View = TBufferView::Stencil;
  const TFrame View = DrawViewedFrame();
  ASSERT_EQ(View.Stencil, Picture.Stencil) << "the frame is drawn in full either way";
  const TRGBA White{255, 255, 255, 255}, Black{0, 0, 0, 255};
  std::size_t Inside = 0;
  for (std::size_t I = 0; I < View.Colour.size(); ++I) {
    // White stands for the value 1 alone; any other value must be black. Asserted, so that a wrong
    // view stops at its first pixel and does not report each one.
    ASSERT_EQ(View.Colour[I], View.Stencil[I] == 1 ? White : Black) << I;
    Inside += View.Stencil[I] == 1;
  }
  // The mask is the mirror quad: its area is that of the projected corners.
  DrawFrame();
  // The corners go round the quad in order, as the area sum below needs; crossing them over would
  // make parts of the area cancel out.
  const TScreenPoint C[4] = {Project(-5, 0, 0), Project(5, 0, 0), Project(5, 10, 0), Project(-5, 10, 0)};
  double Area = 0;
  // The shoelace sum gives twice the area, with a sign that depends on the direction of the
  // corners, hence the abs and the half. For a unit square the terms are 0, 1, 1 and 0, which
  // makes an area of 1.
  for (int I = 0; I < 4; ++I) Area += C[I].X * C[(I + 1) % 4].Y - C[(I + 1) % 4].X * C[I].Y;
  Area = std::abs(Area) / 2;
  // Pixels on the edge are either counted whole or left out, so the count can only come close to
  // the exact area.
  EXPECT_NEAR(double(Inside), Area, Area * 0.01);
  const TScreenPoint Centre = Project(0, 5, 0);
  ASSERT_TRUE(Centre.Inside(View.Width, View.Height));
  EXPECT_EQ(View.At(int(Centre.X), int(Centre.Y)), White);

  // With the stencil test off the mask pass writes nothing: all black.
  Type("s");
  const TFrame Off = DrawViewedFrame();
  for (const TRGBA& P : Off.Colour) ASSERT_EQ(P, Black);
}

TEST_F(Viewing, TheDepthViewDarkensAlongTheFloorAndLeavesTheStateAsItWas) {
  Start();
  DrawFrame();
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  GLint Before[4];
  glGetIntegerv(GL_VIEWPORT, Before);
  DeactivateContext();
  // Kept for the comparison at the end: drawing the depth view must leave the camera matrix
  // exactly as it was.
  const std::vector<double> CameraBefore = Camera();
  Scene().Viewer.View = TBufferView::Depth;
  const TFrame View = DrawViewedFrame();
  // Along a line on the floor leading away from the eye, beside the player.
  std::vector<int> Greys;
  // At x = 9 the line runs clear of the mirror, which ends at 5. Steps of 0.25 are exact in
  // binary, so the loop visits 71 points without drift.
  for (double Z = 18; Z >= 0.5; Z -= 0.25) {
    const TScreenPoint P = Project(9, 0, Z);
    // Points outside the window have no pixel to read; the count checked below makes sure that
    // enough of them were inside.
    if (!P.Inside(View.Width, View.Height)) continue;
    const TRGBA& Px = View.At(int(P.X), int(P.Y));
    ASSERT_TRUE(Px.r == Px.g && Px.g == Px.b) << "grey";
    Greys.push_back(Px.r);
  }
  ASSERT_GT(Greys.size(), 20u);
  // Nearer is lighter. Neighbouring points may share a grey, as there are only 256 of them, so
  // equal values pass.
  for (std::size_t I = 1; I < Greys.size(); ++I) EXPECT_LE(Greys[I], Greys[I - 1]) << I;
  // Linear over the whole of 0.1 to 1024 this stretch would differ by 3 greys.
  EXPECT_GT(Greys.front() - Greys.back(), 25) << "the room is readable, not all white";
  // Nothing the next frame relies on has changed.
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  GLint Mode = 0, Depth = 0;
  // Matrix calls act on the stack of the current mode, so a view that left the projection selected
  // would turn later camera calls against the wrong matrix.
  glGetIntegerv(GL_MATRIX_MODE, &Mode);
  EXPECT_EQ(Mode, GL_MODELVIEW);
  // A depth of 1 means that each push was popped. GL promises only two places on the projection
  // stack, so even one push left over per frame would soon overflow it.
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &Depth);
  EXPECT_EQ(Depth, 1);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &Depth);
  EXPECT_EQ(Depth, 1);
  DeactivateContext();
  EXPECT_EQ(Camera(), CameraBefore);
}
