// The frame explained: each pass's colour and stencil buffers against a
// reference of the partial frame written in the tests with the technique's
// own numbers and GL calls (ExplainReference), with the option keys off
// and each one on; over it
// the stencil inset against the stencil buffer read back and the outline
// against the pixels the pass changed; the caption's state lines against
// the state each pass drew with; the state put back after the pass; the
// keys e and E, --explain and the clock they hold.
#include "BufferView.h"
#include "Explain.h"
#include "ExplainReference.h"
#include "SampleData.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "FrameUpdate.h"
#include "GameLookPrepare.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using explainref::Images;
using explainref::PlayerFiles;
using explainref::ReferenceUpTo;

constexpr int Width = 320, Height = 240;

struct TBuffers {
  std::vector<TRGBA> Colour;
  std::vector<std::uint8_t> Stencil;
};

TBuffers ReadBuffers() {
  TBuffers B{ReadFramebuffer(Width, Height), std::vector<std::uint8_t>(std::size_t(Width) * Height)};
  glReadPixels(0, 0, Width, Height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, B.Stencil.data());
  return B;
}

// Pixels farther apart than one step in a channel (the game look's colours
// are computed on the CPU, the reference's in double).
std::size_t Unlike(const std::vector<TRGBA>& A, const std::vector<TRGBA>& B) {
  std::size_t N = 0;
  for (std::size_t I = 0; I < A.size(); ++I)
    N += std::abs(A[I].r - B[I].r) > 1 || std::abs(A[I].g - B[I].g) > 1 || std::abs(A[I].b - B[I].b) > 1 ||
         std::abs(A[I].a - B[I].a) > 1;
  return N;
}

bool Inside(const TPanelRect& R, int X, int YFromTop) {
  return X >= R.X && X < R.X + R.Width && YFromTop >= R.Y && YFromTop < R.Y + R.Height;
}

// Each test starts the program on the room's sample textures and the
// fixture player, in a window of 320 x 240, the keys typed.
class Explain : public ::testing::Test {
protected:
  void SetUp() override {
    sample::WriteRoomTextures(Dir.Path().string());
    for (const auto& [Name, Bytes] : PlayerFiles()) Dir.Write("md3/" + Name, Bytes);
  }
  // The caption's font, where the program finds it in a data folder.
  void WithFont() const {
    std::filesystem::create_directories(Dir.Path() / "fonts");
    std::filesystem::copy_file(std::string(KELVARIN_TEST_DATA_DIR) + "/fonts/DejaVuSansMono.ttf",
                               Dir.Path() / "fonts" / "DejaVuSansMono.ttf");
  }
  // What the start and the keys print.
  std::string Start(const std::string& Keys, TViewerOptions Options = {}) {
    Options.ClientWidth = Width;
    Options.ClientHeight = Height;
    Options.SizeChosen = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    StartProgram(Dir.Path(), Options);
    input::Type(Keys);
    const std::string Errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Errors, "");
    Scene().CurrentTime = 0;
    return testing::internal::GetCapturedStdout();
  }
  static std::string Typed(const std::string& Keys) {
    testing::internal::CaptureStdout();
    input::Type(Keys);
    return testing::internal::GetCapturedStdout();
  }
  // The frame drawn up to Pass, as the window's frame draws it.
  static void Explained(int Pass) {
    Scene().Explain.Pass = Pass;
    TExplanation& E = Form1->Explanation;
    PrepareGameLook(Scene(), Loading(), ShowLoadFailure);
    UpdateScene(Scene());
    RenderScene(Scene(), E.Watch(Scene()));
    EXPECT_TRUE(E.Explained());
    EXPECT_EQ(E.Pass(), Pass);
  }
  TTempDir Dir;
};

}  // namespace

