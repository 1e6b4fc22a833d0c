#include "SampleData.h"
#include "Screenshot.h"
#include "TestSupport.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const TRGBA Blue{0, 0, 255, 255};

sample::TPicture Flat(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  sample::TPicture P{64, 64, TBytes(64 * 64 * 3)};
  for (std::size_t I = 0; I < P.RGB.size(); I += 3) P.RGB[I] = R, P.RGB[I + 1] = G, P.RGB[I + 2] = B;
  return P;
}

// Top half white, bottom half black: shows which way up a surface samples.
sample::TPicture TopLight() {
  sample::TPicture P = Flat(0, 0, 0);
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 64; ++X) std::fill_n(P.At(X, Y), 3, 255);
  return P;
}

class MirrorScene : public ::testing::Test {
protected:
  TTempDir Dir;
  void Write(const std::string& Name, const sample::TPicture& Picture) const {
    Dir.Write(Name, sample::EncodeJPEG(Picture, 100));
  }
  void StartWithSampleTextures() {
    sample::WriteRoomTextures(Dir.Path().string());
    StartProgram(Dir.Path());
  }
};

int Near(int A, int B) { return std::abs(A - B); }

bool IsBlue(const TRGBA& P) { return P.r == 0 && P.g == 0 && P.b == 255; }

}  // namespace

TEST_F(MirrorScene, TheMirrorShows45PercentTextureOver55PercentReflection) {
  Write("texture02.jpg", Flat(200, 100, 50));
  Write("floor.jpg", Flat(40, 160, 90));
  Write("wall.jpg", Flat(150, 150, 30));
  StartProgram(Dir.Path());
  const TFrame With = DrawFrame();
  Scene().ShowMirrorSurface = false;
  const TFrame Without = DrawFrame();
  ASSERT_EQ(With.Stencil, Without.Stencil);

  // Where the reflected floor meets the mirror at its bottom edge the two
  // depths are equal and the surface loses the depth test: a seam of a few
  // pixels keeps the bare reflection.
  std::size_t Inside = 0, Blended = 0;
  for (std::size_t I = 0; I < With.Colour.size(); ++I) {
    const TRGBA &A = With.Colour[I], &B = Without.Colour[I];
    if (With.Stencil[I] == 1) {
      ++Inside;
      Blended += Near(A.r, std::lround(0.45 * 200 + 0.55 * B.r)) <= 3 &&
                 Near(A.g, std::lround(0.45 * 100 + 0.55 * B.g)) <= 3 &&
                 Near(A.b, std::lround(0.45 * 50 + 0.55 * B.b)) <= 3;
    } else {
      ASSERT_EQ(A, B) << "the mirror surface stays inside the mirror quad, pixel " << I;
    }
  }
  // The mirror quad seen from the start view covers a good part of the window.
  EXPECT_GT(Inside, With.Colour.size() / 10);
  EXPECT_GT(Blended, Inside * 995 / 1000);
  // The mirror centre projects inside the mask.
  TScreenPoint Centre = Project(0, 5, 0);
  ASSERT_TRUE(Centre.Inside(With.Width, With.Height));
  EXPECT_EQ(With.Stencil[std::size_t(Centre.Y) * With.Width + std::size_t(Centre.X)], 1);
}

TEST_F(MirrorScene, RoomOffLeavesTheClearColourOutsideTheMirror) {
  StartWithSampleTextures();
  Scene().ShowRoom = false;
  TFrame F = DrawFrame();
  std::size_t Tinted = 0;
  for (std::size_t I = 0; I < F.Colour.size(); ++I) {
    if (F.Stencil[I] == 1) {
      Tinted += !IsBlue(F.Colour[I]);
    } else {
      ASSERT_TRUE(IsBlue(F.Colour[I])) << I << " " << F.Colour[I];
    }
  }
  EXPECT_GT(Tinted, 0u) << "the mirror surface is blended over the blue";

  Scene().ShowMirrorSurface = false;
  F = DrawFrame();
  for (const TRGBA& P : F.Colour) ASSERT_TRUE(IsBlue(P)) << P;
}

