// The game look's prepare step: what a frame in the game look draws, read
// before the frame begins (the rules of what a mesh wears are GameLook.h's).
#pragma once

#include "LoadContext.h"
#include "LoadReport.h"
#include "Scene.h"

// "seed" or "game".
const char* LookName(TLook Look);

// g: the other look; prints "look: game" or "look: seed" on stdout.
void NextLook(TScene& Scene);

// Before a frame, in the game look: reads the stack's scripts when they are
// not read yet, and finds what each mesh of the player and its weapon wears
// where that is not found yet or its skin changed (its shader, the stages'
// images, uploaded as textures). Writes the load report's lines for what it
// uses, once each. A stage image that fails is handed to Show at once, and
// the stage goes on without it. Under --watch the files that hold the
// scripts and images it reads are watched beside the player's. With the
// context current; in the seed look it does nothing, and so it does when
// nothing changed since it last ran.
void PrepareGameLook(TScene& Scene, TLoadContext& Loading, const TShowFailure& Show);

// The stack's scripts read and parsed on worker threads from now on, for a
// preparing of the game look after a loading that goes on meanwhile (the
// player's): the library is then built of them, as LoadScripts would read
// it, with the same report. On the stack's thread; nothing when there are
// no scripts.
std::unique_ptr<TShaderScriptsAhead> ReadScriptsAhead(const TLoadContext& Loading);
// The look the first frame draws: the options' look, switched by each g of
// --keys.
TLook FirstFrameLook(const TViewerOptions& Options);

// Lets go of what the game look read (the scripts, those read ahead, the
// stage images' textures, what each mesh wears), so that its next preparing reads it all again: a
// reload's. With the context current, where the textures are deleted.
void ForgetGameLook(TGameLookState& Look);
