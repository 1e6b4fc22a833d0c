#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "ImportMD3.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

using sample::TMD3MeshLayout;
using sample::TMD3Layout;

namespace {

struct TSent {
  float X, Y, Z, S, T;
};
using TPolygons = std::vector<std::vector<TSent>>;

// What a drawing sends, in object coordinates: feedback mode under an
// orthographic box of +-1000 mapped one to one onto the window.
TPolygons Capture(const std::function<void()>& Draw) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, 2000, 2000);
  std::vector<GLfloat> Buffer(1 << 18);
  glFeedbackBuffer(GLsizei(Buffer.size()), GL_4D_COLOR_TEXTURE, Buffer.data());
  glRenderMode(GL_FEEDBACK);
  Draw();
  const GLint Count = glRenderMode(GL_RENDER);
  TPolygons Out;
  for (GLint I = 0; I < Count;) {
    const GLint Token = GLint(Buffer[I++]);
    if (Token != GL_POLYGON_TOKEN) {
      ADD_FAILURE() << "unexpected feedback token " << Token;
      break;
    }
    const GLint N = GLint(Buffer[I++]);
    std::vector<TSent> Polygon;
    for (GLint V = 0; V < N; ++V, I += 12)
      Polygon.push_back({Buffer[I] - 1000, Buffer[I + 1] - 1000, 1000 * (1 - 2 * Buffer[I + 2]), Buffer[I + 8],
                         Buffer[I + 9]});
    Out.push_back(Polygon);
  }
  return Out;
}

// One triangle whose three vertices move from frame to frame: vertex v of
// frame f at (64 v + 128 f, 32 f + 64 [v = 2], 192) / 64 units.
TMD3MeshLayout Triangle(const std::string& Name, int Frames) {
  TMD3MeshLayout M;
  M.Name = Name;
  M.NumFrames = Frames;
  M.NumVerts = 3;
  M.Triangles = {{0, 1, 2}};
  M.TexCoords = {{0.0f, 0.25f}, {1.0f, 0.5f}, {0.5f, 1.0f}};
  for (int F = 0; F < Frames; ++F)
    for (int V = 0; V < 3; ++V)
      M.Vertices.push_back(
          {std::int16_t(64 * V + 128 * F), std::int16_t(32 * F + (V == 2 ? 64 : 0)), 192, {std::uint8_t(10 * F), 0}});
  return M;
}

// A model of the triangle with one tag per frame: frame f places its child
// at (100 f, 0, 0), turned a quarter about z in odd frames, its axes of
// length Scale.
TMD3Layout Part(const std::string& Mesh, int Frames, const std::string& TagName, float Scale = 1.0f) {
  TMD3Layout S;
  S.NumFrames = Frames;
  S.Meshes.push_back(Triangle(Mesh, Frames));
  for (int F = 0; F < Frames && !TagName.empty(); ++F) {
    sample::TMD3TagPose T;
    T.Name = TagName;
    T.Origin[0] = 100.0f * F;
    if (F % 2) {
      T.Axis[0][0] = 0, T.Axis[0][1] = 1;
      T.Axis[1][0] = -1, T.Axis[1][1] = 0;
    }
    for (auto& Axis : T.Axis)
      for (float& C : Axis) C *= Scale;
    S.Tags.push_back({T});
  }
  return S;
}

class Drawing : public ::testing::Test {
protected:
  TGLTestContext GL;
  TTempDir Dir;
  Q3Player Player;
  void SetUp() override {
    LoadModel(OnDisk(), Player.Lower, Dir.Write("lower.md3", sample::EncodeMD3(Part("l", 3, "tag_torso"))));
    LoadModel(OnDisk(), Player.Upper, Dir.Write("upper.md3", sample::EncodeMD3(Part("u", 2, "tag_head"))));
    LoadModel(OnDisk(), Player.Head, Dir.Write("head.md3", sample::EncodeMD3(Part("h", 1, ""))));
    LinkModel(Player.Lower, "tag_torso", Player.Upper);
    LinkModel(Player.Upper, "tag_head", Player.Head);
  }
};

// Vertex 2 stands one unit higher.
float Up(int V) { return V == 2 ? 1.0f : 0.0f; }

