// The player model, all of it through this one header: its files and
// their names (PlayerFiles, of the files layer); MD3 files (MD3File), skin
// files (SkinFile), animation.cfg (AnimationConfig) and the image lookup
// (ImageFiles), which the formats layer reads; the textures made of the
// meshes' pictures (glBMP); the three-part player (Player) and its
// assembly, declared here; its animation (Animation) and its drawing
// (PlayerDraw).
#pragma once

#include "Animation.h"
#include "AnimationConfig.h"
#include "ImageFiles.h"
#include "MD3File.h"
#include "Player.h"
#include "PlayerDraw.h"
#include "PlayerFiles.h"
#include "SkinFile.h"
#include "glBMP.h"

#include <cstddef>
#include <optional>
#include <string>

// Loads the player of Folder (see TFileScope): lower.md3, upper.md3 and
// head.md3, the skin Skin (WearSkin) and animation.cfg, then joins the
// parts at their tags and selects the rows 11 and 14.
// A failure stops the loading; the parts loaded before it stay, the rest of
// the assembly (table, animations, links) runs all the same, and then the
// loader's ELoadError, naming the file (and line) with the run time's
// message, passes on.
// Level 1 or 2 loads lower_N.md3, upper_N.md3 and head_N.md3 where the
// folder has them, the plain model of each part that lacks its level.
void LoadPlayer(const TLoadContext& Loading, Q3Player& Player, const std::string& Folder, const std::string& Skin,
                int Level = 0);
// The first tag of frame 0 named TagName, by its index; none in a model
// whose tags were never read.
std::optional<std::size_t> TagIndex(const TMD3Model& Model, const std::string& TagName);
// Links the child to the first tag of frame 0 named TagName.
void LinkModel(TMD3Model& Model, const std::string& TagName, TMD3Model& Child);
// The skin file SkinName of Folder on one model (LoadSkin), each mesh's
// picture made its texture as soon as it is read (MakeTexture; the GL
// context must be current).
void WearSkinFile(const TLoadContext& Loading, TMD3Model& Model, const std::string& Folder, const std::string& SkinName,
                  TLoadAhead* Ahead = nullptr);
// The skin Skin of Folder on the three parts (WearSkinFile): lower_, upper_
// and head_Skin.skin, in that order. A failure stops it (LoadSkin's
// ELoadError passes on), the parts before it keeping the new skin. The images of all
// three are decoded ahead on worker threads (see TLoadAhead): with Ahead,
// those handed to it by LookAheadSkins, else its own.
void WearSkin(const TLoadContext& Loading, Q3Player& Player, const std::string& Folder, const std::string& Skin,
              TLoadAhead* Ahead = nullptr);
// Hands the images of the three skin files of Skin to Ahead (LookAheadSkin).
void LookAheadSkins(const TLoadContext& Loading, const std::string& Folder, const std::string& Skin, TLoadAhead& Ahead);