TEST_F(MirrorScene, WithoutTheStencilTestTheReflectionIsNotConfined) {
  StartWithSampleTextures();
  // From behind the mirror the eye stands inside the reflected room, and
  // below the front wall the direct world shows nothing.
  Scene().SceneRotation.y = 145;
  const TFrame Confined = DrawFrame();
  Scene().UseStencil = false;
  const TFrame Free = DrawFrame();
  for (std::uint8_t S : Free.Stencil) ASSERT_EQ(S, 0) << "the stencil test was enabled for the mask pass";

  std::size_t Revealed = 0, Outside = 0;
  for (std::size_t I = 0; I < Confined.Colour.size(); ++I) {
    if (Confined.Stencil[I] == 1) continue;
    ++Outside;
    if (IsBlue(Confined.Colour[I]) && !IsBlue(Free.Colour[I])) ++Revealed;
  }
  EXPECT_GT(Revealed, Outside / 20) << "reflected surfaces outside the mirror quad";
}

TEST_F(MirrorScene, WireframeDrawsLinesAndMasksOnlyTheMirrorOutline) {
  StartWithSampleTextures();
  const TFrame Filled = DrawFrame();
  Scene().Wireframe = true;
  const TFrame Lines = DrawFrame();
  auto Count = [](const TFrame& F, auto Predicate) {
    std::size_t N = 0;
    for (std::size_t I = 0; I < F.Colour.size(); ++I) N += Predicate(I);
    return N;
  };
  const std::size_t FilledBlue = Count(Filled, [&](std::size_t I) { return IsBlue(Filled.Colour[I]); });
  const std::size_t LinesBlue = Count(Lines, [&](std::size_t I) { return IsBlue(Lines.Colour[I]); });
  EXPECT_LT(FilledBlue, 20u) << "filled, only seams may let the clear colour through";
  EXPECT_GT(LinesBlue, Lines.Colour.size() / 2);
  const std::size_t FilledMask = Count(Filled, [&](std::size_t I) { return Filled.Stencil[I] == 1; });
  const std::size_t LinesMask = Count(Lines, [&](std::size_t I) { return Lines.Stencil[I] == 1; });
  EXPECT_GT(LinesMask, 100u);
  EXPECT_LT(LinesMask, FilledMask / 20) << "only the outline of the quad is masked";
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  GLint Mode[2];
  glGetIntegerv(GL_POLYGON_MODE, Mode);
  EXPECT_EQ(Mode[0], GL_LINE);
  DeactivateContext();
}