void ExpectAt(const TSent& V, float X, float Y, float Z) {
  EXPECT_NEAR(V.X, X, 2e-3);
  EXPECT_NEAR(V.Y, Y, 2e-3);
  EXPECT_NEAR(V.Z, Z, 2e-3);
}

}  // namespace

TEST_F(Drawing, WeightZeroSendsTheCurrentKeyFrameExactly) {
  const TPolygons P = Capture([&] { DrawMeshFrames(Player.Lower, 2, 0, 0.0); });
  ASSERT_EQ(P.size(), 1u);
  ASSERT_EQ(P[0].size(), 3u);
  for (int V = 0; V < 3; ++V) ExpectAt(P[0][V], (64 * V + 256) / 64.0f, 1.0f + Up(V), 3.0f);
  // Texture coordinates: s as stored, t flipped.
  EXPECT_NEAR(P[0][0].S, 0.0f, 1e-6);
  EXPECT_NEAR(P[0][0].T, 0.75f, 1e-6) << "t = 0.25 is sent as 0.75";
  EXPECT_NEAR(P[0][2].T, 0.0f, 1e-6);
}

TEST_F(Drawing, BlendsBetweenTheTwoKeyFramesAndSameFramesStay) {
  for (double W : {0.25, 0.5, 1.0}) {
    const TPolygons P = Capture([&] { DrawMeshFrames(Player.Lower, 0, 1, W); });
    ASSERT_EQ(P.size(), 1u);
    for (int V = 0; V < 3; ++V) ExpectAt(P[0][V], float(V + 2 * W), float(0.5 * W) + Up(V), 3.0f);
  }
  for (double W : {0.0, 0.3, 0.9, 7.0}) {
    const TPolygons P = Capture([&] { DrawMeshFrames(Player.Lower, 1, 1, W); });
    for (int V = 0; V < 3; ++V) ExpectAt(P[0][V], float(V + 2), 0.5f + Up(V), 3.0f);
  }
}

TEST_F(Drawing, FramesTheMeshDoesNotHaveAreDrawnAsFrameZero) {
  for (auto [From, To] : {std::pair{7, 1000}, std::pair{-1, -5}, std::pair{3, 3}}) {
    const TPolygons P = Capture([&] { DrawMeshFrames(Player.Lower, From, To, 0.5); });
    ASSERT_EQ(P.size(), 1u);
    for (int V = 0; V < 3; ++V) ExpectAt(P[0][V], float(V), Up(V), 3.0f);
  }
}

TEST_F(Drawing, AttachedPartsFollowTheBlendedUnitTag) {
  const double H = std::sqrt(0.5);
  struct Case {
    const char* What;
    float Scale;
    TAnimState Legs;
    double Origin, Cos, Sin;  // where the torso's tag puts it: (Origin, 0, 0), turned about z
    float LegsX, LegsY;       // the legs' vertex 0
  } Cases[] = {
      {"weight 0 in frame 1: frame 1's tag", 1, {1, 0, 2, 2, 0, 0, 0}, 100, 0, 1, 2, 0.5f},
      {"halfway from frame 1 to 2", 1, {1, 0, 2, 2, 10, 0.05f, 0}, 150, H, H, 3, 0.75f},
      {"halfway, axes scaled by 3", 3, {1, 0, 2, 2, 10, 0.05f, 0}, 150, H, H, 3, 0.75f},
      {"weight 0 in frame 0, axes scaled by 3", 3, {0, 0, 2, 1, 10, 0, 0}, 0, 1, 0, 0, 0},
      {"a quarter from frame 0 to 1", 1, {0, 0, 2, 1, 10, 0.025f, 0}, 25, 0.75 / std::hypot(0.75, 0.25),
       0.25 / std::hypot(0.75, 0.25), 0.5f, 0.125f},
      {"current frame outside the tags: frame 0", 1, {7, 0, 2, 1, 10, 0.05f, 0}, 50, H, H, 1, 0.25f},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Q3Player P;
    LoadModel(OnDisk(), P.Lower, Dir.Write("scaled.md3", sample::EncodeMD3(Part("l", 3, "tag_torso", C.Scale))));
    LoadModel(OnDisk(), P.Upper, Dir.File("upper.md3"));
    LoadModel(OnDisk(), P.Head, Dir.File("head.md3"));
    LinkModel(P.Lower, "tag_torso", P.Upper);
    LinkModel(P.Upper, "tag_head", P.Head);
    P.Lower.Anim = C.Legs;
    P.Upper.Anim = {0, 0, 1, 0, 0, 0, 0};
    const TPolygons Sent = Capture([&] { DrawModelTree(P.Lower); });
    ASSERT_EQ(Sent.size(), 3u) << "legs, torso, head";
    ExpectAt(Sent[0][0], C.LegsX, C.LegsY, 3.0f);
    // The torso's vertex v, (v, Up(v), 3) in its own frame 0, at its own
    // size: turned by the unit axes and moved to the blended origin. The
    // head hangs at the torso's frame-0 tag: no turn, no move.
    for (std::size_t Part : {1u, 2u})
      for (int V = 0; V < 3; ++V)
        ExpectAt(Sent[Part][V], float(C.Origin + C.Cos * V - C.Sin * Up(V)), float(C.Sin * V + C.Cos * Up(V)), 3.0f);
  }
  GLint Depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &Depth);
  EXPECT_EQ(Depth, 1) << "every push popped";
}

