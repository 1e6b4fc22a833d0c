// The files of a player, kept as games of this format keep them: a folder
// (models/players/NAME/ of a stack, md3/ of the data folder, or one on
// disk) holding a model for each of the three parts, PART.md3 (and
// PART_N.md3 for a level of detail N), their skins PART_SKIN.skin,
// animation.cfg and the images the skins name. Names are matched ignoring
// ASCII case, as every path of the stack is. The weapons' counterpart is
// WeaponFiles.
#pragma once

#include "DataFiles.h"
#include "LoadContext.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The parts, in the order they are read and joined: the legs, the torso,
// the head.
inline constexpr std::array<const char*, 3> PlayerParts = {"lower", "upper", "head"};

// ---------------------------------------------------------------- models

// The model file of a part: "lower.md3", or "lower_2.md3" at level 2.
std::string PlayerModelName(std::string_view Part, int Level = 0);
// The model a loading reads for a part at a level of detail: PART_N.md3
// where the folder has it, else PART.md3 (which the load report says, when
// Report is set).
std::string PartModelFile(const TFileScope& Scope, std::string_view Part, int Level, bool Report);

// ---------------------------------------------------------------- skins

// A skin NAME is the three files lower_NAME.skin, upper_NAME.skin and
// head_NAME.skin of the player's folder, one for each part, read in that
// order. "lower_NAME.skin" for the part "lower".
std::string SkinFileName(std::string_view Part, std::string_view Skin);
// The skins among a folder's entries (as List gives them: each name once
// ignoring case) whose three files Exists finds, alphabetically: ASCII case
// ignored, ties in byte order.
std::vector<std::string> CompleteSkins(const std::vector<std::string>& Entries,
                                       const std::function<bool(const std::string& FileName)>& Exists);
// The complete skins of a player folder (see TFileScope), through the
// stack, so that the skins of the packs count too.
std::vector<std::string> SkinsIn(const TLoadContext& Loading, const std::string& Folder);
// The skin a player lacking Skin wears instead: its first skin of SkinsIn;
// empty when it has Skin (in any case), or no skin at all.
std::string SkinInstead(const TLoadContext& Loading, const std::string& Folder, const std::string& Skin);

// ---------------------------------------------------------------- the players of a stack

// A player folder models/players/NAME/ that has a lower model.
struct TPlayerInfo {
  std::string Name;                       // as spelled by the top source holding it
  std::vector<std::string> Skins;         // with all three skin files (CompleteSkins)
  std::vector<std::string> ModelSources;  // where the three parts' models come from, each source once
  std::vector<int> Levels;                // levels of detail N >= 1 with lower_N.md3
};

// Every models/players/NAME/ with a lower.md3, sorted by lower-cased name.
std::vector<TPlayerInfo> ListPlayers(const TDataFiles& Files);
// The lines of --list-players: one per player of the stack,
// "NAME  skins: a, b  models: SOURCE  levels: 0, 1, 2".
std::vector<std::string> PlayerListLines(const TDataFiles& Files);

// ---------------------------------------------------------------- the player chosen

// Builds the context's stack from the command line: the data folder, then
// every pack (a damaged one is named on stderr and skipped), then the
// player: PlayerFolder (absolute, from --player DIR) lying at
// R/models/players/NAME/ adds R as a folder; any other player folder is
// mounted as models/players/ its name /; a PlayerName names
// models/players/NAME/ of the stack, which must hold that folder. On
// success PlayerFolder is the data path of the player ("models/players/
// NAME/"), or stays empty when neither was given; gives the one line that
// says what is wrong otherwise. The context keeps what the stack was built
// from (TLoadContext::Packs, PlayerOnDisk).
std::string BuildStack(TLoadContext& Loading, const std::vector<std::string>& Packs, std::string& PlayerFolder,
                       const std::string& PlayerName);
// The first player of packs read alone, without the data folder under
// them (as ListPlayers orders the players: what --list-players lists
// first of them); empty when they hold none. Messages gets the stack's
// lines about them (a damaged archive), Opened whether every pack could be
// read as one (a damaged archive alone, or a path that is no pack, cannot).
std::string FirstPlayerOf(const std::vector<std::string>& Packs, std::vector<std::string>* Messages = nullptr,
                          bool* Opened = nullptr);
// What is wrong with a chosen player or skin, checked once the stack is
// built: a player folder (Shown as the user gave it) that holds none of the
// three parts' models, or a chosen skin that the player lacks, as one line
// naming the option; empty when all is well.
std::string PlayerChoiceError(const TLoadContext& Loading, const std::string& Folder, const std::string& Shown,
                              bool PlayerGiven, const std::string& Skin, bool SkinGiven);
