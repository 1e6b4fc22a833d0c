// Skin files: lines "meshname,models/players/<name>/<image>" that give the
// model's meshes their pictures.
#pragma once

#include "MD3File.h"

#include <string>

// The skin file SkinName of Folder (see TFileScope) onto the model: each
// mesh named (any case) gets the picture named, looked up from the data
// root first, then by its file name in Folder, and uploaded as a texture
// (the GL context must be current). A missing file changes nothing. Place,
// when given, follows the reading (the skin's line, the image being read),
// so that a caller can say where a failure came from.
void LoadSkin(TMD3Model& Model, const std::string& Folder, const std::string& SkinName, TLoadPlace* Place = nullptr);
