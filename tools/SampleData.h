// The project's own sample data: room textures, a sample player and a
// sample weapon, made the same way (byte for byte) on every run.
#pragma once

#include "SampleWriters.h"

#include <string>
#include <utility>
#include <vector>

namespace sample {

TPicture MirrorGlass();  // light silver-blue glass with faint streaks
TPicture FloorTiles();   // tiles
TPicture WallPanels();   // a wall whose up and down are plain to see

// Writes the room textures ("texture02.jpg", "floor.jpg", "wall.jpg") into
// the folder.
void WriteRoomTextures(const std::string& Folder);

// Writes the sample player into the folder's "md3/": the three models,
// their skins and skin images, and "animation.cfg".
void WriteSamplePlayer(const std::string& Folder);
// Its three models as that writes them.
struct TSamplePlayer {
  TMD3Layout Lower, Upper, Head;
};
TSamplePlayer SamplePlayer();

// The sample weapon, kept as games of this format keep their weapons, in
// models/weapons2/machinegun/: the gun (machinegun.md3, its meshes naming
// their images in their first shader record), its barrel at the gun's
// tag_barrel, its muzzle flash at tag_flash, the first-person view's hand
// model (a tag alone), their images, and scripts/machinegun.shader, which
// gives the flash a shader that adds it onto the scene.
inline constexpr char SampleWeaponName[] = "machinegun";
struct TSampleWeapon {
  TMD3Layout Gun, Barrel, Flash, Hand;
};
TSampleWeapon SampleWeapon();
// Its files by their path from the data root, with their bytes.
std::vector<std::pair<std::string, TBytes>> SampleWeaponFiles();
// Writes them under the folder Root (a data root of their own).
void WriteSampleWeapon(const std::string& Root);

}  // namespace sample