TEST_F(MirrorScene, TheGLStateOnReturn) {
  StartWithSampleTextures();
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  GLfloat Colour[4];
  glGetFloatv(GL_CURRENT_COLOR, Colour);
  EXPECT_EQ(Colour[3], 1.0f) << "before the first mirror surface the colour is the default";
  DeactivateContext();
  DrawFrame();
  ActivateContext(Form1->WindowDC, Form1->RenderContext);

  GLint V = 0;
  glGetIntegerv(GL_MATRIX_MODE, &V);
  EXPECT_EQ(V, GL_MODELVIEW);
  GLdouble Camera[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, Camera);
  // The camera of the start view: 25 units back, 4 down, tilted 10 degrees,
  // the scene turned 325 degrees.
  const std::array<double, 16> Expected = CameraMatrix(325, 10, 25);
  for (int I = 0; I < 16; ++I) EXPECT_NEAR(Camera[I], Expected[I], 1e-6) << I;
  // So the eye stands in front of the mirror and to its right, at
  // 25 (cos 10 sin 35, sin 10, cos 10 cos 35) + 4 (-sin 10 sin 35, cos 10,
  // -sin 10 cos 35), worked out by hand.
  const std::array<double, 3> Eye = EyeOfMatrix(Camera);
  EXPECT_NEAR(Eye[0], 13.7232, 1e-3);
  EXPECT_NEAR(Eye[1], 8.2804, 1e-3);
  EXPECT_NEAR(Eye[2], 19.5987, 1e-3);
  GLint Depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &Depth);
  EXPECT_EQ(Depth, 1);

  GLboolean Mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, Mask);
  EXPECT_TRUE(Mask[0] && Mask[1] && Mask[2] && Mask[3]);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  glGetIntegerv(GL_STENCIL_FUNC, &V);
  EXPECT_EQ(V, GL_EQUAL);
  glGetIntegerv(GL_STENCIL_REF, &V);
  EXPECT_EQ(V, 1);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &V);
  EXPECT_EQ(V & 0xFF, 1);
  for (GLenum Op : {GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS}) {
    glGetIntegerv(Op, &V);
    EXPECT_EQ(V, GL_KEEP);
  }
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
  // The plane was given under the camera matrix: in eye coordinates it is
  // the world plane z = 0, keeping z <= 0.
  GLdouble Plane[4];
  glGetClipPlane(GL_CLIP_PLANE0, Plane);
  const double Points[2][3] = {{0, 0, -3}, {4, 2, 5}};
  for (const double* W : Points) {
    double Eye[4] = {};
    for (int R = 0; R < 4; ++R) Eye[R] = Camera[R] * W[0] + Camera[4 + R] * W[1] + Camera[8 + R] * W[2] + Camera[12 + R];
    const double Side = Plane[0] * Eye[0] + Plane[1] * Eye[1] + Plane[2] * Eye[2] + Plane[3] * Eye[3];
    EXPECT_NEAR(Side, -W[2], 1e-4);
  }
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  glGetIntegerv(GL_BLEND_SRC, &V);
  EXPECT_EQ(V, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &V);
  EXPECT_EQ(V, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  glGetFloatv(GL_CURRENT_COLOR, Colour);
  EXPECT_EQ(Colour[0], 1.0f);
  EXPECT_EQ(Colour[1], 1.0f);
  EXPECT_EQ(Colour[2], 1.0f);
  EXPECT_FLOAT_EQ(Colour[3], 0.45f);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &V);
  EXPECT_EQ(V, GLint(Scene().WallTexture->TextureID)) << "the direct room binds the wall texture last";
  DeactivateContext();
}

TEST_F(MirrorScene, WithoutTheMirrorSurfaceTheColourIsNotTouched) {
  StartWithSampleTextures();
  Scene().ShowMirrorSurface = false;
  DrawFrame();
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  GLfloat Colour[4];
  glGetFloatv(GL_CURRENT_COLOR, Colour);
  EXPECT_EQ(Colour[3], 1.0f);
  DeactivateContext();
}

TEST_F(MirrorScene, WallsStandUpright) {
  Write("texture02.jpg", Flat(128, 128, 128));
  Write("floor.jpg", Flat(90, 90, 90));
  Write("wall.jpg", TopLight());
  StartProgram(Dir.Path());
  const TFrame F = DrawFrame();
  const TScreenPoint Low = Project(-8, 1.5, 0), High = Project(-8, 8.5, 0);
  ASSERT_TRUE(Low.Inside(F.Width, F.Height));
  ASSERT_TRUE(High.Inside(F.Width, F.Height));
  EXPECT_LT(F.At(int(Low.X), int(Low.Y)).r, 40) << "the floor edge samples the picture's bottom row";
  EXPECT_GT(F.At(int(High.X), int(High.Y)).r, 215) << "the band under the ceiling samples its top";
}

