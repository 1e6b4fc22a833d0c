// The game look's drawing (its rules are GameLook.h's), and the player in
// the scene's look. It draws what the prepare step (GameLookPrepare) found
// and reads no file.
#pragma once

#include "Scene.h"

// The player at the current matrix in the scene's look, in the pose the
// update step made (StepScenePlayer): in the seed look DrawModelTree, in
// the game look DrawGameLookPlayer. Reflected: the drawing inside the
// mirror.
void DrawScenePlayer(const TScene& Scene, bool Reflected);

// The player in the game look, as GameLookPrepare found what each mesh
// wears (a mesh not prepared is not drawn), with the view transform the
// update step noted.
void DrawGameLookPlayer(const TScene& Scene, bool Reflected);
