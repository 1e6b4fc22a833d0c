/*
 * Blends vertices and tags between two key frames and walks the tree of models joined at the tags.
 * The walk builds each child's matrix from its parent's state and hands the visitor a place
 * holding the chain of matrices from the root. That chain is then multiplied either onto GL's
 * current matrix or onto a given one in double.
 */
#include "PlayerPose.h"

#include "Animation.h"
#include "OpenGL12.h"

#include <cmath>

TKeyFrameBlend::TKeyFrameBlend(const TMesh& Mesh, std::int32_t From, std::int32_t To, double Weight)
    : Mesh_(Mesh), Weight_(Weight) {
  Vertices_ = static_cast<std::size_t>(Mesh.Header.NumVerts);
  // Decoded holds the frames one after another: 300 entries at 100 vertices make 3 frames, so
  // frame 2 starts at 200, and frame 5, which is not there, falls back to 0.
  const std::size_t Frames = Mesh.Decoded.size() / Vertices_;
  From_ = FrameIn(Frames, From) * Vertices_;
  To_ = FrameIn(Frames, To) * Vertices_;
}

std::array<float, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag) { return TagMatrix(Model, Tag, Model.Anim); }

std::array<float, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag, const TAnimState& State) {
  const std::size_t TagsPerFrame = Model.Links.size();
  const std::size_t TagFrames = Model.Tags.size() / TagsPerFrame;
  // Tags lie frame by frame as well: with 3 tags per frame, tag 1 of frame 2 is entry 7.
  const TMD3Tag& From = Model.Tags[FrameIn(TagFrames, State.CurrentFrame) * TagsPerFrame + Tag];
  const TMD3Tag& To = Model.Tags[FrameIn(TagFrames, State.NextFrame) * TagsPerFrame + Tag];
  // The same weight as the meshes, so that the child stays joined to them.
  const double Weight = BlendWeight(State);
  auto Blend = [Weight](float A, float B) {
    // At weight 0 the To value is left out altogether, so one that is not finite cannot spoil the
    // result.
    return Weight == 0.0 ? double{A} : double{A} + (double{B} - double{A}) * Weight;
  };
  std::array<float, 16> M{};
  for (int Axis = 0; Axis < 3; ++Axis) {
    double V[3];
    for (int C = 0; C < 3; ++C) V[C] = Blend(From.Axis[Axis][C], To.Axis[Axis][C]);
    // Exporters scale the axes; the models are made to be placed by unit
    // axes. An axis of unit length within single precision is kept exactly,
    // and one of zero length is left as it is.
    const double Length = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
    const bool Unit = std::abs(Length - 1.0) <= 1e-6;
    for (int C = 0; C < 3; ++C)
      M[std::size_t(4 * Axis + C)] = static_cast<float>(Unit || !(Length > 0.0) ? V[C] : V[C] / Length);
  }
  // The origin fills the fourth column, elements 12 to 14, and is not scaled along with the axes.
  for (int C = 0; C < 3; ++C) M[std::size_t(12 + C)] = static_cast<float>(Blend(From.Origin[C], To.Origin[C]));
  M[15] = 1.0f;
  return M;
}

namespace {

void Walk(const TTreePlace& Place, const TTreeVisit& Visit, const TStateOf& StateOf) {
  if (!Visit(Place) || !Place.Model) return;
  const TMD3Model& Model = *Place.Model;
  // The first test keeps TagMatrix from dividing by zero tags; the second keeps the write to
  // Tags[Place.Depth] inside the array and ends a circle of links.
  if (!HasTagFrames(Model) || Place.Depth == MaxTagDepth) return;
  for (std::size_t I = 0; I < Model.Links.size(); ++I) {
    TTreePlace Below;
    Below.Model = Model.Links[I];
    Below.Depth = Place.Depth + 1;
    for (std::size_t D = 0; D < Place.Depth; ++D) Below.Tags[D] = Place.Tags[D];
    // Uses the state stored in the place, not Model.Anim, so a pose given by StateOf also moves
    // the children.
    Below.Tags[Place.Depth] = {&Model, I, TagMatrix(Model, I, Place.State)};
    if (Below.Model) Below.State = StateOf ? StateOf(*Below.Model) : Below.Model->Anim;
    Walk(Below, Visit, StateOf);
  }
}

}  // namespace

void WalkTags(const TMD3Model& Root, const TTreeVisit& Visit, const TStateOf& StateOf) {
  TTreePlace Start;
  Start.Model = &Root;
  Start.State = StateOf ? StateOf(Root) : Root.Anim;
  Walk(Start, Visit, StateOf);
}

void MultiplyTags(const TTreePlace& Place) {
  for (std::size_t D = 0; D < Place.Depth; ++D) glMultMatrixf(Place.Tags[D].Matrix.data());
}

TMatrix Placed(const TMatrix& Base, const TTreePlace& Place) {
  TMatrix M = Base;
  // The order matters: the tag nearest the root is multiplied first. At depth 0 Base comes back
  // unchanged.
  for (std::size_t D = 0; D < Place.Depth; ++D) M = Multiply(M, OfFloats(Place.Tags[D].Matrix));
  return M;
}
