// The project's own sample data: room textures and a sample player, made
// the same way (byte for byte) on every run.
#pragma once

#include "SampleWriters.h"

#include <string>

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

}  // namespace sample
