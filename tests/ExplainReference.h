// The reference of the frame explained, written in the tests from the
// technique's own numbers: a fixture player of three boxes in flat colours
// (the legs, the torso on their tag_torso, the head on the torso's
// tag_head; one frame each, no animation.cfg: it stands still), and the
// frame up to and including any of its passes, sent with the test's own
// GL calls.
#pragma once

#include "GameLookReference.h"
#include "Scene.h"
#include "TestSupport.h"

#include <functional>
#include <map>
#include <string>

namespace explainref {

// The player's pictures by name, and all of its files for md3/: the three
// models, their default skins and the pictures.
std::map<std::string, TBytes> Images();
std::map<std::string, TBytes> PlayerFiles();

// The player at the current matrix (its placement), in the seed look:
// each box in its picture, the alpha test on, one triangle after the
// other, t turned over; the torso and the head on their tags.
void SeedPlayer(lookref::TRefTextures& Textures);
// In the game look: each box wears its picture with the implicit shader
// (lit, culled as the games cull), by the game look's reference rendering.
void GamePlayer(const TScene& S, lookref::TRefTextures& Textures, bool Reflected);

// The frame as the technique composes it, up to and including pass Last
// (0: the cleared buffers alone), from the start view turned as the scene
// is: the mirror quad as a mask of 1s into the stencil buffer alone; the
// player and the room scaled by -1 along z, kept to the mask and behind
// the plane z = 0; the mirror's texture, 45 % over them; the room and the
// player, which Player(Reflected) draws. The option switches leave out
// what they switch off. Every state it sets is put back after it.
void ReferenceUpTo(int Last, const TScene& S, const std::function<void(bool Reflected)>& Player);

}  // namespace explainref
