// Where a pose puts the player: a mesh's vertices blended between two key
// frames (TKeyFrameBlend), the matrix of a tag (TagMatrix), and the walk
// along the tags that places each of the player's models (WalkTags). The
// seed look's drawing, the game look's, the helpers, the player's box and
// the weapon in the hand all take them from here, so that every one of
// them puts a vertex and a part where the others do.
#pragma once

#include "LookMatrix.h"
#include "MD3File.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

// The frame a model's vertices, tags or boxes are taken from, of the
// Frames it has: frames it does not have are drawn as its frame 0, as the
// game engines do.
inline std::size_t FrameIn(std::size_t Frames, std::int32_t Frame) {
  return Frame >= 0 && static_cast<std::size_t>(Frame) < Frames ? static_cast<std::size_t>(Frame) : 0;
}

// Whether the model has a frame of tags for its children to hang on.
inline bool HasTagFrames(const TMD3Model& Model) {
  return !Model.Links.empty() && Model.Tags.size() / Model.Links.size() > 0;
}

// ---------------------------------------------------------------- key frames

// A mesh between two of its key frames, From and To (a frame the mesh does
// not have is its frame 0), at Weight: each coordinate of a vertex's
// position and normal is From + (To - From) x Weight, worked out in double
// and given as T, float where it goes to GL, double where it is worked on
// further. It reads the mesh's decoded vertices (Decoded); the mesh must be
// Valid and stay as it is while the blend is used.
class TKeyFrameBlend {
public:
  TKeyFrameBlend(const TMesh& Mesh, std::int32_t From, std::int32_t To, double Weight);

  std::size_t Vertices() const { return Vertices_; }
  template <class T = float>
  std::array<T, 3> Position(std::size_t K) const {
    return Blended<T>(Mesh_.Decoded[From_ + K].Position, Mesh_.Decoded[To_ + K].Position);
  }
  template <class T = float>
  std::array<T, 3> Normal(std::size_t K) const {
    return Blended<T>(Mesh_.Decoded[From_ + K].Normal, Mesh_.Decoded[To_ + K].Normal);
  }
  // Vertex K of the From frame itself, unblended.
  const std::array<float, 3>& KeyPosition(std::size_t K) const { return Mesh_.Decoded[From_ + K].Position; }
  const std::array<float, 3>& KeyNormal(std::size_t K) const { return Mesh_.Decoded[From_ + K].Normal; }

private:
  template <class T>
  std::array<T, 3> Blended(const std::array<float, 3>& A, const std::array<float, 3>& B) const {
    return {Blend<T>(A[0], B[0]), Blend<T>(A[1], B[1]), Blend<T>(A[2], B[2])};
  }
  template <class T>
  T Blend(double A, double B) const {
    return static_cast<T>(A + (B - A) * Weight_);
  }

  const TMesh& Mesh_;
  std::size_t Vertices_ = 0, From_ = 0, To_ = 0;
  double Weight_ = 0;
};

// ---------------------------------------------------------------- tags

// The matrix that places the child at tag Tag (column-major, as
// glMultMatrixf reads it): the tags of CurrentFrame and NextFrame blended
// by BlendWeight, each axis then brought to unit length. A frame outside
// the tags' frames takes frame 0. Tag must be below Links.size(), and the
// model must have tags.
std::array<float, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag);
// The same at the frames and blend of State in place of the model's own.
std::array<float, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag, const TAnimState& State);

// The deepest the walk goes along the tags: a player is three tags deep
// (legs, torso, weapon, barrel); models linked into a circle stop there.
inline constexpr std::size_t MaxTagDepth = 8;

// A tag on the way down from the model the walk started at: the model that
// has it, its index, and its matrix (TagMatrix at that model's state).
struct TPlacedTag {
  const TMD3Model* Model = nullptr;
  std::size_t Index = 0;
  std::array<float, 16> Matrix{};
};

// A place the walk comes to: a model where it hangs, or a tag that nothing
// hangs on (Model null). Depth counts the tags from the start down to it,
// Tags[0] to Tags[Depth - 1], the last one its own; State is the model's
// state that the walk placed the model's own tags by.
struct TTreePlace {
  const TMD3Model* Model = nullptr;
  TAnimState State;
  std::size_t Depth = 0;
  std::array<TPlacedTag, MaxTagDepth> Tags{};
};

// Says whether the walk goes on below the place.
using TTreeVisit = std::function<bool(const TTreePlace& Place)>;
// The state a model's tags are placed by; none: its own (Model.Anim).
using TStateOf = std::function<TAnimState(const TMD3Model& Model)>;

// Walks the tree of models joined at the tags from Root (the legs of a
// player: the torso at tag_torso, the head at the torso's tag_head, the
// weapon at its tag_weapon, the weapon's barrel and flash at the weapon's
// tags), depth first, as the drawing meets them: Root, then for each of
// its tags in order (when it has a frame of tags) the tag's place, and
// below a model its own tags' places, and so on.
void WalkTags(const TMD3Model& Root, const TTreeVisit& Visit, const TStateOf& StateOf = {});

// The place's tags multiplied onto GL's current matrix, from the start
// down, one glMultMatrixf each: as nested glPushMatrix of each tag would
// leave it.
void MultiplyTags(const TTreePlace& Place);
// Base times the place's tags, from the start down, in double.
TMatrix Placed(const TMatrix& Base, const TTreePlace& Place);
