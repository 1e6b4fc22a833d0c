#include "SkinFile.h"

#include "DataFiles.h"
#include "ImageFiles.h"
#include "ImageKinds.h"
#include "LoadReport.h"

#include <memory>
#include <new>
#include <optional>

namespace {

// The image must come from the model's folder: a name that could reach
// elsewhere on some system is no usable name.
bool SafeFileName(const std::string& Name) {
  return Name != "." && Name != ".." && Name.find_first_of("\\:") == std::string::npos;
}

// What a skin line asks for, by the rules below: the mesh it names and the
// texture path with its image's name; Skipped says why nothing is looked
// up (empty when the image is). KeepsPath: the path is kept for the meshes
// named even so (it may name a shader or say "null").
struct TSkinLine {
  std::string MeshName, TexturePath, ImageName, Skipped;
  bool KeepsPath = false;
};

TSkinLine ParseSkinLine(const std::string& Line) {
  TSkinLine Parsed;
  if (Line.size() < 2) {
    Parsed.Skipped = Line.empty() ? "empty" : "too short";
    return Parsed;
  }
  const int Comma = Pos(",", Line);
  if (static_cast<std::size_t>(Comma + 1) >= Line.size()) {
    Parsed.Skipped = Line.compare(0, 4, "tag_") == 0 ? "a tag" : "fewer than two characters after the comma";
    return Parsed;
  }
  Parsed.MeshName = Comma > 0 ? Line.substr(0, static_cast<std::size_t>(Comma - 1)) : std::string();
  if (Parsed.MeshName.compare(0, 4, "tag_") == 0) {
    Parsed.Skipped = "a tag";
    return Parsed;
  }
  Parsed.TexturePath = Comma > 0 ? Line.substr(static_cast<std::size_t>(Comma)) : Line;
  Parsed.KeepsPath = Comma > 0;
  const std::size_t Slash = Parsed.TexturePath.rfind('/');
  if (Slash == std::string::npos) {
    Parsed.Skipped = "no '/' in the texture path";
    return Parsed;
  }
  Parsed.ImageName = Parsed.TexturePath.substr(Slash + 1);
  if (!NamesImageExtension(Parsed.ImageName))
    Parsed.Skipped = "no " + ImageExtensionList() + " image";
  else if (!SafeFileName(Parsed.ImageName))
    Parsed.Skipped = "the image name leaves the folder";
  return Parsed;
}

void ReadSkin(TMD3Model& Model, const TFileScope& Scope, const TDataFile& Skin, const std::string& Path,
              TLoadPlace& At, TLoadAhead* Ahead) {
  const TLoadReport& Report = Scope.Loading().Report;
  TDataTextFile File(Scope.Files(), Skin);
  std::string Line;
  bool Empty = true;
  while (File.ReadLine(Line)) {
    Empty = false;
    At = TLoadPlace{Path, File.LineNumber()};
    const std::string Where = "skin " + At.Describe() + ": ";
    auto Skip = [&](const std::string& Why) { Report.Write(Where + "skipped (" + Why + ")"); };
    const TSkinLine Parsed = ParseSkinLine(Line);
    const std::string& MeshName = Parsed.MeshName;
    const std::string& TexturePath = Parsed.TexturePath;
    const std::string& ImageName = Parsed.ImageName;
    // Every path is kept for the meshes it names, also one the lines below
    // skip: it may name a shader or say "null".
    const std::string Named = UpperCase(MeshName);
    const auto Names = [&](const TMesh& Mesh) { return UpperCase(CharsToString(Mesh.Header.Name)) == Named; };
    if (Parsed.KeepsPath)
      for (TMesh& Mesh : Model.Meshes)
        if (Names(Mesh)) Mesh.SkinPath = TexturePath;
    if (!Parsed.Skipped.empty()) {
      Skip(Parsed.Skipped);
      continue;
    }
    bool FromRoot = false;
    const std::optional<TDataFile> Found = FindNamedImage(Scope, Parsed.TexturePath, FromRoot);
    bool Matched = false;
    for (TMesh& Mesh : Model.Meshes) {
      if (!Names(Mesh)) continue;
      Matched = true;
      Report.Write(Where + "mesh " + CharsToString(Mesh.Header.Name) + " gets " +
                 (Found ? Scope.NameOf(*Found) : Scope.Asked(ImageName)));
      Mesh.Texture.reset();
      Mesh.Texture = std::make_unique<TGLBMP>();
      Mesh.TexturePath = TexturePath;
      ReadFoundImage(*Mesh.Texture, Scope, Scope.Asked(ImageName), FromRoot ? TexturePath : ImageName, Found, &At,
                     Ahead);
      At = TLoadPlace{Path, File.LineNumber()};
      Mesh.Texture->SetWrap(GL_REPEAT, GL_REPEAT);
      Mesh.Texture->SetFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
      Mesh.Texture->UploadTexture(true);
      Mesh.HasTexture = true;
    }
    if (!Matched) Skip("no mesh named " + MeshName);
  }
  File.Close();
  // A skin without lines gives no line of its own otherwise.
  if (Empty) Report.Write("skin " + Path + ": empty");
}

}  // namespace

void LookAheadSkin(const TLoadContext& Loading, const std::string& Folder, const std::string& SkinName,
                   TLoadAhead& Ahead) {
  // Nothing here may fail the loading or say anything: the reading that
  // follows meets every fault again and reports it.
  try {
    const TFileScope Scope(Loading, Folder, true);
    const auto Found = Scope.Find(SkinName);
    if (!Found) return;
    TDataTextFile File(Scope.Files(), *Found);
    std::string Line;
    while (File.ReadLine(Line)) {
      const TSkinLine Parsed = ParseSkinLine(Line);
      if (!Parsed.Skipped.empty()) continue;
      bool FromRoot = false;
      if (const std::optional<TDataFile> Image = FindNamedImage(Scope, Parsed.TexturePath, FromRoot))
        Ahead.AddPicture(Scope.Files(), *Image);
    }
    File.Close();
  } catch (...) {
  }
}

void LoadSkin(const TLoadContext& Loading, TMD3Model& Model, const std::string& Folder, const std::string& SkinName,
              TLoadPlace* Place, TLoadAhead* Ahead) {
  TLoadPlace Own;
  TLoadPlace& At = Place ? *Place : Own;
  const TLoadReport& Report = Loading.Report;
  const TFileScope Scope(Loading, Folder);
  At = TLoadPlace{Scope.Asked(SkinName), 0};
  const auto Found = Scope.Find(SkinName);
  if (!Found) {
    Report.Write("skin " + At.FileName + ": missing");
    return;
  }
  const std::string Path = Scope.NameOf(*Found);
  At = TLoadPlace{Path, 0};
  try {
    ReadSkin(Model, Scope, *Found, Path, At, Ahead);
  } catch (const std::bad_alloc&) {
    Report.Write("skin " + At.Describe() + ": failed (" + EOutOfMemory().Message() + ")");
    throw EOutOfMemory();
  } catch (const std::exception& E) {
    // A failing image has had its own line.
    if (At.FileName == Path) Report.Write("skin " + At.Describe() + ": failed (" + E.what() + ")");
    throw;
  }
}