TEST_F(Drawing, TagMatrixAxesAreUnitAndWeightZeroKeepsTheStoredTag) {
  // The tag as it stands in the file, sixteen floats in glMultMatrixf's order.
  auto Stored = [](const TMD3Tag& T) {
    return std::array<GLfloat, 16>{T.Axis[0][0], T.Axis[0][1], T.Axis[0][2], 0, T.Axis[1][0], T.Axis[1][1],
                                   T.Axis[1][2], 0, T.Axis[2][0], T.Axis[2][1], T.Axis[2][2], 0,
                                   T.Origin[0],  T.Origin[1],  T.Origin[2],  1.0f};
  };
  // Unit axes as exporters store them: rotations rounded to single floats.
  // Some of these (the turn by 0.01 and 0.29) are a hair off unit length in
  // double precision; dividing by that length would change their last bit.
  auto Turned = [](double Yaw, double Pitch) {
    const float Cy = float(std::cos(Yaw)), Sy = float(std::sin(Yaw)), Cp = float(std::cos(Pitch)),
                Sp = float(std::sin(Pitch));
    return std::array<std::array<float, 3>, 3>{{{Cy * Cp, Sy * Cp, -Sp}, {-Sy, Cy, 0}, {Cy * Sp, Sy * Sp, Cp}}};
  };
  const std::array<std::array<float, 3>, 3> Axes[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, Turned(0.5236, 0), Turned(1.1, 0.3),
      Turned(-2.9, 1.4), Turned(0.01, 0.29), Turned(0.01, 0.82)};
  TMD3Model& M = Player.Lower;
  for (const auto& A : Axes) {
    for (int F = 0; F < 3; ++F) {
      TMD3Tag& T = M.Tags[std::size_t(F)];
      for (int I = 0; I < 3; ++I)
        for (int C = 0; C < 3; ++C) T.Axis[I][C] = F == 1 ? A[std::size_t(I)][std::size_t(C)] : 3.0f * float(C == I);
      T.Origin[0] = 12.375f + float(F), T.Origin[1] = -0.1f, T.Origin[2] = 7e-3f;
    }
    for (float Interpolation : {0.0f, 0.07f}) {
      M.Anim = {1, 0, 2, 2, Interpolation == 0 ? 10 : 0, Interpolation, 0};  // weight 0 either way
      const std::array<GLfloat, 16> Got = TagMatrix(M, 0), Want = Stored(M.Tags[1]);
      EXPECT_EQ(std::memcmp(Got.data(), Want.data(), sizeof Got), 0) << A[0][0] << " " << A[0][1];
    }
  }
  // Halfway between a tag scaled by 3 and a zero tag: unit axes, the
  // origin halfway; an axis of zero length stays zero.
  M.Tags[1].Axis[2][0] = M.Tags[1].Axis[2][1] = M.Tags[1].Axis[2][2] = 0;
  M.Tags[2].Axis[2][0] = M.Tags[2].Axis[2][1] = M.Tags[2].Axis[2][2] = 0;
  M.Anim = {1, 0, 2, 2, 10, 0.05f, 0};
  const std::array<GLfloat, 16> Half = TagMatrix(M, 0);
  for (int I = 0; I < 2; ++I)
    EXPECT_NEAR(std::hypot(Half[std::size_t(4 * I)], Half[std::size_t(4 * I + 1)], Half[std::size_t(4 * I + 2)]), 1.0,
                1e-6)
        << "axis " << I;
  EXPECT_EQ(Half[8], 0.0f);
  EXPECT_EQ(Half[9], 0.0f);
  EXPECT_EQ(Half[10], 0.0f);
  EXPECT_FLOAT_EQ(Half[12], 13.875f);
  EXPECT_FLOAT_EQ(Half[13], -0.1f);
  EXPECT_EQ(Half[15], 1.0f);
}

