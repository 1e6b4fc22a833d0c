/*
 * Draws a player the slow and plain way, as the yardstick for the game look: the values of each
 * vertex are computed on the CPU in double precision and sent in immediate mode. BeginMirrorFrame
 * sets the camera, stencil and clip plane, PlacePlayer multiplies the placement onto the matrix,
 * and ReferencePlayer then draws the meshes stage by stage, with textures from TRefTextures. The
 * lighting is worked out in room coordinates beside the GL matrices, so EyeOfCamera and PlayerTurn
 * repeat in numbers what the GL calls do and must change together with them.
 */
#include "GameLookReference.h"

#include "ImageKinds.h"
#include "MD3File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace lookref {

namespace {
constexpr double Pi = std::numbers::pi;
}

TV operator+(TV A, TV B) { return {A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }
TV operator-(TV A, TV B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }
TV operator*(double K, TV A) { return {K * A.X, K * A.Y, K * A.Z}; }
double Dot(TV A, TV B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
// A must not be the zero vector, whose length would divide 1 by 0 and give NaN.
TV Unit(TV A) { return (1 / std::sqrt(Dot(A, A))) * A; }

// U and W are the axes after Axis in cyclic order, and a positive angle turns U toward W, as
// glRotatef does. For Axis 1 they are z and x, so 90 degrees takes (0, 0, 1) to (1, 0, 0). The
// column of Axis itself keeps its default.
TRot About(int Axis, double Degrees) {
  const double A = Degrees * Pi / 180, C = std::cos(A), S = std::sin(A);
  TRot R;
  const int U = (Axis + 1) % 3, W = (Axis + 2) % 3;
  auto Set = [](TV& V, int I, double X) { (I == 0 ? V.X : I == 1 ? V.Y : V.Z) = X; };
  R.C[U] = {}, R.C[W] = {};
  Set(R.C[U], U, C), Set(R.C[U], W, S);
  Set(R.C[W], U, -S), Set(R.C[W], W, C);
  return R;
}

// Floor rather than truncation keeps the result from 0 up to 1 for negative input too: -0.2 gives
// 0.8, which a backward scroll needs.
double Frac(double X) { return X - std::floor(X); }
double Clamp01(double X) { return std::clamp(X, 0.0, 1.0); }
// Sine, triangle and square swing from -1 to 1, the sawtooths only between 0 and 1, and an unknown
// name gives Base. The result is not clamped. Triangle with 0.5, 0.5, 0.3, 0.8 at 1.75 s: the
// phase is 1.7, its fraction 0.7, Y is 2 - 2.8 = -0.8, and the value 0.1.
double Wave(const std::string& F, double Base, double Amp, double Phase, double Freq, double Time) {
  const double X = Frac(Phase + Freq * Time);
  const double Y = F == "sin"        ? std::sin(2 * Pi * X)
                   : F == "triangle" ? (X < 0.25 ? 4 * X : X < 0.75 ? 2 - 4 * X : 4 * X - 4)
                   : F == "square"   ? (X < 0.5 ? 1 : -1)
                   : F == "sawtooth" ? X
                   : F == "inverseSawtooth" ? 1 - X
                                            : 0;
  return Base + Amp * Y;
}
// A face turned away from the light keeps 0.4, and full white is reached once the cosine passes
// about 0.86.
double Diffuse(const TRefVertex& V) { return std::min(1.0, 0.4 + 0.7 * std::max(0.0, Dot(V.N, V.Light))); }
double Specular(const TRefVertex& V) {
  // The light mirrored about the normal, which must have unit length. The cosine is cut at 0
  // before the power, because an even exponent would turn a negative one into a highlight.
  const TV R = 2 * Dot(V.N, V.Light) * V.N - V.Light;
  return std::min(1.0, std::pow(std::max(0.0, Dot(R, V.View)), 8));
}

TColourOf Grey(std::function<double(const TRefVertex&)> Value) {
  return [Value](const TRefVertex& V) {
    const double X = Clamp01(Value(V));
    return std::array<double, 4>{X, X, X, 1};
  };
}
// These function objects are built at program start. A TRefStage made by a static initialiser in
// another source file could copy them while still empty, so stages belong in code that runs later.
const TColourOf White = [](const TRefVertex&) { return std::array<double, 4>{1, 1, 1, 1}; };
const TColourOf Lit = Grey(Diffuse);
const TCoordOf Base = [](const TRefVertex& V) { return std::array<double, 2>{V.S, V.T}; };

std::vector<TRefStage> ImplicitStages(const std::string& Image) {
  TRefStage Stage;
  Stage.Images = {Image};
  Stage.Colour = Lit;
  return {Stage};
}

TRefTextures::~TRefTextures() {
  for (auto& [Key, Id] : Ids_) glDeleteTextures(1, &Id);
}

GLuint TRefTextures::Get(const std::string& Name, bool Clamp, bool Mipmaps) {
  // Wrapping and filtering belong to the texture object, so one picture sampled in two ways needs
  // two textures and the key holds both settings. A missing file is not remembered: each request
  // fails the test again and returns 0.
  const std::string Key = Name + (Clamp ? "|c" : "|r") + (Mipmaps ? "|m" : "|n");
  if (const auto It = Ids_.find(Key); It != Ids_.end()) return It->second;
  TPicture Picture;
  const auto File = Files_.find(Name);
  if (File == Files_.end()) {
    ADD_FAILURE() << "the reference has no file " << Name;
    return 0;
  }
  EXPECT_TRUE(ReadImage(Picture, Name, File->second)) << Name;
  GLuint Id = 0;
  glGenTextures(1, &Id);
  // A new texture is left bound while a cached one is not, so callers have to bind the returned id
  // themselves.
  glBindTexture(GL_TEXTURE_2D, Id);
  const GLint Wrap = Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The mipmap levels are built either way. Without Mipmaps the GL_LINEAR filter reads level 0
  // only.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  GLfloat Anisotropy = 1;
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &Anisotropy);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, Anisotropy);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Picture.Width, Picture.Height, GL_RGBA, GL_UNSIGNED_BYTE,
                    Picture.Pixels.data());
  return Ids_[Key] = Id;
}

