// Reading the player's files again without a restart: F5, and --watch,
// which does it by itself when one of them changes. A fresh player record
// is loaded off to the side, and only once everything in it has loaded is
// it swapped in; a file that fails leaves the scene's player as it was,
// the failure shown as start-up shows one. The pose (rows, key frames and
// the clock), the camera and the options stay.
#pragma once

#include "LoadContext.h"
#include "Scene.h"
#include "Viewer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a reload reads afresh, beside the scene's own. A part of the
// player that is read from files later (the weapon) adds its field here,
// its loading to LoadFresh and its exchange to SwapInFresh; ReloadPlayer
// stays as it is. The game look's scripts and stage images are read at
// its first frame: SwapInFresh lets them go, so the next frame reads them
// again (in the game look, the scripts read ahead while the player loaded).
struct TFreshPlayer {
  TFreshPlayer() = default;
  TFreshPlayer(const TFreshPlayer&) = delete;
  TFreshPlayer& operator=(const TFreshPlayer&) = delete;

  Q3Player Player;
  // The files on disk it was read from (loose files, and the archives
  // that held the rest), as the data-file stack found them.
  std::vector<std::string> Files;
  // In the game look, the stack's scripts read ahead while the player
  // loads, for the game look's next preparing (given to the scene with the
  // player).
  std::unique_ptr<TShaderScriptsAhead> Scripts;
};

// Loads everything the scene's player is made of into Fresh (the player
// folder, skin and level of detail of the scene, the skin worn now, the
// weapon held now with its flash), with the GL context current, recording
// the files it finds. Raises ELoadError naming the file that failed.
void LoadFresh(TFreshPlayer& Fresh, const TScene& Scene, TLoadContext& Loading);
// The same for another player: the player folder Folder in Skin.
void LoadFresh(TFreshPlayer& Fresh, const TScene& Scene, TLoadContext& Loading, const std::string& Folder,
               const std::string& Skin);
// Puts what Fresh holds into the scene, keeping the scene's pose: the rows
// it plays (from the fresh table), each part's key frames and clock. Fresh
// is left with the scene's old parts. What the game look read is let go
// (ForgetGameLook), with the context current.
void SwapInFresh(TScene& Scene, TFreshPlayer& Fresh);
// Exchanges two players' parts, tables and rows; the links of each keep
// pointing into its own record. A part added to Q3Player is exchanged and
// relinked here too.
void SwapPlayers(Q3Player& A, Q3Player& B);

// F5: the player's files read again, with the window's context (nothing
// without one). One line on stdout; a failure leaves the player as it was,
// is kept in the viewer's state (ReloadFailed, until a reload works) and is
// given, for the form to tell without stopping the artist.
TLoadFailures ReloadPlayer(TScene& Scene, TLoadContext& Loading, const TWindowContext& Context);
// Another player opened in place of the scene's (a file dropped on the
// window): the player folder Folder (as TViewerOptions::PlayerFolder names
// it; empty: the data folder's md3/) in Skin, read through Loading (a
// context of its own, whose stack holds it) into a fresh record, as F5
// reads the scene's own, with the weapon held now where that stack has it.
// Only once all of it has loaded is it swapped in, keeping the rows played,
// each from its start (under --time, at the pose of that time), and the
// clock; the scene's options then name Folder and Skin, what the game look
// read is let go, --watch watches the files it was read from, and a
// reload's failure told before is gone (ReloadFailed, ReloadFrame). True
// then; false, with the failure given, when a file failed, and the scene
// stays as it was. Nothing without the window's context (false, no
// failure).
bool OpenFresh(TScene& Scene, TLoadContext& Loading, const std::string& Folder, const std::string& Skin,
               const TWindowContext& Context, std::optional<ELoadError>& Failure);

// The frame loop's look at the files under --watch (nothing without it):
// at most twice a second it compares their modification times and sizes,
// and reloads once a changed one has stood still (TFileWatch), giving what
// the reload gives.
TLoadFailures ReloadIfChanged(TScene& Scene, TLoadContext& Loading, const TWindowContext& Context, std::uint32_t NowMs);

// Start-up's loading (InitScene, with the context current): Load runs,
// and under --watch the files it finds are watched beside those watched
// before. What Load raises passes on.
void LoadWatched(TScene& Scene, TLoadContext& Loading, const std::function<void()>& Load);