TEST_F(Drawing, DrawPlayerStepsTheThreeStatesFirst) {
  Player.Lower.Anim = {0, 0, 2, 1, 10, 0, 0};
  Player.Upper.Anim = {0, 0, 1, 1, -1, 0, 0};
  Player.Head.Anim = {0, 0, 0, 0, 0, 0, 0};
  Capture([&] { DrawPlayer(Player, 0.5f); });
  EXPECT_EQ(Player.Lower.Anim.CurrentFrame, 1);
  EXPECT_EQ(Player.Lower.Anim.LastTime, 0.5f);
  EXPECT_EQ(Player.Upper.Anim.CurrentFrame, 1);
  EXPECT_EQ(Player.Head.Anim.CurrentFrame, 0);
  EXPECT_EQ(Player.Head.Anim.Interpolation, 0.5f);
}

TEST_F(Drawing, TheBlendMovesSmoothlyFromKeyFrameToKeyFrame) {
  Player.Lower.Anim = {0, 0, 2, 0, 10, 0, 0};
  Player.Lower.Links.assign(Player.Lower.Links.size(), nullptr);
  // The first step at 1.0 s: current 0, next 1. Then ten drawings within
  // the 0.1 s interval: the shape moves toward frame 1, never past it.
  Capture([&] { DrawPlayer(Player, 1.0f); });
  ASSERT_EQ(Player.Lower.Anim.CurrentFrame, 0);
  ASSERT_EQ(Player.Lower.Anim.NextFrame, 1);
  float Last = -1;
  for (int K = 0; K <= 10; ++K) {
    const float T = 1.0f + 0.0099f * K;
    const TPolygons P = Capture([&] { DrawPlayer(Player, T); });
    ASSERT_EQ(Player.Lower.Anim.CurrentFrame, 0) << K;
    const double W = BlendWeight(Player.Lower.Anim);
    EXPECT_GE(W, 0.0);
    EXPECT_LE(W, 1.0);
    EXPECT_NEAR(W, (T - 1.0f) * 10, 1e-4);
    ExpectAt(P[0][0], float(2 * W), float(0.5 * W), 3.0f);
    EXPECT_GT(P[0][0].X, Last) << "moves monotonically";
    Last = P[0][0].X;
  }
  EXPECT_GT(Last, 1.9f) << "near frame 1 by the end of the interval";
  // A late call: the weight is clamped, never extrapolated.
  Player.Lower.Anim.Interpolation = 0.5f;
  EXPECT_EQ(BlendWeight(Player.Lower.Anim), 1.0);
  Player.Lower.Anim.FPS = 0;
  EXPECT_EQ(BlendWeight(Player.Lower.Anim), 0.0);
  Player.Lower.Anim.FPS = -3;
  EXPECT_EQ(BlendWeight(Player.Lower.Anim), 0.0);
}

