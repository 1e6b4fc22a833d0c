// Helpers drawn on the player for the people who make players (key x):
// each tag's three axes (x red, y green, z blue, TagAxisLength model units
// long), each part's box of its current frame as its file gives it, and a
// short line along each vertex's normal. Also what the viewer and the
// overlay take from the same walk of the player: its box in a pose, for
// framing on it, and the names of its tags.
#pragma once

#include "Player.h"
#include "Scene.h"

#include <string>
#include <vector>

inline constexpr float TagAxisLength = 8;
inline constexpr float NormalLength = 2;

// "off", "tags", "tags and boxes", "normals".
const char* HelpersName(THelpers Helpers);

// The helpers that Scene.Viewer.Helpers asks for (nothing at all when
// off), under the current modelview, which places the player's legs:
// RenderScene calls it right after the direct player, so that the helpers
// show in the direct drawing only. Tags and boxes are drawn over the model
// (no depth test), normals against it. Every GL state it sets is put back.
void DrawHelpers(const TScene& Scene);

// The names of a model's tags, as its first frame gives them.
std::vector<std::string> TagNames(const TMD3Model& Model);

struct TBox {
  double Min[3] = {0, 0, 0};
  double Max[3] = {0, 0, 0};
  bool Empty = true;
};
// The box around the player's drawn vertices with each part at the
// current key frame of its state (unblended), the torso and head placed by
// the tags as the drawing places them, then everything by Placement
// (column-major). Meshes that are never drawn do not count; no vertex
// gives an empty box.
TBox PlayerBox(const Q3Player& Player, const TAnimState& Legs, const TAnimState& Torso, const TAnimState& Head,
               const double Placement[16]);