// The inverse of the camera in BeginMirrorFrame: its steps undone in reverse order and applied to
// the origin. With Turn 0 the eye stands at about (0, 8.28, 23.93).
TV EyeOfCamera(double Turn) { return About(1, -Turn) * (About(0, -10) * TV{0, 4, 25}); }

// The same three turns as in PlacePlayer, the rightmost acting first. They take the model's z to
// the room's y, and its -x to the room's +z.
TRot PlayerTurn(double Yaw) { return About(1, Yaw) * About(0, -90) * About(2, 90); }

void MirrorQuad() {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-5, 0, 0);
  glTexCoord2f(1, 0);
  glVertex3f(5, 0, 0);
  glTexCoord2f(1, 1);
  glVertex3f(5, 10, 0);
  glTexCoord2f(0, 1);
  glVertex3f(-5, 10, 0);
  glEnd();
}

void BeginMirrorFrame(double Turn, bool Wireframe) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPolygonMode(GL_FRONT_AND_BACK, Wireframe ? GL_LINE : GL_FILL);
  glTranslatef(0, -4, -25);
  glRotatef(10, 1, 0, 0);
  glRotatef(static_cast<GLfloat>(Turn), 0, 1, 0);
  // The clear has to precede the colour mask, which would otherwise keep the colour buffer from
  // being cleared.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  // With the depth test off, the quad writes no depth that would hide the reflection behind it,
  // and each of its pixels takes the third stencil operation, GL_REPLACE.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  MirrorQuad();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_EQUAL, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  const GLdouble Behind[4] = {0, 0, -1, 0};
  glEnable(GL_CLIP_PLANE0);
  // GL transforms the plane by the matrix current at this call, so it must be given under the
  // camera alone, before any placement. A point at z = -2 gives 2 and stays, one at z = 2 gives -2
  // and is cut. The stencil test and the plane stay enabled for the caller to switch off.
  glClipPlane(GL_CLIP_PLANE0, Behind);
}

