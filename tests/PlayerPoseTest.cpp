// The pose's shared pieces: the blend of a mesh's key frames and the walk
// along the tags, each against values worked out by hand.
#include "SampleWriters.h"
#include "TestSupport.h"
#include "ImportMD3.h"
#include "PlayerPose.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using sample::TMD3Layout;
using sample::TMD3MeshLayout;

namespace {

TMD3Model Parsed(const TMD3Layout& Layout) {
  TMD3Model Model;
  const TBytes File = sample::EncodeMD3(Layout);
  EXPECT_TRUE(ParseModel(Model, File, "pose.md3"));
  return Model;
}

// Two vertices over three frames, in 1/64 units: vertex 0 at (1, -2, 0.5),
// (3, 0, -0.5) and (1/64, 2/64, 3/64), vertex 1 at (-4, 8, 0) in every
// frame; vertex 0's normal is (0, 0, 1) in frame 0 and the table's [64][0]
// in frame 1, about (0.99998, 0, -0.00616).
TMD3Model KeyFrames() {
  TMD3MeshLayout M;
  M.Name = "m";
  M.NumFrames = 3;
  M.NumVerts = 2;
  M.Triangles = {{0, 1, 1}};
  M.TexCoords = {{0, 0}, {1, 1}};
  const std::int16_t First[3][3] = {{64, -128, 32}, {192, 0, -32}, {1, 2, 3}};
  for (int F = 0; F < 3; ++F) {
    M.Vertices.push_back({First[F][0], First[F][1], First[F][2], {std::uint8_t(F == 1 ? 64 : 0), 0}});
    M.Vertices.push_back({-256, 512, 0, {0, 0}});
  }
  TMD3Layout S;
  S.NumFrames = 3;
  S.Meshes.push_back(M);
  return Parsed(S);
}

template <class T>
void ExpectVector(const std::array<T, 3>& Got, double X, double Y, double Z, double Within = 0) {
  EXPECT_NEAR(Got[0], X, Within);
  EXPECT_NEAR(Got[1], Y, Within);
  EXPECT_NEAR(Got[2], Z, Within);
}

}  // namespace

TEST(KeyFrameBlend, PositionsAndNormalsAtWeightsZeroHalfAndOne) {
  const TMD3Model Model = KeyFrames();
  ASSERT_EQ(Model.Meshes.size(), 1u);
  const TMesh& Mesh = Model.Meshes[0];
  ASSERT_TRUE(Mesh.Valid);
  struct Case {
    std::int32_t From, To;
    double Weight;
    std::array<double, 3> Vertex0, Normal0;
  } Cases[] = {
      {0, 1, 0.0, {1, -2, 0.5}, {0, 0, 1}},
      {0, 1, 0.5, {2, -1, 0}, {0.49999, 0, 0.49692}},
      {0, 1, 1.0, {3, 0, -0.5}, {0.99998, 0, -0.00616}},
      {1, 0, 0.25, {2.5, -0.5, -0.25}, {0.74999, 0, 0.24538}},
      {1, 2, 0.5, {1.5078125, 0.015625, -0.2265625}, {0.49999, 0, 0.49692}},
      {2, 2, 0.7, {0.015625, 0.03125, 0.046875}, {0, 0, 1}},
      // Frames the mesh does not have are its frame 0.
      {3, 1, 0.5, {2, -1, 0}, {0.49999, 0, 0.49692}},
      {-1, 1000, 0.5, {1, -2, 0.5}, {0, 0, 1}},
      {1, -7, 1.0, {1, -2, 0.5}, {0, 0, 1}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.From) + " to " + std::to_string(C.To) + " at " + std::to_string(C.Weight));
    const TKeyFrameBlend Blend(Mesh, C.From, C.To, C.Weight);
    ASSERT_EQ(Blend.Vertices(), 2u);
    // Multiples of 1/64 blend exactly.
    ExpectVector(Blend.Position(0), C.Vertex0[0], C.Vertex0[1], C.Vertex0[2]);
    ExpectVector(Blend.Position<double>(0), C.Vertex0[0], C.Vertex0[1], C.Vertex0[2]);
    ExpectVector(Blend.Position(1), -4, 8, 0);
    ExpectVector(Blend.Normal(0), C.Normal0[0], C.Normal0[1], C.Normal0[2], 1e-5);
    ExpectVector(Blend.Normal<double>(1), 0, 0, 1);
  }
  // The key frame itself is the From frame's, whatever the weight.
  const TKeyFrameBlend Blend(Mesh, 1, 2, 0.5);
  ExpectVector(Blend.KeyPosition(0), 3, 0, -0.5);
  ExpectVector(Blend.KeyNormal(0), 0.99998, 0, -0.00616, 1e-5);
  EXPECT_EQ(Blend.KeyNormal(0), NormalTable()[64][0]);
}

