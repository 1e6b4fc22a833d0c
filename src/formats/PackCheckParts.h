// Inside the pack check (PackCheck.h): the log its rules write their
// problems to, the models' rules (PackCheckModels.cpp), what the meshes
// wear in either look (PackCheckLooks.cpp), and the player's and the
// weapon's files (PackCheckPlayer.cpp).
#pragma once

#include "ImageFiles.h"
#include "MD3File.h"
#include "PackCheck.h"
#include "Shader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The longest name or path the format's fields and the games' paths hold:
// 64 bytes with the NUL that ends it.
inline constexpr std::size_t MaxNameBytes = 63;

// Where a problem lies: a file as the load report names it, and its line.
struct TCheckAt {
  std::string File;
  std::int32_t Line = 0;
};

// The problems found, each once, with the player or weapon being checked.
class TCheckLog {
public:
  explicit TCheckLog(std::vector<TCheckProblem>& Problems) : Problems_(Problems) {}
  // Whose problems follow: "player" or "weapon" and its name; empty for
  // the packs' own.
  void Subject(std::string Kind, std::string Name) {
    Kind_ = std::move(Kind);
    Name_ = std::move(Name);
  }
  // A problem of the rule Code (its severity is the rule's).
  void Add(std::string_view Code, const TCheckAt& At, std::string Message);
  // A name or path longer than the format takes: long-name, What saying
  // which ("mesh name", "image path").
  void CheckLength(std::string_view What, std::string_view Name, const TCheckAt& At);

private:
  std::vector<TCheckProblem>& Problems_;
  std::set<std::string> Seen_;
  std::string Kind_, Name_;
};

// A file's bytes, or nothing when the stack cannot read it (a loose file
// that cannot be read, an entry its archive refuses): then the rule Code
// says why, at the file.
std::optional<std::vector<std::uint8_t>> ReadChecked(TCheckLog& Log, const TFileScope& Scope, const TDataFile& File,
                                                     std::string_view Code, std::string_view Why);

// ---------------------------------------------------------------- models

// The model Name of Scope read with the model reader and checked by every
// model rule: beyond the format's limits, names too long, meshes skipped,
// meshes too large for the original games. Null when it is missing (said
// as missing-model with MissingWhy, unless that is empty) or unreadable
// (unreadable-model, with What it is for).
std::unique_ptr<TMD3Model> ReadCheckedModel(TCheckLog& Log, const TFileScope& Scope, const std::string& Name,
                                            std::string_view MissingWhy, std::string_view What);
// A tag the assembly needs, in frame 0 of Model: missing-tag, with why.
void CheckTag(TCheckLog& Log, const TMD3Model& Model, const std::string& Tag, std::string_view Why);
// A level of detail against level 0: its meshes (their names, in any case
// and order) and level 0's tags.
void CheckLevel(TCheckLog& Log, const TMD3Model& Level0, const TMD3Model& Level);
// The names of the meshes, and of frame 0's tags, in the file's order.
std::vector<std::string> ModelMeshNames(const TMD3Model& Model);
std::vector<std::string> FrameTagNames(const TMD3Model& Model);
// The model's file name as the load report names it, for a problem of it.
inline TCheckAt AtModel(const TMD3Model& Model) { return {Model.FileName, 0}; }

// ---------------------------------------------------------------- looks

// What the meshes wear, in either look: a path (a skin line's, a weapon
// mesh's first shader record) names a shader of the stack's scripts, whose
// stages' images are read, and an image, which the seed look reads (and the
// game look, where no shader has that name). Each image is read once, on
// worker threads; what is wrong with it is said when the subject's images
// are read (ReadImages).
class TLookCheck {
public:
  TLookCheck(TCheckLog& Log, const TShaderLibrary& Library);
  ~TLookCheck();
  TLookCheck(const TLookCheck&) = delete;
  TLookCheck& operator=(const TLookCheck&) = delete;

  // The look of mesh Mesh named by Path in Scope's folder, At the line
  // that names it. SeedReads: the seed look reads the image (a skin line
  // it takes; a weapon's record always).
  void CheckWorn(const TFileScope& Scope, const std::string& Path, const TCheckAt& At, const std::string& Mesh,
                 bool SeedReads);
  // Reads the images found since the last call and says what is wrong with
  // them: unreadable, sides that are no powers of two.
  void ReadImages(const TDataFiles& Files);

private:
  struct TImage;
  void CheckShader(const TFileScope& Scope, const TShader& Shader);
  // An image found for a path written so (at the root, or by its last part
  // in the folder), queued for reading; with Detours, the lookup's detours
  // are said (where the games need the image: no shader has its name).
  void Found(const TFileScope& Scope, const TDataFile& File, std::string_view Written, bool FromRoot,
             const TCheckAt& At, bool Detours);
  // Found in another case, with another extension, by its name alone.
  void SayDetours(const TFileScope& Scope, const TDataFile& File, const std::string& Name, std::string_view Written,
                  bool FromRoot, const TCheckAt& At);

  TCheckLog& Log_;
  const TShaderLibrary& Library_;
  std::set<std::string> Shaders_;  // checked, per folder
  std::set<std::string> Ignored_;  // shaders whose ignored keywords were said
  std::set<std::string> Images_;   // queued or read
  std::vector<std::unique_ptr<TImage>> Pending_;
  std::unique_ptr<TLoadAhead> Ahead_;
};

// ---------------------------------------------------------------- players and weapons

// A player's files: its models at every level, its skins, animation.cfg,
// and what its meshes wear.
TCheckedPlayer CheckPlayer(TCheckLog& Log, TLookCheck& Looks, const TLoadContext& Loading, const std::string& Folder,
                           const std::string& Name);
// A weapon's models and what their meshes wear.
TCheckedWeapon CheckWeapon(TCheckLog& Log, TLookCheck& Looks, const TLoadContext& Loading, const std::string& Name);