// For each pass, with the option keys off and each one on (and the places
// where the clip plane and the stencil test show), the program's colour
// and stencil buffers after the pass are the reference's; the inset over
// them shows the stencil buffer read back, and the outline runs along the
// edge of what the pass changed, leaving every other pixel as drawn. The
// data folder has no font, so that no caption covers the small window:
// its panel stays off, as any text panel without a font does.
TEST_F(Explain, EachPassDrawsThePartialFrameOfTheReference) {
  for (const std::string Keys : {"", "c", "cp", "s", "srpp", "r", "m", "w", "g", "gcp", "gw"}) {
    SCOPED_TRACE("keys \"" + Keys + "\"");
    Start(Keys);
    TScene& S = Scene();
    TExplanation& E = Form1->Explanation;
    ActivateContext(Form1->WindowDC, Form1->RenderContext);
    // A whole frame first: the game look reads what it wears, and every
    // frame after it starts from the state a frame leaves.
    PrepareGameLook(S, Loading(), ShowLoadFailure);
    UpdateScene(S);
    RenderScene(S);
    lookref::TRefTextures Textures(Images());
    const auto Player = [&](bool Reflected) {
      if (S.Look == TLook::Game)
        explainref::GamePlayer(S, Textures, Reflected);
      else
        explainref::SeedPlayer(Textures);
    };
    std::vector<TBuffers> Reference, Program;
    for (int Pass = 0; Pass <= FramePassCount; ++Pass) {
      ReferenceUpTo(Pass, S, Player);
      Reference.push_back(ReadBuffers());
    }
    Program.push_back(Reference[0]);
    for (int Pass = 1; Pass <= FramePassCount; ++Pass) {
      SCOPED_TRACE("pass " + std::to_string(Pass));
      Explained(Pass);
      Program.push_back(ReadBuffers());
      const TBuffers& Got = Program.back();
      EXPECT_EQ(Unlike(Got.Colour, Reference[std::size_t(Pass)].Colour), 0u) << "pixels unlike the reference's";
      EXPECT_TRUE(Got.Stencil == Reference[std::size_t(Pass)].Stencil) << "the stencil buffer";
      EXPECT_TRUE(E.StencilAfter() == Got.Stencil);

      // What the pass changed, from the frames up to the pass before and up
      // to this one.
      const TBuffers& Before = Program[std::size_t(Pass - 1)];
      std::vector<std::uint8_t> Changed(Got.Colour.size());
      std::size_t Count = 0;
      for (std::size_t I = 0; I < Changed.size(); ++I)
        Count += Changed[I] = std::memcmp(&Before.Colour[I], &Got.Colour[I], 4) != 0 || Before.Stencil[I] != Got.Stencil[I];
      EXPECT_EQ(E.ChangedPixels(), Count);

      testing::internal::CaptureStderr();
      E.Prepare(S);
      E.Draw(S, Width, Height);
      const std::string Said = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(Said.empty() || Said.find("cannot open the font, the text panel stays off") != std::string::npos)
          << Said;
      const std::vector<TRGBA> Shown = ReadFramebuffer(Width, Height);
      const TPanelRect Inset = E.InsetRect();
      ASSERT_EQ(Inset.Width, Width / InsetStep);
      ASSERT_EQ(Inset.Height, Height / InsetStep);
      std::size_t WrongInset = 0, WrongOutline = 0, Outlined = 0;
      for (int J = 0; J < Inset.Height; ++J)
        for (int I = 0; I < Inset.Width; ++I) {
          const int Y = Height - 1 - (Inset.Y + Inset.Height - 1 - J);  // from the bottom
          const TRGBA& P = Shown[std::size_t(Y) * Width + std::size_t(Inset.X + I)];
          const std::uint8_t Shade = StencilShade(Got.Stencil[std::size_t(J * InsetStep) * Width + std::size_t(I * InsetStep)]);
          WrongInset += P.r != Shade || P.g != Shade || P.b != Shade;
        }
      EXPECT_EQ(WrongInset, 0u) << "inset pixels unlike the stencil buffer";
      const TPanelRect Framed{Inset.X - 1, Inset.Y - 1, Inset.Width + 2, Inset.Height + 2};
      EXPECT_TRUE(E.Caption().LastRect().Empty());
      const TRGBA Magenta{OutlineColour[0], OutlineColour[1], OutlineColour[2], 255};
      for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
          const int Top = Height - 1 - Y;
          if (Inside(Framed, X, Top)) continue;
          const std::size_t I = std::size_t(Y) * Width + std::size_t(X);
          const bool Edge = (X > 0 && Changed[I - 1] != Changed[I]) || (X + 1 < Width && Changed[I + 1] != Changed[I]) ||
                            (Y > 0 && Changed[I - Width] != Changed[I]) ||
                            (Y + 1 < Height && Changed[I + Width] != Changed[I]);
          Outlined += Edge;
          WrongOutline += std::memcmp(&Shown[I], Edge ? &Magenta : &Got.Colour[I], 4) != 0;
        }
      EXPECT_EQ(WrongOutline, 0u) << "pixels outside the panels that are neither the outline nor as drawn";
      EXPECT_EQ(Outlined > 0, Count > 0 && Count < Changed.size());
    }
    DeactivateContext();
  }
}

