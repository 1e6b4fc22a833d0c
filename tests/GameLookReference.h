// A reference rendering of the game look, written in the tests from the
// look's rules: it computes each vertex's colour and texture coordinates
// (waves, lighting, environment and vector coordinates, tcMods), the order
// of the meshes (stably by sort) and which triangles are culled (from the
// winding on the screen, turned over in the mirror) itself, and sends its
// own GL calls at the current matrix. A test describes what each mesh
// wears as the rules draw it (its stages), and the composition of the
// frame around it is the test's.
#pragma once

#include "SampleWriters.h"
#include "TestSupport.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lookref {

// ---------------------------------------------------------------- vectors

struct TV {
  double X = 0, Y = 0, Z = 0;
};
TV operator+(TV A, TV B);
TV operator-(TV A, TV B);
TV operator*(double K, TV A);
double Dot(TV A, TV B);
TV Unit(TV A);

// A 3 x 3 rotation by its columns.
struct TRot {
  TV C[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  TV operator*(TV V) const { return V.X * C[0] + V.Y * C[1] + V.Z * C[2]; }
  TRot operator*(const TRot& B) const { return {{*this * B.C[0], *this * B.C[1], *this * B.C[2]}}; }
  TV Back(TV V) const { return {Dot(C[0], V), Dot(C[1], V), Dot(C[2], V)}; }  // by the transpose
};
// About the axis 0, 1 or 2 (x, y, z) by Degrees.
TRot About(int Axis, double Degrees);

// ---------------------------------------------------------------- the rules' values

// What a stage's values are made of at one vertex: the clock, the normal
// in the room and in the part, the vertex in the room and in MD3 units, the
// unit vector to the eye in the room and in the part, the light, the
// file's texture coordinates.
struct TRefVertex {
  double Time = 0;
  TV N, PartN, P, Md3, View, PartView, Light;
  double S = 0, T = 0;
};
using TColourOf = std::function<std::array<double, 4>(const TRefVertex&)>;
using TCoordOf = std::function<std::array<double, 2>(const TRefVertex&)>;

double Frac(double X);
double Clamp01(double X);
// FUNC(BASE, AMP, PHASE, FREQ) at Time, by the function's name.
double Wave(const std::string& F, double Base, double Amp, double Phase, double Freq, double Time);
double Diffuse(const TRefVertex& V);
double Specular(const TRefVertex& V);
// A grey of the value, clamped, alpha 1.
TColourOf Grey(std::function<double(const TRefVertex&)> Value);
extern const TColourOf White;  // 1, 1, 1, 1
extern const TColourOf Lit;    // lightingDiffuse
extern const TCoordOf Base;    // the file's coordinates

// A stage as the rules draw it: its images (one; animMap's; none: white),
// sampling, blend, alpha test, depth, and its values.
struct TRefStage {
  std::vector<std::string> Images;
  double AnimFrequency = 0;
  bool Clamp = false, Mipmaps = true;
  GLenum Source = GL_ONE, Dest = GL_ZERO;
  GLenum AlphaFunc = GL_ALWAYS;
  GLfloat AlphaRef = 0;
  GLenum DepthFunc = GL_LEQUAL;
  bool DepthMask = true;
  TColourOf Colour = White;
  TCoordOf Coord = Base;
};

enum class TRefCull { Front, Back, None };

// The implicit shader of an image: one stage of it, lit.
std::vector<TRefStage> ImplicitStages(const std::string& Image);

// One mesh to draw: its layout (frame 0 is drawn), the tags that place its
// part below the player's placement (each as glMultMatrixf takes it, in the
// order they are applied), and what it wears: its sort, culling and
// stages.
struct TRefMesh {
  sample::TMD3MeshLayout Mesh;
  std::vector<std::array<GLfloat, 16>> Tags;
  double Sort = 3;
  TRefCull Cull = TRefCull::Front;
  std::vector<TRefStage> Stages;
};

// The reference's own textures, made from the files by name as the program
// makes every skin texture (the picture read by the reader of its kind,
// mipmapped, the largest anisotropy), sampled as a stage says. With the
// context current while it lives.
class TRefTextures {
public:
  explicit TRefTextures(std::map<std::string, TBytes> Files) : Files_(std::move(Files)) {}
  ~TRefTextures();
  TRefTextures(const TRefTextures&) = delete;
  TRefTextures& operator=(const TRefTextures&) = delete;
  GLuint Get(const std::string& Name, bool Clamp, bool Mipmaps);

private:
  std::map<std::string, TBytes> Files_;
  std::map<std::string, GLuint> Ids_;
};

// The eye in the room of the program's start view turned by Turn degrees
// about the vertical (RenderScene's camera).
TV EyeOfCamera(double Turn);
// The player's turn in the room: its yaw and the fixed turns that stand an
// MD3 model up.
TRot PlayerTurn(double Yaw);

// The mirror: a quad from x = -5 to 5 and y = 0 to 10 in the plane z = 0,
// its picture spread over it once.
void MirrorQuad();
// The start of a frame as the mirror scene composes it: the start view's
// camera turned by Turn degrees about the vertical, every buffer cleared,
// the mirror's quad written as 1 into the stencil buffer alone; then
// colour, depth and texturing on, drawing kept to the stencil's 1s and clip
// plane 0 keeping what stands behind the mirror (z <= 0). The mirror's own
// numbers, not the program's.
void BeginMirrorFrame(double Turn, bool Wireframe);
// The player's placement at the current matrix: moved to (X, Y, Z), scaled
// by 0.1 in x and y and by ScaleZ in z (negative in the mirror), turned by
// Yaw degrees about the vertical, and stood up as an MD3 model stands.
void PlacePlayer(float X, float Y, float Z, float ScaleZ, float Yaw);

// The meshes in one drawing, as the rules draw them, at the current matrix
// (the player's placement). Stand is the placement's translation and Turn
// its rotation, both with the mirror's flip undone; Eye the eye in that
// room; Reflected says the drawing is the mirror's.
void ReferencePlayer(const std::vector<TRefMesh>& Meshes, TRefTextures& Textures, double Time, bool Reflected,
                     TV Stand, TRot Turn, TV Eye);

}  // namespace lookref