TEST(KeyFrameBlend, WorkedOutInDoubleAndRoundedOnce) {
  // Vertex 0 from frame 2 to frame 1 at a weight of 0.3: in double, then
  // rounded to float once; a blend in float, which rounds the difference and
  // the product on their own, ends a bit higher.
  const TMD3Model Model = KeyFrames();
  const TKeyFrameBlend Blend(Model.Meshes[0], 2, 1, 0.3);
  const double X = 1 / 64.0 + (3 - 1 / 64.0) * 0.3;
  EXPECT_EQ(Blend.Position<double>(0)[0], X);
  EXPECT_EQ(Blend.Position(0)[0], static_cast<float>(X));
  const float A = 1 / 64.0f, B = 3.0f, W = 0.3f, InFloat = A + (B - A) * W;
  EXPECT_NE(Blend.Position(0)[0], InFloat);
  const float* N = NormalTable()[64][0].data();
  EXPECT_EQ(Blend.Normal<double>(0)[2], 1.0 + (double(N[2]) - 1.0) * 0.3);
}

// ---------------------------------------------------------------- the walk

namespace {

sample::TMD3TagPose Tag(const std::string& Name, std::array<float, 3> Origin, float Scale = 1, bool Turned = false) {
  sample::TMD3TagPose T;
  T.Name = Name;
  for (int C = 0; C < 3; ++C) T.Origin[C] = Origin[std::size_t(C)];
  if (Turned) {  // a quarter turn about z: x to y, y to -x
    T.Axis[0][0] = 0, T.Axis[0][1] = 1;
    T.Axis[1][0] = -1, T.Axis[1][1] = 0;
  }
  for (auto& Axis : T.Axis)
    for (float& C : Axis) C *= Scale;
  return T;
}

// A model of no mesh with the tags of each frame.
TMD3Model Tagged(std::vector<std::vector<sample::TMD3TagPose>> Frames) {
  TMD3Layout S;
  S.NumFrames = int(Frames.size());
  S.Tags = std::move(Frames);
  return Parsed(S);
}

// The player as the program joins it, with scaled tag axes: the legs' tag_torso
// turned a quarter and scaled by 3 (frame 1 moves it), the torso's tag_head
// scaled by 0.5, the weapon's tag_barrel scaled by 2; a legs tag, the
// torso's and the weapon's tag_flash with nothing on them.
struct TTree {
  Q3Player Player;
  TTree() {
    Player.Lower = Tagged({{Tag("tag_torso", {10, 0, 0}, 3, true), Tag("tag_x", {0, 0, 7})},
                           {Tag("tag_torso", {20, 0, 0}, 3, true), Tag("tag_x", {0, 0, 7})}});
    Player.Upper = Tagged({{Tag("tag_head", {0, 0, 5}, 0.5f), Tag("tag_weapon", {1, 2, 0})}});
    Player.Head = Tagged({{}});
    Player.Weapon.Model = Tagged({{Tag("tag_barrel", {4, 0, 0}, 2), Tag("tag_flash", {9, 0, 0})}});
    Player.Weapon.Barrel = Tagged({{}});
    LinkModel(Player.Lower, "tag_torso", Player.Upper);
    LinkModel(Player.Upper, "tag_head", Player.Head);
    LinkModel(Player.Upper, "tag_weapon", Player.Weapon.Model);
    LinkModel(Player.Weapon.Model, "tag_barrel", Player.Weapon.Barrel);
  }
};

struct TVisited {
  const TMD3Model* Model;
  std::size_t Depth;
  std::string Tag;  // the last tag's name; empty at the start
  TMatrix Placement;
};

std::vector<TVisited> Walked(const TMD3Model& Root, const TStateOf& StateOf = {}) {
  std::vector<TVisited> Out;
  WalkTags(
      Root,
      [&](const TTreePlace& Place) {
        const std::string Name =
            Place.Depth ? CharsToString(Place.Tags[Place.Depth - 1].Model->Tags[Place.Tags[Place.Depth - 1].Index].Name)
                        : std::string();
        Out.push_back({Place.Model, Place.Depth, Name, Placed(Identity, Place)});
        return true;
      },
      StateOf);
  return Out;
}

// Where the placement puts a point.
std::array<double, 3> At(const TMatrix& M, double X, double Y, double Z) {
  const TVec3 P = Point(M, {X, Y, Z});
  return {P.X, P.Y, P.Z};
}

}  // namespace