TEST_F(Drawing, InASteppingFrameBothDrawingsSendTheSamePose) {
  Player.Lower.Anim = {0, 0, 2, 1, 10, 0, 1.0f};
  Player.Upper.Anim = {0, 0, 1, 1, 10, 0, 1.0f};
  const TPolygons Reflected = Capture([&] { DrawPlayer(Player, 1.35f); });  // steps here
  const TPolygons Direct = Capture([&] { DrawPlayer(Player, 1.35f); });
  ASSERT_EQ(Reflected.size(), Direct.size());
  for (std::size_t I = 0; I < Direct.size(); ++I)
    for (std::size_t V = 0; V < Direct[I].size(); ++V) {
      EXPECT_EQ(Reflected[I][V].X, Direct[I][V].X);
      EXPECT_EQ(Reflected[I][V].Y, Direct[I][V].Y);
    }
  ExpectAt(Direct[0][0], 2.0f, 0.5f, 3.0f);  // frame 1 at weight 0
}

TEST_F(Drawing, TexturesAlphaTestAndActiveUnit) {
  // A mesh without a texture leaves the binding; one with a texture binds it.
  TGLBMP Other;
  Other.Width = Other.Height = 1;
  Other.Pixels = {1, 2, 3, 255};
  Other.UploadTexture(false);
  GLint Bound = 0;
  DrawMeshes(Player.Lower);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  EXPECT_EQ(Bound, GLint(Other.TextureID));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  GLint Func = 0;
  GLfloat Ref = 0;
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &Func);
  glGetFloatv(GL_ALPHA_TEST_REF, &Ref);
  EXPECT_EQ(Func, GL_GREATER);
  EXPECT_NEAR(Ref, 0.1f, 1e-6);

  TMesh& Mesh = Player.Lower.Meshes[0];
  auto Texture = std::make_unique<TGLBMP>();
  Texture->Width = Texture->Height = 1;
  Texture->Pixels = {9, 9, 9, 255};
  Texture->UploadTexture(false);
  Mesh.Picture = std::move(Texture);
  Mesh.HasPicture = true;
  Other.Bind();
  OpenGL12::glActiveTextureARB(0x84C1);
  DrawMeshes(Player.Lower);
  GLint Unit = 0;
  glGetIntegerv(0x84E0 /* GL_ACTIVE_TEXTURE */, &Unit);
  EXPECT_EQ(Unit, 0x84C0) << "texture unit 0 is selected on every DrawMeshes";
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  EXPECT_EQ(Bound, GLint(TextureOf(Mesh)->TextureID));
}

TEST_F(Drawing, ATexelOfAlphaPoint2FailsTheTestUnderTheMirrorColour) {
  TMesh& Mesh = Player.Lower.Meshes[0];
  auto Texture = std::make_unique<TGLBMP>();
  Texture->Width = Texture->Height = 1;
  Texture->Pixels = {250, 250, 250, 51};  // alpha 0.2
  Texture->SetFilter(GL_NEAREST, GL_NEAREST);
  Texture->UploadTexture(false);
  Mesh.Picture = std::move(Texture);
  Mesh.HasPicture = true;
  Player.Lower.Links.assign(Player.Lower.Links.size(), nullptr);
  auto Drawn = [&](float Alpha) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 3, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, 64, 64);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, Alpha);
    DrawMeshes(Player.Lower);
    std::size_t N = 0;
    for (const TRGBA& P : ReadFramebuffer(64, 64)) N += P.r > 200;
    return N;
  };
  EXPECT_GT(Drawn(1.0f), 50u) << "0.2 > 0.1: drawn";
  EXPECT_EQ(Drawn(0.45f), 0u) << "0.2 x 0.45 = 0.09: discarded";
}

TEST_F(Drawing, InconsistentMeshesAreSkipped) {
  Player.Lower.Meshes[0].Valid = false;
  EXPECT_TRUE(Capture([&] { DrawMeshFrames(Player.Lower, 0, 1, 0.5); }).empty());
  Q3Player Empty;  // nothing loaded: nothing drawn, nothing attached
  EXPECT_TRUE(Capture([&] { DrawPlayer(Empty, 1.0f); }).empty());
}

// ---------------------------------------------------------------- in the scene

