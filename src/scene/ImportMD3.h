// The player model: MD3 files and their loader with the table of packed
// normals, skin files, the three-part player with its animation table and
// time-based frame stepping, and the drawing through tag matrices.
#pragma once

#include "glBMP.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "MD3 files are little-endian and are read by block reads: a big-endian host is not supported");

// ---------------------------------------------------------------- file records

struct TMD3Header {
  char Ident[4];
  std::int32_t Version;
  char Name[64];
  std::int32_t Flags;
  std::int32_t NumFrames;
  std::int32_t NumTags;
  std::int32_t NumMeshes;
  std::int32_t NumSkins;
  std::int32_t OfsFrames;
  std::int32_t OfsTags;
  std::int32_t OfsMeshes;
  std::int32_t OfsEnd;
};

struct TMD3Frame {
  float Min[3];
  float Max[3];
  float Origin[3];
  float Radius;
  char Name[16];
};

struct TMD3Tag {
  char Name[64];
  float Origin[3];
  float Axis[3][3];
};

struct TMeshHeader {
  char Ident[4];
  char Name[64];
  std::int32_t Flags;
  std::int32_t NumFrames;
  std::int32_t NumShaders;
  std::int32_t NumVerts;
  std::int32_t NumTriangles;
  std::int32_t OfsTriangles;
  std::int32_t OfsShaders;
  std::int32_t OfsTexCoords;
  std::int32_t OfsVertices;
  std::int32_t OfsEnd;
};

struct TMD3Shader {
  char Name[64];
  std::int32_t Index;
};

struct TMD3Triangle {
  std::int32_t Vertex[3];
};

struct TMD3TexCoord {
  float S;
  float T;
};

struct TMD3Vertex {
  std::int16_t Vertex[3];  // 1/64 model units
  std::uint8_t Normal[2];  // row, column of NormalTable
};

static_assert(sizeof(TMD3Header) == 108);
static_assert(sizeof(TMD3Frame) == 56);
static_assert(sizeof(TMD3Tag) == 112);
static_assert(sizeof(TMeshHeader) == 108);
static_assert(sizeof(TMD3Shader) == 68);
static_assert(sizeof(TMD3Triangle) == 12);
static_assert(sizeof(TMD3TexCoord) == 8);
static_assert(sizeof(TMD3Vertex) == 8);

// ---------------------------------------------------------------- in memory

struct TAnimState {
  std::int32_t CurrentFrame = 0;
  std::int32_t StartFrame = 0;
  std::int32_t EndFrame = 0;
  std::int32_t NextFrame = 0;
  std::int32_t FPS = 0;
  float Interpolation = 0;
  float LastTime = 0;
};

struct TMesh {
  TMeshHeader Header{};
  std::vector<TMD3Shader> Shaders;
  std::vector<TMD3Triangle> Triangles;
  std::vector<TMD3TexCoord> TexCoords;
  std::vector<TMD3Vertex> Vertices;
  std::unique_ptr<TGLBMP> Texture;
  bool HasTexture = false;
  // Set once the mesh was read completely and every triangle index lies
  // below NumVerts; drawing skips a mesh without it.
  bool Valid = false;
};

struct TMD3Model {
  TAnimState Anim;
  std::string FileName;
  TMD3Header Header{};
  std::vector<TMD3Frame> Frames;
  std::vector<TMD3Tag> Tags;
  std::vector<TMesh> Meshes;
  std::vector<TMD3Model*> Links;  // not owned
};

struct TAnimation {
  std::int32_t FirstFrame = 0;
  std::int32_t NumFrames = 0;
  std::int32_t LoopingFrames = 0;
  std::int32_t FPS = 0;
};

inline constexpr std::size_t AnimationRows = 26;

struct Q3Player {
  Q3Player() = default;
  // The links point inside the record: it stays where it is.
  Q3Player(const Q3Player&) = delete;
  Q3Player& operator=(const Q3Player&) = delete;
  Q3Player(Q3Player&&) = delete;
  Q3Player& operator=(Q3Player&&) = delete;

  TMD3Model Lower;
  TMD3Model Upper;
  TMD3Model Head;
  std::array<TAnimation, AnimationRows> Animations{};
  std::int32_t LegsAnimation = 0;
  std::int32_t TorsoAnimation = 0;
};

// Packed normals: entry [row][column] is the unit vector of the two angles.
extern float NormalTable[256][256][3];

void BuildNormalTable();

// The characters before the first NUL; all of them when there is none.
std::string CharsToString(const char* Field, std::size_t Size);
template <std::size_t N>
std::string CharsToString(const char (&Field)[N]) {
  return CharsToString(Field, N);
}

void LoadModel(TMD3Model& Model, const std::string& FileName);
// Place, when given, follows the reading (the skin's line, the image being
// read, animation.cfg's line), so that a caller can say where a failure
// came from.
void LoadSkin(TMD3Model& Model, const std::string& Folder, const std::string& SkinName, TLoadPlace* Place = nullptr);
// A failure stops the loading; the parts loaded before it stay, the rest of
// the assembly (table, animations, links) runs all the same, and then an
// ELoadError names the file (and line) with the run time's message.
// Level 1 or 2 loads lower_N.md3, upper_N.md3 and head_N.md3 where the
// folder has them, the plain model of each part that lacks its level.
void LoadPlayer(Q3Player& Player, const std::string& Folder, const std::string& Skin, int Level = 0);
void LinkModel(TMD3Model& Model, const std::string& TagName, TMD3Model& Child);
void LoadAnimations(Q3Player& Player, const std::string& FileName, TLoadPlace* Place = nullptr);
// What follows the reading of animation.cfg: the legs' rows moved to the
// legs' frames, and each count made the last frame's offset.
void FinishAnimationTable(Q3Player& Player);
void SetAnimation(Q3Player& Player, std::uint32_t Row);
void AdvanceFrame(TAnimState& State, float Time);

void DrawPlayer(Q3Player& Player, float Time);
void DrawModelTree(TMD3Model& Model);
void DrawMeshes(TMD3Model& Model);
void DrawMeshFrames(TMD3Model& Model, std::int32_t FromFrame, std::int32_t ToFrame, double Weight);

// The fraction of the key-frame interval that has passed, in [0, 1].
double BlendWeight(const TAnimState& State);

// The matrix that places the child at tag Tag (column-major, as
// glMultMatrixf reads it): the tags of CurrentFrame and NextFrame blended
// by BlendWeight, each axis then brought to unit length. A frame outside
// the tags' frames takes frame 0. Tag must be below Links.size(), and the
// model must have tags.
std::array<GLfloat, 16> TagMatrix(const TMD3Model& Model, std::size_t Tag);