// The caption's state lines say what GL holds after each pass: the masks,
// tests, clip plane, faces, blending and the modelview that pass drew
// with, as the option keys change them.
TEST_F(Explain, TheCaptionSaysTheStateThePassDrewWith) {
  struct TCase {
    const char* Keys;
    int Pass;
    std::vector<std::string> Lines;
  };
  const std::string Mirror = "  clip plane 0: on, keeps 0 x + 0 y - 1 z + 0 >= 0 in the room";
  const TCase Cases[] = {
      {"", 1,
       {"pass 1 of 6: the mirror quad into the stencil buffer", "  colour mask: off, depth mask: on",
        "  depth test: off (GL_LESS set): no depth tested or written",
        "  stencil test: on, GL_ALWAYS, reference 1, mask 0x1",
        "    ops: fail GL_KEEP, depth fail GL_KEEP, pass GL_REPLACE; writes 0xff", "  clip plane 0: off",
        "  front face: GL_CCW, culling: off", "  blending: off", "  texturing: off, polygon mode: GL_FILL",
        "  modelview: camera alone", "    determinant > 0: not mirrored"}},
      {"s", 1,
       {"  stencil test: off (GL_ALWAYS, reference 1, mask 0x1 set)",
        "s: the stencil test is off, so the quad writes no 1s: the mask stays empty."}},
      {"w", 1, {"  texturing: off, polygon mode: GL_LINE", "w: polygons as lines: the mask is the quad's outline alone."}},
      {"", 2,
       {"pass 2 of 6: the reflected player", "  colour mask: on, depth mask: on", "  depth test: on, GL_LESS",
        "  stencil test: on, GL_EQUAL, reference 1, mask 0x1",
        "    ops: fail GL_KEEP, depth fail GL_KEEP, pass GL_KEEP; writes 0xff", Mirror,
        "  texturing: on, polygon mode: GL_FILL", "  modelview: camera \u00d7 move (0, 2.25, -2) \u00d7 turns, scale 0.1",
        "    determinant < 0: mirrored, the winding turns over"}},
      {"c", 2, {"  clip plane 0: off", "c: the clip plane is off: nothing is cut at the glass."}},
      {"g", 2,
       {"  front face: GL_CCW, culling: off",
        "g: the game look sets culling (turned over in the mirror), blending"}},
      {"", 3,
       {"pass 3 of 6: the reflected room", "  stencil test: on, GL_EQUAL, reference 1, mask 0x1", Mirror,
        "  modelview: camera \u00d7 scale (1, 1, -1)", "    determinant < 0: mirrored, the winding turns over"}},
      {"s", 3,
       {"  stencil test: off (GL_EQUAL, reference 1, mask 0x1 set)",
        "s: the stencil test is off: the reflection is not kept to the mask."}},
      {"c", 3, {"  clip plane 0: off"}},
      {"r", 3, {"r: the room is off: this pass draws nothing.", "Outlined: nothing, this pass changed no pixel."}},
      {"", 4,
       {"pass 4 of 6: the mirror surface", "  blending: on, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA",
        "  stencil test: off (GL_EQUAL, reference 1, mask 0x1 set)", "  clip plane 0: off", "  depth test: on, GL_LESS",
        "  modelview: camera alone", "    determinant > 0: not mirrored"}},
      {"m", 4,
       {"  blending: off", "m: the mirror surface is off: this pass draws nothing.",
        "Outlined: nothing, this pass changed no pixel."}},
      {"", 5, {"pass 5 of 6: the room", "  blending: off", "  clip plane 0: off", "  modelview: camera alone"}},
      {"", 6,
       {"pass 6 of 6: the player", "  modelview: camera \u00d7 move (0, 2.35, 2) \u00d7 turns, scale 0.1",
        "    determinant > 0: not mirrored", "  stencil test: off (GL_EQUAL, reference 1, mask 0x1 set)"}},
      {"pp", 6, {"  modelview: camera \u00d7 move (-7, 2.35, 2) \u00d7 turns, scale 0.1"}},
  };
  WithFont();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string("keys \"") + Case.Keys + "\", pass " + std::to_string(Case.Pass));
    Start(Case.Keys);
    ActivateContext(Form1->WindowDC, Form1->RenderContext);
    PrepareGameLook(Scene(), Loading(), ShowLoadFailure);
    UpdateScene(Scene());
    RenderScene(Scene());
    Explained(Case.Pass);
    TExplanation& E = Form1->Explanation;
    const std::vector<std::string> Lines = E.CaptionLines(Scene());
    for (const std::string& Line : Case.Lines)
      EXPECT_NE(std::find(Lines.begin(), Lines.end(), Line), Lines.end()) << "no line \"" << Line << "\"";
    // The panel shows these very lines.
    E.Prepare(Scene());
    E.Draw(Scene(), Width, Height);
    EXPECT_EQ(E.Caption().Lines(), Lines);
    EXPECT_FALSE(E.Caption().LastRect().Empty());
    DeactivateContext();
  }
}