// A room texture that is missing is named in one line, and its surfaces
// are drawn untextured (white), not with the texture bound before them
// (the mirror's, or the player's skin).
TEST_F(MirrorScene, AMissingRoomTextureIsNamedAndItsSurfacesDrawnWhite) {
  const sample::TPicture Yellow = Flat(200, 200, 20), Green = Flat(20, 220, 20);
  // Points of the room (x, y, z), projected with the frame's matrices.
  using TPoints = std::vector<std::array<double, 3>>;
  const TPoints Floor = {{8, 0, 4}, {-3, 0, 3}}, Wall = {{-8, 5, 0}};
  struct Case {
    const char* Missing;
    const char* Surfaces;
    TPoints White, Kept;
    TRGBA KeptColour;
  };
  const Case Cases[] = {
      {"floor.jpg", "the floor and the ceiling are", Floor, Wall, {20, 220, 20, 255}},
      {"wall.jpg", "the walls are", Wall, Floor, {200, 200, 20, 255}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Missing);
    TTempDir Here;
    auto Put = [&](const char* Name, const sample::TPicture& Picture) {
      if (std::string(Name) != C.Missing) Here.Write(Name, sample::EncodeJPEG(Picture, 100));
    };
    Put("texture02.jpg", Flat(220, 20, 20));
    Put("floor.jpg", Yellow);
    Put("wall.jpg", Green);
    testing::internal::CaptureStderr();
    StartProgram(Here.Path());
    const TFrame F = DrawFrame();
    const std::string Folder = std::filesystem::current_path().string();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("kelvarin: ") + C.Missing + ": missing (not in the data folder \"" + Folder + "\"), " +
                  C.Surfaces + " drawn white\n");
    for (const auto& [X, Y, Z] : C.White) {
      const TScreenPoint P = Project(X, Y, Z);
      ASSERT_TRUE(P.Inside(F.Width, F.Height)) << P.X << " " << P.Y;
      const TRGBA& Got = F.At(int(P.X), int(P.Y));
      EXPECT_TRUE(Got.r == 255 && Got.g == 255 && Got.b == 255) << Got;
    }
    for (const auto& [X, Y, Z] : C.Kept) {
      const TScreenPoint P = Project(X, Y, Z);
      ASSERT_TRUE(P.Inside(F.Width, F.Height)) << P.X << " " << P.Y;
      const TRGBA& Got = F.At(int(P.X), int(P.Y));
      EXPECT_LE(Near(Got.r, C.KeptColour.r) + Near(Got.g, C.KeptColour.g) + Near(Got.b, C.KeptColour.b), 12) << Got;
    }
  }
}

// A room texture whose file the readers reject (here one cut off in its
// header) leaves the surfaces untextured too; --verbose says why.
TEST_F(MirrorScene, ARejectedRoomTextureLeavesItsSurfacesWhite) {
  Write("texture02.jpg", Flat(220, 20, 20));
  Write("wall.jpg", Flat(20, 220, 20));
  Dir.Write("floor.jpg", std::string("\xff\xd8\xff"));
  StartProgram(Dir.Path());
  const TFrame F = DrawFrame();
  EXPECT_EQ(Scene().FloorTexture->TextureID, 0u);
  for (TScreenPoint P : {Project(8, 0, 4), Project(-3, 0, 3)}) {
    ASSERT_TRUE(P.Inside(F.Width, F.Height)) << P.X << " " << P.Y;
    const TRGBA& C = F.At(int(P.X), int(P.Y));
    EXPECT_TRUE(C.r == 255 && C.g == 255 && C.b == 255) << C;
  }
}

TEST_F(MirrorScene, StartStateScreenshot) {
  StartWithSampleTextures();
  const TFrame F = DrawFrame();
  ASSERT_EQ(F.Width, 808);
  ASSERT_EQ(F.Height, 634);
  // Written as --screenshot writes it, the file holds the pixels drawn, the
  // top row first.
  const std::string File = Dir.File("start.png");
  WritePNG(File, F.Width, F.Height, FrameBytes(F));
  const TPNGRead Back = ReadPNG(File);
  ASSERT_EQ(Back.Width, F.Width);
  ASSERT_EQ(Back.Height, F.Height);
  ASSERT_EQ(Back.RGBA.size(), F.Colour.size() * 4);
  std::size_t Wrong = 0;
  for (int Y = 0; Y < F.Height; ++Y)
    for (int X = 0; X < F.Width; ++X) {
      const std::uint8_t* P = &Back.RGBA[(std::size_t(F.Height - 1 - Y) * F.Width + X) * 4];
      Wrong += TRGBA{P[0], P[1], P[2], P[3]} != F.At(X, Y);
    }
  EXPECT_EQ(Wrong, 0u);
  // The picture is the start state, not a flat one: the mirror's tint and
  // the room both show.
  std::set<std::uint32_t> Colours;
  for (const TRGBA& P : F.Colour) Colours.insert(std::uint32_t(P.r) << 16 | std::uint32_t(P.g) << 8 | P.b);
  EXPECT_GT(Colours.size(), 100u);
  SavePicture("mirror_start", F);
}