namespace {

class PlayerScene : public ::testing::Test {
protected:
  TTempDir Dir;
  void SetUp() override {
    sample::WriteRoomTextures(Dir.Path().string());
    sample::WriteSamplePlayer(Dir.Path().string());
    StartProgram(Dir.Path());
    Scene().CurrentTime = 0;  // the pose stays put: no frame steps at time 0
    Scene().ShowRoom = false;
    Scene().ShowMirrorSurface = false;
  }
  // The direct player alone, drawn as the frame draws it.
  std::vector<bool> DirectPlayer() {
    ActivateContext(Form1->WindowDC, Form1->RenderContext);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, -4, -25);
    glRotatef(10, 1, 0, 0);
    glRotatef(Scene().SceneRotation.y, 0, 1, 0);
    glTranslatef(Scene().ModelPos.x, 2.35f, Scene().ModelPos.z);
    glScalef(0.1f, 0.1f, 0.1f);
    glRotatef(Scene().ModelYaw, 0, 1, 0);
    glRotatef(90, -1, 0, 0);
    glRotatef(90, 0, 0, 1);
    glColor4f(1, 1, 1, 1);
    DrawPlayer(Scene().Player, Scene().CurrentTime);
    const std::vector<TRGBA> Pixels = ReadFramebuffer(Form1->ClientWidth(), Form1->ClientHeight());
    DeactivateContext();
    std::vector<bool> Mask;
    for (const TRGBA& P : Pixels) Mask.push_back(!(P.r == 0 && P.g == 0 && P.b == 255));
    return Mask;
  }
  struct TCounts {
    std::size_t Direct = 0, ReflectedInside = 0, ReflectedOutside = 0;
  };
  // Pixels of the frame that are neither blue nor the direct player are
  // the reflection.
  TCounts Count(const TFrame& F, const std::vector<bool>& Direct, const std::vector<std::uint8_t>& Quad) {
    TCounts C;
    for (std::size_t I = 0; I < F.Colour.size(); ++I) {
      const TRGBA& P = F.Colour[I];
      const bool Blue = P.r == 0 && P.g == 0 && P.b == 255;
      if (Direct[I]) ++C.Direct;
      else if (!Blue) ++(Quad[I] == 1 ? C.ReflectedInside : C.ReflectedOutside);
    }
    return C;
  }
};

}  // namespace

TEST_F(PlayerScene, TheReflectionStaysInsideTheMirrorQuad) {
  Scene().ShowRoom = Scene().ShowMirrorSurface = true;
  SavePicture("player_start", DrawFrame());
  Scene().Wireframe = true;
  SavePicture("player_wireframe", DrawFrame());
  Scene().Wireframe = false;
  Scene().ShowRoom = false;
  SavePicture("player_room_off", DrawFrame());
  Scene().ShowMirrorSurface = false;
  const TFrame F = DrawFrame();
  const TCounts C = Count(F, DirectPlayer(), F.Stencil);
  EXPECT_GT(C.Direct, 2000u) << "the direct player shows";
  EXPECT_GT(C.ReflectedInside, 1000u) << "its reflection shows in the mirror";
  EXPECT_EQ(C.ReflectedOutside, 0u);
}

TEST_F(PlayerScene, WithoutTheStencilTestTheReflectionShowsOutsideTheQuad) {
  // Beside the mirror its reflection stands behind the right wall piece.
  Scene().ModelPos.x = 7.5f;
  const TFrame Masked = DrawFrame();
  const std::vector<bool> Direct = DirectPlayer();
  const TCounts On = Count(Masked, Direct, Masked.Stencil);
  Scene().UseStencil = false;
  const TFrame Free = DrawFrame();
  SavePicture("player_beside_mirror_no_stencil", Free);
  const TCounts Off = Count(Free, Direct, Masked.Stencil);
  EXPECT_EQ(On.ReflectedOutside, 0u);
  EXPECT_GT(Off.ReflectedOutside, 1000u);
}

