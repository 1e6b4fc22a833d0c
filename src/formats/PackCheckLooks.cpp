// What the meshes wear in either look, as the pack check reads it: the
// lookups of the skin images, the weapons' images, the shaders and their
// stages' images, and the images themselves.
#include "DataPaths.h"
#include "ImageKinds.h"
#include "LoadReport.h"
#include "PackCheckParts.h"
#include "Picture.h"

#include <new>

struct TLookCheck::TImage {
  TDataFile File;
  std::string Name;  // as the load report names it
};

namespace {

bool PowerOfTwo(std::int32_t N) { return N > 0 && (N & (N - 1)) == 0; }

bool StartsWith(std::string_view Text, std::string_view Start) { return Text.substr(0, Start.size()) == Start; }

// A folder where the games keep their players or weapons: what its files
// name, they name by the path from the data root.
bool GameFolder(std::string_view Folder) { return StartsWith(Folder, PlayersFolder) || StartsWith(Folder, WeaponsFolder); }

// A note of a shader's ignored keywords that the games ignore as well when
// they draw: the tools' keywords (the map compiler's, the editor's) and the
// surface's flags.
bool ForTools(const std::string& Note) {
  const std::string Lower = LowerCase(Note);
  return StartsWith(Lower, "q3map_") || StartsWith(Lower, "qer_") || StartsWith(Lower, "surfaceparm") || Lower == "...";
}

std::string KeyOf(const TDataFile& File) {
  return std::to_string(File.SourceIndex) + ":" + File.Source + ":" + File.Path;
}

}  // namespace

TLookCheck::TLookCheck(TCheckLog& Log, const TShaderLibrary& Library) : Log_(Log), Library_(Library) {}

TLookCheck::~TLookCheck() = default;

void TLookCheck::CheckWorn(const TFileScope& Scope, const std::string& Named, const TCheckAt& At,
                           const std::string& Mesh, bool SeedReads) {
  const std::string Path = WithoutLeadingSlashes(Named);
  if (Path.empty() || LowerCase(Path) == "null") return;
  Log_.CheckLength("mesh " + Mesh + ": path", Named, At);
  // The game look draws the shader of the path's name where there is one;
  // the seed look (and the game look where there is none) the image.
  const TShader* Shader = Library_.Find(ShaderNameOfSkinPath(Path));
  if (Shader) CheckShader(Scope, *Shader);
  if (Shader && !SeedReads) return;
  bool FromRoot = false;
  // A shader needs no image of its name: the games and the game look draw
  // the shader (only the seed look draws such a mesh white, and finds its
  // image however it can).
  if (const std::optional<TDataFile> File = FindNamedImage(Scope, Path, FromRoot)) {
    Found(Scope, *File, FromRoot ? Path : LastPart(Path), FromRoot, At, !Shader);
    return;
  }
  if (Shader) return;
  const std::string InFolder = Scope.Asked(LastPart(Path));
  Log_.Add("missing-image", At,
           "mesh " + Mesh + ": image " + Path + (LowerCase(InFolder) == LowerCase(Path) ? "" : " (or " + InFolder + ")") +
               " is missing, and no shader has its name (the mesh is drawn untextured)");
}

void TLookCheck::CheckShader(const TFileScope& Scope, const TShader& Shader) {
  const std::string Key = ShaderKey(Shader.Name);
  // The stages' images are found from the folder of what wears it.
  if (!Shaders_.insert(Scope.Asked("") + "|" + Key).second) return;
  const TCheckAt At{Shader.From, Shader.Line};
  if (Ignored_.insert(Key).second) {
    Log_.CheckLength("shader name", Shader.Name, At);
    std::string Notes;
    for (const std::string& Note : Shader.Ignored)
      if (!ForTools(Note)) Notes += (Notes.empty() ? "" : ", ") + Note;
    if (!Notes.empty())
      Log_.Add("ignored-keyword", At,
               "shader " + Shader.Name + ": the game look ignores " + Notes + " (the games may draw it otherwise)");
  }
  for (std::size_t I = 0; I < Shader.Stages.size(); ++I) {
    const TShaderStage& Stage = Shader.Stages[I];
    if (Stage.Image != TStageImage::Image && Stage.Image != TStageImage::Anim) continue;
    for (const std::string& Path : Stage.Images) {
      Log_.CheckLength("shader " + Shader.Name + ", stage " + std::to_string(I + 1) + ": image path", Path, At);
      bool FromRoot = false;
      if (const std::optional<TDataFile> File = FindNamedImage(Scope, Path, FromRoot)) {
        Found(Scope, *File, FromRoot ? Path : LastPart(Path), FromRoot, At, true);
        continue;
      }
      Log_.Add("missing-image", At,
               "shader " + Shader.Name + ", stage " + std::to_string(I + 1) + ": image " + Path + " is missing (" +
                   (I == 0 ? "white is drawn in its place" : "the stage is left out") +
                   (Stage.Image == TStageImage::Anim ? " in its turns" : "") + ")");
    }
  }
}

