// The update step of a frame, between the prepare step and the drawing:
// what moves with the clock and what the camera's keys asked for. The
// drawing (MirrorScene) then takes the scene as it is.
#pragma once

#include "Scene.h"

// With the context current, before the frame is drawn: the parts stepped
// for the frame (StepScenePlayer: by the animation clock, or as held),
// then the framing on the player (z, --frame-player) in that pose, placed
// where the direct drawing places it, then h's turn to the camera, and in
// the game look the view transform noted (the modelview of the camera,
// whose inverse puts the eye in the room). Leaves the modelview matrix
// undefined: the drawing sets it anew.
void UpdateScene(TScene& Scene);
