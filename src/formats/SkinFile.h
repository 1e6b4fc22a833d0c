// Skin files: lines "meshname,models/players/<name>/<image>" that give the
// model's meshes their pictures.
#pragma once

#include "ImageFiles.h"
#include "MD3File.h"

#include <functional>
#include <string>

// What a skin line asks for: the mesh it names and the texture path with
// its image's name. KeepsPath: the path is kept for the meshes named even
// when the line is rejected (it may name a shader or say "null").
struct TSkinLine {
  std::string MeshName, TexturePath, ImageName;
  bool KeepsPath = false;
};

// The reader of one line, as LoadSkin and the pack check read each: read
// when it names an image to look up, rejected with why nothing is looked up
// (a tag, no '/', no image extension); broken only when memory runs out.
TReadResult ParseSkinLine(const std::string& Line, TSkinLine& Parsed);

// Called with a mesh as soon as it has the picture of a line, before the
// next mesh or line is read: where the scene makes its texture.
using TPictureRead = std::function<void(TMesh& Mesh)>;

// The skin file SkinName of Folder (see TFileScope) onto the model: each
// mesh named (any case) gets the picture named (Picture), looked up from
// the data root first, then by its file name in Folder (FindNamedImage),
// and handed to Read. A missing file changes nothing. A failure stops the
// reading, the meshes before it keeping their pictures, and raises
// ELoadError naming the skin's line or the image that failed. With Ahead,
// the pictures decoded ahead (see LookAheadSkin) are taken.
void LoadSkin(const TLoadContext& Loading, TMD3Model& Model, const std::string& Folder, const std::string& SkinName,
              TLoadAhead* Ahead = nullptr, const TPictureRead& Read = {});

// Hands the images that LoadSkin of the same skin file will read to Ahead,
// to be decoded while the loading goes on. Says nothing and fails nothing
// (and tells the context's recording nothing): LoadSkin meets and reports
// whatever is wrong.
void LookAheadSkin(const TLoadContext& Loading, const std::string& Folder, const std::string& SkinName,
                   TLoadAhead& Ahead);