TEST_F(PlayerScene, TheClipPlaneCutsWhatLiesInFrontOfTheMirror) {
  // Behind the mirror plane the player's reflection stands in front of it.
  Scene().ModelPos.z = -0.5f;
  const std::vector<bool> Direct = DirectPlayer();
  const TFrame Clipped = DrawFrame();
  SavePicture("player_behind_mirror", Clipped);
  const TCounts On = Count(Clipped, Direct, Clipped.Stencil);
  Scene().UseClipPlane = false;
  const TFrame Unclipped = DrawFrame();
  SavePicture("player_behind_mirror_no_clip", Unclipped);
  const TCounts Off = Count(Unclipped, Direct, Clipped.Stencil);
  EXPECT_GT(Off.ReflectedInside, 1000u) << "unclipped, the reflection shows";
  EXPECT_LT(On.ReflectedInside, Off.ReflectedInside / 4) << "clipped at z = 0, little of it remains";
  // What remains lies behind the plane: no reflected pixel is nearer than
  // the mirror plane at that pixel; unclipped, many are.
  auto InFront = [&](const TFrame& F) {
    std::size_t N = 0;
    for (int Y = 0; Y < F.Height; ++Y)
      for (int X = 0; X < F.Width; ++X) {
        const std::size_t I = std::size_t(Y) * F.Width + X;
        const TRGBA& P = F.Colour[I];
        if (Direct[I] || (P.r == 0 && P.g == 0 && P.b == 255)) continue;
        N += F.Depth[I] < MirrorPlaneDepth(X + 0.5, Y + 0.5) - 1e-6;
      }
    return N;
  };
  EXPECT_EQ(InFront(Clipped), 0u);
  EXPECT_GT(InFront(Unclipped), 500u);

  // Only what lies behind the plane survives: with the player entirely
  // behind the mirror, its reflection lies entirely in front and is gone.
  Scene().UseClipPlane = true;
  Scene().ModelPos.z = -3.0f;
  const TCounts Gone = Count(DrawFrame(), DirectPlayer(), Clipped.Stencil);
  EXPECT_EQ(Gone.ReflectedInside + Gone.ReflectedOutside, 0u);
}

TEST_F(PlayerScene, TagAxesScaledByTheExporterDrawThePlayerAtItsSize) {
  const std::string Folder = Dir.Path().string() + "/md3/";
  // Still, and then blended part of the way toward the next key frame.
  auto Poses = [&] {
    Q3Player& P = Scene().Player;
    for (TMD3Model* M : {&P.Lower, &P.Upper, &P.Head}) *M = TMD3Model{};
    P.Animations = {};
    ActivateContext(Form1->WindowDC, Form1->RenderContext);
    LoadPlayer(OnDisk(), P, Folder, "default");
    SetAnimation(P, 22);
    SetAnimation(P, 11);
    DeactivateContext();
    std::vector<std::vector<bool>> Masks;
    for (float T : {2.0f, 2.04f}) {
      Scene().CurrentTime = T;
      Masks.push_back(DirectPlayer());
    }
    Scene().CurrentTime = 0;
    return Masks;
  };
  const std::vector<std::vector<bool>> Plain = Poses();
  Scene().ShowRoom = Scene().ShowMirrorSurface = true;
  SavePicture("player_plain_tags", DrawFrame());
  // Every tag axis of the legs and the torso made three times as long.
  for (const char* Name : {"lower.md3", "upper.md3"}) {
    std::ifstream In(Folder + Name, std::ios::binary);
    TBytes File((std::istreambuf_iterator<char>(In)), {});
    const std::int32_t Tags = sample::GetInt32(File, sample::MD3NumFrames) * sample::GetInt32(File, sample::MD3NumTags);
    const std::size_t Ofs = std::size_t(sample::GetInt32(File, sample::MD3OfsTags));
    for (std::int32_t T = 0; T < Tags; ++T)
      for (std::size_t F = 0; F < 9; ++F) {
        float V;
        std::uint8_t* At = File.data() + Ofs + std::size_t(T) * 112 + 76 + 4 * F;
        std::memcpy(&V, At, 4);
        V *= 3;
        std::memcpy(At, &V, 4);
      }
    sample::WriteFile(Folder + Name, File);
  }
  const std::vector<std::vector<bool>> Scaled = Poses();
  SavePicture("player_scaled_tags", DrawFrame());
  for (std::size_t K = 0; K < Plain.size(); ++K) {
    std::size_t Drawn = 0, Differ = 0;
    for (std::size_t I = 0; I < Plain[K].size(); ++I) {
      Drawn += Plain[K][I];
      Differ += Plain[K][I] != Scaled[K][I];
    }
    EXPECT_GT(Drawn, 2000u) << K;
    EXPECT_LT(Differ, Drawn / 100) << "pose " << K << ": the same player, joined at the same places";
  }
}
