// Drawing the player in immediate mode: each part blended on the CPU
// between its two key frames, the torso and the head placed by the tags of
// the part they hang on (both as PlayerPose gives them).
#pragma once

#include "OpenGL12.h"
#include "Player.h"
#include "PlayerPose.h"

#include <cstdint>

// Gives the weapon's models the torso's frames (FollowFrames).
void FollowTorso(Q3Player& Player);
// Steps the three parts by the clock (AdvanceFrame), then FollowTorso.
void StepPlayer(Q3Player& Player, float Time);
// StepPlayer, then the legs and what hangs on them.
void DrawPlayer(Q3Player& Player, float Time);
// A model and, at each linked tag, its child (WalkTags).
void DrawModelTree(const TMD3Model& Model);
// A model's meshes at its current blend, on texture unit 0.
void DrawMeshes(const TMD3Model& Model);
void DrawMeshFrames(const TMD3Model& Model, std::int32_t FromFrame, std::int32_t ToFrame, double Weight);