// The lines of states the program never sets: a partial colour mask,
// culling, other stencil operations and functions, a value without a
// name, and clip planes given under a camera that turns and moves, which
// the lines give back in the room's coordinates.
TEST_F(Explain, TheStateLinesTellAnyState) {
  Start("");
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(3, -4, -25);
  glRotatef(30, 1, 0, 0);
  glRotatef(90, 0, 1, 0);
  GLdouble Camera[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, Camera);
  struct TPlane {
    GLdouble Room[4];
    const char* Line;
  };
  const TPlane Planes[] = {{{0, 0, -1, 0}, "clip plane 0: on, keeps 0 x + 0 y - 1 z + 0 >= 0 in the room"},
                           {{1, 0, 0, -2}, "clip plane 0: on, keeps 1 x + 0 y + 0 z - 2 >= 0 in the room"},
                           {{0, -0.5, 0.5, 1.5}, "clip plane 0: on, keeps 0 x - 0.5 y + 0.5 z + 1.5 >= 0 in the room"}};
  for (const TPlane& Plane : Planes) {
    glClipPlane(GL_CLIP_PLANE0, Plane.Room);
    TPassState State = ReadPassState();
    State.ClipPlane = GL_TRUE;
    const std::vector<std::string> Lines = PassStateLines(State, Camera);
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), Plane.Line), Lines.end()) << Plane.Line;
  }
  glScalef(2, 2, 2);
  TPassState State = ReadPassState();
  glPopMatrix();
  DeactivateContext();
  State.ColourMask[0] = State.ColourMask[1] = State.ColourMask[2] = GL_TRUE;
  State.ColourMask[3] = GL_FALSE;
  State.CullFace = GL_TRUE;
  State.CullFaceMode = GL_FRONT;
  State.FrontFace = GL_CW;
  State.StencilTest = GL_TRUE;
  State.StencilFunc = GL_NOTEQUAL;
  State.StencilRef = 2;
  State.StencilValueMask = 0xFF;
  State.StencilWriteMask = 0x0F;
  State.StencilFail = GL_INVERT;
  State.StencilDepthFail = 0x8507;
  State.StencilPass = 0x1234;
  State.Blend = GL_TRUE;
  State.BlendSource = GL_ONE;
  State.BlendDest = GL_ONE;
  State.DepthMask = GL_FALSE;
  State.DepthTest = GL_TRUE;
  State.DepthFunc = GL_LEQUAL;
  const std::vector<std::string> Lines = PassStateLines(State, Camera);
  for (const char* Line : {"colour mask: red on, green on, blue on, alpha off, depth mask: off", "depth test: on, GL_LEQUAL",
                           "stencil test: on, GL_NOTEQUAL, reference 2, mask 0xff",
                           "  ops: fail GL_INVERT, depth fail GL_INCR_WRAP, pass 0x1234; writes 0xf",
                           "front face: GL_CW, culling: on, GL_FRONT", "blending: on, GL_ONE, GL_ONE",
                           "modelview: camera \u00d7 scale (2, 2, 2)", "  determinant > 0: not mirrored"})
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), Line), Lines.end()) << Line;
}

