// What the game look of the player keeps between frames: the shader
// library of the stack, the textures of the stages' images (each image once
// for each way it is sampled), what each mesh wears, the view transform of
// the frame, and the buffers its drawing fills, kept so that a frame
// allocates nothing once they have grown to the largest mesh. Part of the
// scene record; the look is GameLook.h.
#pragma once

#include "Shader.h"
#include "ViewerOptions.h"
#include "glBMP.h"

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A stage as it is drawn: which of the shader's it is and the texture of each of its images
// (one for map and clampMap, up to MaxAnimImages for animMap; null where
// the image is missing or unreadable). A stage without images ($whiteimage)
// has none.
struct TLookStage {
  std::size_t Index = 0;  // in the shader's stages
  std::vector<const TGLBMP*> Images;
};

// What a mesh wears, and what that was found for: its skin path (a weapon
// mesh's first shader record) and the picture the seed look gave it (a
// skin or weapon change replaces both).
struct TMeshLook {
  bool Resolved = false;
  std::string SkinPath;
  const TPicture* SkinPicture = nullptr;
  bool Hidden = false;
  // The library's shader, or Implicit (an image with the implicit shader,
  // or white).
  const TShader* Shader = nullptr;
  TShader Implicit;
  std::vector<TLookStage> Stages;
};

struct TGameLookState {
  TGameLookState() = default;
  TGameLookState(const TGameLookState&) = delete;
  TGameLookState& operator=(const TGameLookState&) = delete;

  // The scripts of the stack, read before the first frame drawn in the
  // game look (and again before the first after a reload: ForgetGameLook).
  bool Loaded = false;
  TShaderLibrary Library;
  // The scripts being read ahead on worker threads for the next preparing,
  // started where the player's loading starts in the game look
  // (ReadScriptsAhead); taken, or dropped, by the next preparing.
  std::unique_ptr<TShaderScriptsAhead> ScriptsAhead;
  // Stage images by their path as written and how they are sampled
  // ("path|clamp|nomipmaps"); null: not found.
  std::map<std::string, std::unique_ptr<TGLBMP>> Textures;
  // The shaders whose load-report lines were written, by ShaderKey.
  std::set<std::string> Reported;
  // Of the legs, torso and head, and of the weapon's model, barrel and
  // flash, one per mesh.
  std::array<std::vector<TMeshLook>, 6> Meshes;
  // The frame's view transform (column-major), noted after the camera.
  std::array<double, 16> View{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The buffers of one mesh's drawing: blended positions (3 a vertex),
  // colours (4), texture coordinates (2); the vertices and normals in room
  // coordinates and the part's normals (3 each). Scratch of the drawing,
  // which takes the scene as const: mutable, as what they hold means
  // nothing once a mesh is drawn.
  mutable std::vector<float> Positions, Colours, TexCoords;
  mutable std::vector<double> RoomPositions, RoomNormals, PartNormals;
};