// Multiplies onto the current matrix, so the caller pushes and pops around it. A vertex is turned
// first and scaled afterwards, so ScaleZ acts along the room's z and a negative value reflects in
// the mirror's plane.
void PlacePlayer(float X, float Y, float Z, float ScaleZ, float Yaw) {
  glTranslatef(X, Y, Z);
  glScalef(0.1f, 0.1f, ScaleZ);
  glRotatef(Yaw, 0, 1, 0);
  glRotatef(90, -1, 0, 0);
  glRotatef(90, 0, 0, 1);
}

void ReferencePlayer(const std::vector<TRefMesh>& Meshes, TRefTextures& Textures, double Time, bool Reflected,
                     TV Stand, TRot Turn, TV Eye) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  // One direction for the whole player, from where it stands toward the eye and then raised, not
  // recomputed for each vertex.
  const TV Light = Unit(Unit(Eye - Stand) + TV{0, 0.5, 0});
  // The meshes in the order given (the tree walk's), then stably by sort.
  std::vector<std::size_t> Order;
  for (std::size_t I = 0; I < Meshes.size(); ++I)
    if (!Meshes[I].Stages.empty()) Order.push_back(I);
  // Blending depends on the order, so meshes of equal sort must keep their given one. Meshes
  // without stages are hidden and never enter the list.
  std::stable_sort(Order.begin(), Order.end(),
                   [&](std::size_t A, std::size_t B) { return Meshes[A].Sort < Meshes[B].Sort; });
  glDisable(GL_CULL_FACE);
  const TNormalTable& Normals = NormalTable();
  for (std::size_t I : Order) {
    const TRefMesh& Entry = Meshes[I];
    const sample::TMD3MeshLayout& Mesh = Entry.Mesh;
    // The part's rotation and origin below the placement: the tags' axes
    // and origins, one after the other.
    TRot Rot;
    TV Origin;
    for (const auto& Tag : Entry.Tags) {
      TRot R;
      for (int A = 0; A < 3; ++A) R.C[A] = {Tag[std::size_t(4 * A)], Tag[std::size_t(4 * A + 1)], Tag[std::size_t(4 * A + 2)]};
      // The origin is moved before Rot takes in this tag, because a tag's origin is given in its
      // parent's axes. Two tags 26 units up put the head at 52.
      Origin = Origin + Rot * TV{Tag[12], Tag[13], Tag[14]};
      Rot = Rot * R;
    }
    glPushMatrix();
    for (const auto& Tag : Entry.Tags) glMultMatrixf(Tag.data());
    GLdouble Model[16], Projection[16];
    GLint Viewport[4];
    // Read after the tags are multiplied in, so that gluProject below places the corners where GL
    // draws them.
    glGetDoublev(GL_MODELVIEW_MATRIX, Model);
    glGetDoublev(GL_PROJECTION_MATRIX, Projection);
    glGetIntegerv(GL_VIEWPORT, Viewport);
    const TRot PartTurn = Turn * Rot;
    std::vector<TRefVertex> Vertices;
    std::vector<std::array<float, 3>> Drawn;
    for (int K = 0; K < Mesh.NumVerts; ++K) {
      const auto& Vx = Mesh.Vertices[std::size_t(K)];
      TRefVertex V;
      V.Time = Time;
      // MD3 stores positions in 64ths of a unit: 640 becomes 10. The same floats are used for the
      // culling and for every stage, so a later stage meets exactly the depth the first wrote, as
      // GL_EQUAL needs.
      const std::array<float, 3> At = {static_cast<float>(Vx.X / 64.0), static_cast<float>(Vx.Y / 64.0),
                                       static_cast<float>(Vx.Z / 64.0)};
      Drawn.push_back(At);
      V.Md3 = {At[0], At[1], At[2]};
      const auto& N = Normals[Vx.Normal[0]][Vx.Normal[1]];
      V.PartN = {N[0], N[1], N[2]};
      V.N = Unit(PartTurn * V.PartN);
      // The factor 0.1 is PlacePlayer's scale. The mirror's flip is left out, since Stand, Turn
      // and Eye come with it undone.
      V.P = Stand + 0.1 * (Turn * (Origin + Rot * V.Md3));
      V.View = Unit(Eye - V.P);
      V.PartView = Unit(PartTurn.Back(V.View));
      V.Light = Light;
      V.S = Mesh.TexCoords[std::size_t(K)][0];
      V.T = Mesh.TexCoords[std::size_t(K)][1];
      Vertices.push_back(V);
    }
    // Culling, from the winding on the screen: the default does not draw
    // what runs counter-clockwise there, the mirror turns that over.
    std::vector<bool> Keep;
    for (const auto& Tri : Mesh.Triangles) {
      double W[3][2];
      for (int C = 0; C < 3; ++C) {
        const auto& P = Drawn[std::size_t(Tri[std::size_t(C)])];
        double Z;
        gluProject(P[0], P[1], P[2], Model, Projection, Viewport, &W[C][0], &W[C][1], &Z);
      }
      // Twice the signed area in window coordinates, where y runs upward: (0, 0), (1, 0), (0, 1)
      // gives 1, counter-clockwise. A triangle seen edge-on gives 0 and counts as clockwise.
      const double Area = (W[1][0] - W[0][0]) * (W[2][1] - W[0][1]) - (W[2][0] - W[0][0]) * (W[1][1] - W[0][1]);
      const bool CounterClockwise = Area > 0;
      const bool Culled = Entry.Cull == TRefCull::Front  ? CounterClockwise != Reflected
                          : Entry.Cull == TRefCull::Back ? CounterClockwise == Reflected
                                                         : false;
      Keep.push_back(!Culled);
    }
    for (std::size_t S = 0; S < Entry.Stages.size(); ++S) {
      const TRefStage& Stage = Entry.Stages[S];
      if (Stage.Images.empty()) {
        glDisable(GL_TEXTURE_2D);
      } else {
        // The image changes AnimFrequency times a second and wraps around: 1.5 at 1.75 s gives
        // floor(2.625) = 2, the third of three. Time must not be negative, as the result becomes
        // an unsigned index.
        const std::size_t Which =
            Stage.Images.size() > 1
                ? std::size_t(std::fmod(std::floor(Stage.AnimFrequency * Time), double(Stage.Images.size())))
                : 0;
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, Textures.Get(Stage.Images[Which], Stage.Clamp, Stage.Mipmaps));
      }
      if (Stage.Source == GL_ONE && Stage.Dest == GL_ZERO) {
        glDisable(GL_BLEND);
      } else {
        glEnable(GL_BLEND);
        glBlendFunc(Stage.Source, Stage.Dest);
      }
      if (Stage.AlphaFunc == GL_ALWAYS) {
        glDisable(GL_ALPHA_TEST);
      } else {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(Stage.AlphaFunc, Stage.AlphaRef);
      }
      glDepthFunc(Stage.DepthFunc);
      glDepthMask(Stage.DepthMask ? GL_TRUE : GL_FALSE);
      glBegin(GL_TRIANGLES);
      for (std::size_t T = 0; T < Mesh.Triangles.size(); ++T) {
        if (!Keep[T]) continue;
        for (std::int32_t K : Mesh.Triangles[T]) {
          const TRefVertex& V = Vertices[std::size_t(K)];
          const std::array<double, 4> C = Stage.Colour(V);
          const std::array<double, 2> St = Stage.Coord(V);
          glColor4f(float(Clamp01(C[0])), float(Clamp01(C[1])), float(Clamp01(C[2])), float(Clamp01(C[3])));
          // T is turned over only after the stage has computed its coordinates, so the texture
          // changes work in the file's own direction: 0.25 is sent as 0.75.
          glTexCoord2f(float(St[0]), float(1.0 - St[1]));
          const auto& P = Drawn[std::size_t(K)];
          glVertex3f(P[0], P[1], P[2]);
        }
      }
      glEnd();
    }
    glPopMatrix();
  }
  // Restores the blending, depth, alpha and texture state that the last stage left, so the rest of
  // the frame is drawn as if no player had come before it.
  glPopAttrib();
}

}  // namespace lookref