TEST(WalkTags, DepthFirstAlongEveryTagWithUnitAxes) {
  const TTree T;
  const Q3Player& P = T.Player;
  const std::vector<TVisited> Got = Walked(P.Lower);
  struct Want {
    const TMD3Model* Model;
    std::size_t Depth;
    const char* Tag;
    std::array<double, 3> Origin, XAxisEnd;  // where (0, 0, 0) and (1, 0, 0) go
  } Wanted[] = {
      {&P.Lower, 0, "", {0, 0, 0}, {1, 0, 0}},
      // The quarter turn at unit length: x goes to y.
      {&P.Upper, 1, "tag_torso", {10, 0, 0}, {10, 1, 0}},
      // The torso's z is the room's z: up 5, not scaled by 0.5.
      {&P.Head, 2, "tag_head", {10, 0, 5}, {10, 1, 5}},
      // The torso's (1, 2, 0), turned: (-2, 1, 0).
      {&P.Weapon.Model, 2, "tag_weapon", {8, 1, 0}, {8, 2, 0}},
      {&P.Weapon.Barrel, 3, "tag_barrel", {8, 5, 0}, {8, 6, 0}},
      {nullptr, 3, "tag_flash", {8, 10, 0}, {8, 11, 0}},
      {nullptr, 1, "tag_x", {0, 0, 7}, {1, 0, 7}},
  };
  ASSERT_EQ(Got.size(), std::size(Wanted));
  for (std::size_t I = 0; I < Got.size(); ++I) {
    SCOPED_TRACE("place " + std::to_string(I) + " " + Wanted[I].Tag);
    EXPECT_EQ(Got[I].Model, Wanted[I].Model);
    EXPECT_EQ(Got[I].Depth, Wanted[I].Depth);
    EXPECT_EQ(Got[I].Tag, Wanted[I].Tag);
    const std::array<double, 3> O = At(Got[I].Placement, 0, 0, 0), X = At(Got[I].Placement, 1, 0, 0);
    for (std::size_t C = 0; C < 3; ++C) {
      EXPECT_NEAR(O[C], Wanted[I].Origin[C], 1e-6);
      EXPECT_NEAR(X[C], Wanted[I].XAxisEnd[C], 1e-6);
    }
  }
}

TEST(WalkTags, TheStatesGivenPlaceTheTagsAndAModelsPlaceCanEndTheWayDown) {
  const TTree T;
  const Q3Player& P = T.Player;
  // The legs at frame 1 (unblended) put the torso at x 20.
  const std::vector<TVisited> Got = Walked(P.Lower, [&](const TMD3Model& Model) {
    TAnimState State = Model.Anim;
    if (&Model == &P.Lower) State.CurrentFrame = 1;
    return State;
  });
  ASSERT_GT(Got.size(), 2u);
  EXPECT_NEAR(At(Got[1].Placement, 0, 0, 0)[0], 20, 1e-6);
  EXPECT_NEAR(At(Got[2].Placement, 0, 0, 0)[0], 20, 1e-6) << "the head with it";
  // The model's own state by default: frame 0, x 10.
  EXPECT_NEAR(At(Walked(P.Lower)[1].Placement, 0, 0, 0)[0], 10, 1e-6);

  // Nothing below a place whose visit says so: the torso's tags go unvisited.
  std::vector<const TMD3Model*> Seen;
  WalkTags(P.Lower, [&](const TTreePlace& Place) {
    Seen.push_back(Place.Model);
    return Place.Model != &P.Upper;
  });
  EXPECT_EQ(Seen, (std::vector<const TMD3Model*>{&P.Lower, &P.Upper, nullptr}));
}

TEST(WalkTags, ModelsLinkedIntoACircleStopAtTheDeepestTag) {
  TMD3Model Loop = Tagged({{Tag("tag_self", {1, 0, 0})}});
  LinkModel(Loop, "tag_self", Loop);
  std::size_t Places = 0, Deepest = 0;
  WalkTags(Loop, [&](const TTreePlace& Place) {
    ++Places;
    Deepest = std::max(Deepest, Place.Depth);
    return true;
  });
  EXPECT_EQ(Places, MaxTagDepth + 1);
  EXPECT_EQ(Deepest, MaxTagDepth);
}

TEST(WalkTags, TheTagsOnGLsMatrixAreWhatNestedPushesLeave) {
  TGLTestContext GL;
  const TTree T;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.25f, -3, 7);
  glRotatef(33, 0.2f, 1, 0.4f);
  WalkTags(T.Player.Lower, [&](const TTreePlace& Place) {
    std::array<GLfloat, 16> Nested{}, Replayed{};
    glPushMatrix();
    for (std::size_t D = 0; D < Place.Depth; ++D) {
      glPushMatrix();
      glMultMatrixf(Place.Tags[D].Matrix.data());
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, Nested.data());
    for (std::size_t D = 0; D < Place.Depth; ++D) glPopMatrix();
    MultiplyTags(Place);
    glGetFloatv(GL_MODELVIEW_MATRIX, Replayed.data());
    glPopMatrix();
    EXPECT_EQ(std::memcmp(Nested.data(), Replayed.data(), sizeof Nested), 0) << "depth " << Place.Depth;
    // Each tag's matrix is the tag's own at its model's state.
    for (std::size_t D = 0; D < Place.Depth; ++D) {
      const std::array<float, 16> Own = TagMatrix(*Place.Tags[D].Model, Place.Tags[D].Index);
      EXPECT_EQ(std::memcmp(Own.data(), Place.Tags[D].Matrix.data(), sizeof Own), 0);
    }
    return true;
  });
  GLint Depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &Depth);
  EXPECT_EQ(Depth, 1);
}
