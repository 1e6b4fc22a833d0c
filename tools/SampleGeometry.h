// The building blocks of the sample models: vectors, rotations and rigid
// poses, meshes made of boxes over a model's frames, tags placed by a pose,
// and the painted metal panels their images are made of. The sample player
// and the sample weapon are built from them.
#pragma once

#include "SampleWriters.h"

#include <functional>
#include <string>
#include <vector>

namespace sample {

struct TVec {
  double X = 0, Y = 0, Z = 0;
};
TVec operator+(TVec A, TVec B);
TVec operator-(TVec A, TVec B);

// A rotation as its three columns.
struct TRot {
  TVec C[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  TVec operator*(TVec V) const;
  TRot operator*(const TRot& B) const;
};
// Turns by Deg degrees about an axis, counter-clockwise looking down it.
TRot AboutX(double Deg);
TRot AboutY(double Deg);
TRot AboutZ(double Deg);

// A rigid placement: p -> Rot * (p - Pivot) + Pivot + Move.
struct TPose {
  TRot Rot;
  TVec Pivot, Move;
  TVec Apply(TVec P) const { return Rot * (P - Pivot) + Pivot + Move; }
  TVec Turn(TVec N) const { return Rot * N; }
};

struct TBox {
  TVec Min, Max;
  int Part;  // which pose of the frame moves it
};

// How a box mesh's triangles wind seen from outside. The format's own is
// clockwise; the sample player's boxes were made the other way round.
enum class TWinding { CounterClockwise, Clockwise };

// One mesh of boxes over all frames, wearing Shader: Poses(frame) gives each
// part's placement in that frame. Each face maps the whole image, its top
// row (t = 0) at the face's last two corners.
TMD3MeshLayout BoxMesh(const std::string& Name, const std::string& Shader, const std::vector<TBox>& Boxes,
                       int Frames, const std::function<std::vector<TPose>(int)>& Poses,
                       TWinding Winding = TWinding::CounterClockwise);

// A tag at the point At of a part placed by Pose, its axes the pose's turn.
TMD3TagPose Tag(const std::string& Name, const TPose& Pose, TVec At);

// A small deterministic grain in [-0.5, 0.5].
double Grain(int X, int Y, unsigned Seed);
// A channel value rounded and held within 0 to 255.
std::uint8_t C8(double V);

// A 128 x 128 panel of metal plates in a base colour, with rivets and a
// stripe of the second colour.
TPicture Plating(double R, double G, double B, double SR, double SG, double SB);

}  // namespace sample