void TLookCheck::Found(const TFileScope& Scope, const TDataFile& File, std::string_view Written, bool FromRoot,
                       const TCheckAt& At, bool Detours) {
  const std::string Name = Scope.NameOf(File);
  if (Detours) SayDetours(Scope, File, Name, Written, FromRoot, At);
  if (!Images_.insert(KeyOf(File)).second) return;
  Pending_.push_back(std::make_unique<TImage>(TImage{File, Name}));
  if (!Ahead_) Ahead_ = std::make_unique<TLoadAhead>();
  Ahead_->AddPicture(Scope.Files(), File);
}

void TLookCheck::SayDetours(const TFileScope& Scope, const TDataFile& File, const std::string& Name,
                            std::string_view Written, bool FromRoot, const TCheckAt& At) {
  // The path as written against the file as its source spells it, from the
  // end: a folder mounted into the stack spells the part inside it only.
  const std::string WrittenExtension = ExtensionOf(Written), FoundExtension = ExtensionOf(File.Path);
  const std::string_view WrittenStem = Written.substr(0, Written.size() - WrittenExtension.size());
  const std::string_view FoundStem = std::string_view(File.Path).substr(0, File.Path.size() - FoundExtension.size());
  const std::size_t Tail = std::min(WrittenStem.size(), FoundStem.size());
  const bool SameExtension = LowerCase(WrittenExtension) == LowerCase(FoundExtension);
  if (WrittenStem.substr(WrittenStem.size() - Tail) != FoundStem.substr(FoundStem.size() - Tail) ||
      (SameExtension && WrittenExtension != FoundExtension))
    Log_.Add("other-case", At,
             std::string(Written) + " is found only in another case, as " + Name +
                 " (it breaks on a case-sensitive file system)");
  if (!WrittenExtension.empty() && !SameExtension)
    Log_.Add("other-extension", At,
             std::string(Written) + " is found only with another extension, as " + Name +
                 " (a game or tool that takes the path as written does not find it)");
  const std::string Folder = Scope.Asked("");
  if (!FromRoot && GameFolder(Folder))
    Log_.Add("found-by-name-only", At,
             std::string(Written) + " is found only by its name in " + Folder + ", as " + Name +
                 ", not at the path written (the games look only at the path)");
}

void TLookCheck::ReadImages(const TDataFiles& Files) {
  for (const std::unique_ptr<TImage>& Image : Pending_) {
    TPicture Picture;
    TReadResult Result;
    if (!Ahead_ || !Ahead_->Take(Image->File, Picture, Result)) {
      // What a worker could not read through is read here, as the loading
      // reads it.
      Result = GuardRead([&] {
        try {
          if (const std::optional<std::string> Disk = Files.DiskPath(Image->File)) return LoadImage(Picture, *Disk);
          return ReadImage(Picture, Image->File.Path, Files.Read(Image->File));
        } catch (const ELoadError& E) {  // refused by its archive
          return TReadResult::Rejected(E.Reason);
        }
      });
    }
    const TCheckAt At{Image->Name, 0};
    if (Result.IsBroken())
      Log_.Add("unreadable-image", At, "is broken: " + Result.Reason + " (the viewer's loading stops at it)");
    else if (Result.IsRejected())
      Log_.Add("unreadable-image", At,
               "cannot be read: " + (Result.Reason.empty() ? Picture.FailReason : Result.Reason) +
                   " (what wears it is drawn untextured)");
    else if (!PowerOfTwo(Picture.Width) || !PowerOfTwo(Picture.Height))
      Log_.Add("not-power-of-two", At,
               "is " + std::to_string(Picture.Width) + " x " + std::to_string(Picture.Height) +
                   ", sides that are not powers of two (the games resample it)");
  }
  Pending_.clear();
  Ahead_.reset();
}
