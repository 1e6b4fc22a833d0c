// A file dropped on the window, opened as the command line opens a bare
// path (OpenBarePath): a .pk3 or a folder of packs goes on top of the
// packs, and its first player is shown (a pack without players leaves the
// player shown, read again over it); an .md3 shows the player of the
// folder that holds it, and a folder of a player's models that player.
// The stack is built anew in a load context of its own, the player read
// into a fresh record as F5 reads it; only when all of it has loaded do
// the two take the place of the form's, so a failure leaves everything
// as it was. The camera, the options and the look stay.
#pragma once

#include "LoadContext.h"
#include "LoadReport.h"
#include "Scene.h"
#include "Viewer.h"

#include <memory>
#include <string>

// Opens File for the scene: Loading is the form's context, replaced by the
// new one once the player has loaded. Says on stdout what became of it
// ("opened: FILE" and the player's line, or why nothing was opened); gives
// the failure of a file that failed, for the form to show as a failed
// reload is shown.
TLoadFailures OpenDroppedFile(const std::string& File, TScene& Scene, std::unique_ptr<TLoadContext>& Loading,
                              const TWindowContext& Context);