// An explained frame puts back every state its passes set: the whole
// frame after it is the frame before it, buffers and state alike.
TEST_F(Explain, AfterThePassTheStateIsAsTheFrameFoundIt) {
  for (const std::string Keys : {"", "g"}) {
    SCOPED_TRACE("keys \"" + Keys + "\"");
    Start(Keys);
    ActivateContext(Form1->WindowDC, Form1->RenderContext);
    PrepareGameLook(Scene(), Loading(), ShowLoadFailure);
    UpdateScene(Scene());
    RenderScene(Scene());
    PrepareGameLook(Scene(), Loading(), ShowLoadFailure);
    UpdateScene(Scene());
    RenderScene(Scene());
    const TBuffers Whole = ReadBuffers();
    GLfloat Colour[4];
    glGetFloatv(GL_CURRENT_COLOR, Colour);
    for (int Pass = 1; Pass <= FramePassCount; ++Pass) {
      SCOPED_TRACE("pass " + std::to_string(Pass));
      Explained(Pass);
      GLint Depth = 0;
      glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &Depth);
      EXPECT_EQ(Depth, 1);
      glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &Depth);
      EXPECT_EQ(Depth, 0);
      GLint Mode = 0;
      glGetIntegerv(GL_MATRIX_MODE, &Mode);
      EXPECT_EQ(Mode, GL_MODELVIEW);
      GLfloat After[4];
      glGetFloatv(GL_CURRENT_COLOR, After);
      EXPECT_TRUE(std::equal(After, After + 4, Colour)) << "the colour the mirror surface set";
      for (GLenum Cap : {GL_STENCIL_TEST, GL_CLIP_PLANE0, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE})
        EXPECT_FALSE(glIsEnabled(Cap)) << Cap;
      EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
      EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
      GLboolean Mask[4];
      glGetBooleanv(GL_COLOR_WRITEMASK, Mask);
      EXPECT_TRUE(Mask[0] && Mask[1] && Mask[2] && Mask[3]);
      // A frame that raised before its pass was drawn: the next frame
      // puts back what it saved.
      TPassWatch* Cut = Form1->Explanation.Watch(Scene());
      ASSERT_NE(Cut, nullptr);
      Cut->Begins(1);
      glPushMatrix();
      Scene().Explain.Pass = 0;
      EXPECT_EQ(Form1->Explanation.Watch(Scene()), nullptr);
      glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &Depth);
      EXPECT_EQ(Depth, 0);
      glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &Depth);
      EXPECT_EQ(Depth, 1);
      PrepareGameLook(Scene(), Loading(), ShowLoadFailure);
      UpdateScene(Scene());
      RenderScene(Scene());
      const TBuffers Again = ReadBuffers();
      EXPECT_TRUE(Again.Colour == Whole.Colour);
      EXPECT_TRUE(Again.Stencil == Whole.Stencil);
    }
    DeactivateContext();
  }
}

