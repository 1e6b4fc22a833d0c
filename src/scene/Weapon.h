// The weapon in the player's hand: models/weapons2/NAME/ of the data-file
// stack (WeaponFiles.h) loaded onto the player's TWeapon and hung as the
// head hangs on the torso, with the same tag blending and the same drawing:
// NAME.md3 at the torso's tag_weapon, NAME_barrel.md3 at the model's
// tag_barrel (at rest), and NAME_flash.md3 at its tag_flash while the flash
// is on. NAME_hand.md3 is not used.
//
// Weapons have no skin files: each mesh wears what its own first shader
// record names, a path from the data root ('\' read as '/'). Its image is
// found as skin images are (the path from the root, then its file name in
// the weapon's folder; each as written, in other case, or with another
// extension, a name without one getting each of .tga, .jpg, .png and .bmp).
// Where none is found but the path names a shader of the scripts, the mesh
// wears the first image the shader's stages name, found the same way (the
// scripts are read only then). A mesh without a shader record, or whose
// path finds neither, is drawn untextured: it wears a white picture, so that
// it shows in the current colour rather than in whatever texture was bound
// before it. The load report says which for each mesh.
#pragma once

#include "Player.h"
#include "Scene.h"
#include "Viewer.h"

#include <string>
#include <vector>

// Loads the weapon Name (any case; empty: none) onto the player in place of
// the one it held, and hangs it (HangWeapon). The GL context must be
// current: the meshes' images are uploaded. A torso without tag_weapon
// leaves the weapon loaded but not drawn, and says so in one line on stdout
// and in the load report. A broken file stops the loading: the models read
// before it stay and are hung, and an ELoadError names the file.
void LoadWeapon(const TLoadContext& Loading, Q3Player& Player, const std::string& Name);
// Hangs the loaded models at their tags: the model at the torso's
// tag_weapon, the barrel at the model's tag_barrel, the flash at its
// tag_flash when FlashOn; a tag that is missing leaves its child unhung.
// Without a weapon, it takes the old one's links away.
void HangWeapon(Q3Player& Player);
// The weapon of the command line (with its flash), at start-up. A broken
// file raises LoadWeapon's ELoadError, for start-up to show.
void LoadChosenWeapon(TScene& Scene, const TLoadContext& Loading);

// The weapons of the stack by name, in the order of the list.
std::vector<std::string> WeaponNames(const TLoadContext& Loading);
// n / N: the next or previous weapon of the list, "no weapon" coming before
// the first; prints "weapon: NAME" or "weapon: none". Gives the load error
// of a broken file, for the form to show.
TLoadFailures NextWeapon(TScene& Scene, const TLoadContext& Loading, int Direction, const TWindowContext& Context);
// f: the flash on or off; prints "flash: on" or "flash: off".
void ToggleFlash(TScene& Scene);
