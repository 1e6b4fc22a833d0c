// Drawing the player in immediate mode: each part blended on the CPU
// between its two key frames, the torso and the head placed by the tags of
// the part they hang on.
#pragma once

#include "OpenGL12.h"
#include "Player.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

// Gives the weapon's models the torso's frames (FollowFrames).
void FollowTorso(Q3Player& Player);
// Steps the three parts by the clock (AdvanceFrame), then FollowTorso.
void StepPlayer(Q3Player& Player, float Time);
// StepPlayer, then the legs and what hangs on them.
void DrawPlayer(Q3Player& Player, float Time);
// A model and, at each linked tag, its child.
void DrawModelTree(TMD3Model& Model);
// A model's meshes at its current blend, on texture unit 0.
void DrawMeshes(TMD3Model& Model);
void DrawMeshFrames(TMD3Model& Model, std::int32_t FromFrame, std::int32_t ToFrame, double Weight);

// The matrix that places the child at tag Tag (column-major, as
// glMultMatrixf reads it): the tags of CurrentFrame and NextFrame blended
// by BlendWeight, each axis then brought to unit length. A frame outside
// the tags' frames takes frame 0. Tag must be below Links.size(), and the
// model must have tags.
std::array<GLfloat, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag);
// The same at the frames and blend of State in place of the model's own.
std::array<GLfloat, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag, const TAnimState& State);
