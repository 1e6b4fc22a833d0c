// The frame as the program composes it with the stencil mirror: the mirror
// quad as a mask, the reflected player and room inside it, cut at the
// mirror's plane, the translucent glass, then the room and the player
// themselves; and the room's and the mirror's geometry.
#pragma once

#include "FramePasses.h"
#include "OpenGL12.h"
#include "Scene.h"

// The plane z = 0 as a x + b y + c z + d >= 0, keeping z <= 0.
extern const GLdouble MirrorClipPlane[4];

// Draws one frame into the back buffer, of the scene as the prepare step
// (PrepareScene) and the update step (UpdateScene) left it: it reads no
// file, writes no report line and shows no message. A watch (the frame
// explained) is told of each pass (FramePasses.h) and may end the frame
// after one of them; without one the frame is drawn whole, as ever.
void RenderScene(const TScene& Scene, TPassWatch* Watch = nullptr);
// The direct player's place in the room, multiplied onto the current
// matrix: its translation and scale, then its fixed turns.
void PlaceDirectPlayer(const TScene& Scene);
// The mirror quad in the plane z = 0.
void DrawMirror();
// Floor, ceiling and walls around the mirror.
void DrawRoom(const TScene& Scene);