// e steps on from the whole frame through the six passes and back to it,
// E the other way; explaining holds the clock and lets it go on where it
// held it, but leaves a clock that Space paused (before or meanwhile)
// paused.
TEST_F(Explain, TheKeysStepThroughThePassesAndHoldTheClock) {
  Start("");
  TScene& S = Scene();
  S.CurrentTime = 2;
  EXPECT_EQ(Typed("e"), "explain: 1 of 6, the mirror quad into the stencil buffer\n");
  EXPECT_TRUE(S.Viewer.Paused);
  S.CurrentTime = 7;
  EXPECT_EQ(AnimationTime(S), 2);
  EXPECT_EQ(Typed("eeeee"), "explain: 2 of 6, the reflected player\nexplain: 3 of 6, the reflected room\n"
                            "explain: 4 of 6, the mirror surface\nexplain: 5 of 6, the room\n"
                            "explain: 6 of 6, the player\n");
  EXPECT_EQ(S.Explain.Pass, 6);
  EXPECT_EQ(AnimationTime(S), 2);
  EXPECT_EQ(Typed("e"), "explain: off\n");
  EXPECT_EQ(S.Explain.Pass, 0);
  EXPECT_FALSE(S.Viewer.Paused);
  EXPECT_EQ(AnimationTime(S), 2) << "the clock goes on from where it was held";
  S.CurrentTime = 8;
  EXPECT_EQ(AnimationTime(S), 3);

  EXPECT_EQ(Typed("E"), "explain: 6 of 6, the player\n");
  EXPECT_EQ(Typed("EEEEE"), "explain: 5 of 6, the room\nexplain: 4 of 6, the mirror surface\n"
                            "explain: 3 of 6, the reflected room\nexplain: 2 of 6, the reflected player\n"
                            "explain: 1 of 6, the mirror quad into the stencil buffer\n");
  EXPECT_EQ(Typed("E"), "explain: off\n");
  EXPECT_FALSE(S.Viewer.Paused);

  // Paused by Space before: it stays paused.
  EXPECT_EQ(Typed(" eE"), "paused\nexplain: 1 of 6, the mirror quad into the stencil buffer\nexplain: off\n");
  EXPECT_TRUE(S.Viewer.Paused);
  EXPECT_EQ(Typed(" "), "resumed\n");
  // Space while explaining takes the clock over: as it leaves it.
  EXPECT_EQ(Typed("e e"), "explain: 1 of 6, the mirror quad into the stencil buffer\nresumed\n"
                          "explain: 2 of 6, the reflected player\n");
  EXPECT_FALSE(S.Viewer.Paused);
  EXPECT_EQ(Typed(" EE"), "paused\nexplain: 1 of 6, the mirror quad into the stencil buffer\nexplain: off\n");
  EXPECT_TRUE(S.Viewer.Paused);
  // While explaining, . and , step the pose held.
  EXPECT_EQ(Typed("e.").rfind("explain: 1 of 6, the mirror quad into the stencil buffer\nstep: ", 0), 0u);
}

// --explain starts at its pass after the keys of --keys, with its line;
// the keys' pause stays the user's. With --backdrop there is nothing to
// explain, and the frame is drawn whole.
TEST_F(Explain, TheOptionStartsAtItsPass) {
  TViewerOptions Options;
  Options.Explain = 3;
  EXPECT_EQ(Start("", Options), "explain: 3 of 6, the reflected room\n");
  EXPECT_EQ(Scene().Explain.Pass, 3);
  EXPECT_TRUE(Scene().Viewer.Paused);
  EXPECT_EQ(Typed("eeee"), "explain: 4 of 6, the mirror surface\nexplain: 5 of 6, the room\n"
                           "explain: 6 of 6, the player\nexplain: off\n");
  EXPECT_FALSE(Scene().Viewer.Paused);

  Options.Keys = " .";
  EXPECT_EQ(Start("", Options).rfind("paused\nstep: ", 0), 0u);
  EXPECT_EQ(Scene().Explain.Pass, 3);
  EXPECT_EQ(Typed("EEE"), "explain: 2 of 6, the reflected player\n"
                          "explain: 1 of 6, the mirror quad into the stencil buffer\nexplain: off\n");
  EXPECT_TRUE(Scene().Viewer.Paused);

  TViewerOptions Backdrop;
  Backdrop.BackdropChosen = true;
  Start("", Backdrop);
  EXPECT_EQ(Typed("e"), "explain: --backdrop draws no mirror, so the frame has no passes to explain\n");
  EXPECT_EQ(Scene().Explain.Pass, 0);
  Scene().Explain.Pass = 2;
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  EXPECT_EQ(Form1->Explanation.Watch(Scene()), nullptr);
  DeactivateContext();
}
