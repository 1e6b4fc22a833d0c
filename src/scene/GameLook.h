// The two looks of the player. The seed look is the program's own drawing
// (DrawPlayer: the skin images, unlit, both sides). The game look draws
// the player as the games of this format do, by the rules of their shader
// language that this program takes (see Shader.h and ShaderEval.h):
//
// - What a mesh wears: its skin line's path with the extension of its last
//   part removed names a shader of the stack's scripts/*.shader; else the
//   path names an image, found as skin images are (from the data root, then
//   by its name in the player's folder), drawn with the implicit shader
//   (one stage: the image, rgbGen lightingDiffuse; no blend, no alpha test,
//   default culling), so that a paint mask in its alpha shows nothing. The
//   path "null" and a shader with surfaceparm nodraw hide the mesh; a mesh
//   without a skin line, or whose path names neither, is white and lit.
//   Leading '/'s are dropped. A weapon in the hand has no skin: each mesh's
//   first shader record is its path, its image found as the weapon's images
//   are (from the data root, then by name in the weapon's folder).
// - Each drawing (the reflected one, then the direct one) draws the meshes
//   of the whole player (and of the weapon it holds) ordered by their shaders' sort, the tree walk's
//   order kept among equal sorts; each mesh once per stage with the stage's
//   texture, wrap, blend, alpha test, depth function and mask, and colours,
//   alphas and texture coordinates computed per vertex on the CPU.
// - A stage's image is found as the skin images are; one that is missing
//   or unreadable is white in the first stage and leaves a later stage out.
// - Culling: MD3 triangles wind clockwise seen from outside; the default
//   culls those that run counter-clockwise on the screen, cull back the
//   others, and the reflected drawing reverses the sense.
// - Lighting: n is the current key frame's normal turned into the room by
//   the rotations that place its part, l = unit(unit(eye - c) + (0, 0.5, 0))
//   with c the translation of the player's placement, the eye the camera's
//   position in the room. The reflected drawing works in the room before
//   the mirror's flip (its placement with the flip undone) and takes the
//   eye's mirror image, so it shows what a viewer behind the glass sees.
//
// After the player is drawn, every piece of GL state its drawing changed
// is as it was before. The room and the mirror are the same in both looks.
//
// What the look reads (the scripts, what each mesh wears, the stages'
// textures) is read before a frame by GameLookPrepare; the drawing,
// GameLookDraw, reads nothing.
#pragma once

#include "GameLookDraw.h"
#include "GameLookPrepare.h"
