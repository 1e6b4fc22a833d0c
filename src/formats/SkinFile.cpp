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

void ReadSkin(TMD3Model& Model, const TFileScope& Scope, const TDataFile& Skin, const std::string& Path,
              TLoadPlace& At) {
  TDataTextFile File(Scope.Files(), Skin);
  std::string Line;
  bool Empty = true;
  while (File.ReadLine(Line)) {
    Empty = false;
    At = TLoadPlace{Path, File.LineNumber()};
    const std::string Where = "skin " + At.Describe() + ": ";
    auto Skip = [&](const std::string& Why) { LoadReport(Where + "skipped (" + Why + ")"); };
    if (Line.size() < 2) {
      Skip(Line.empty() ? "empty" : "too short");
      continue;
    }
    const int Comma = Pos(",", Line);
    if (static_cast<std::size_t>(Comma + 1) >= Line.size()) {
      Skip(Line.compare(0, 4, "tag_") == 0 ? "a tag" : "fewer than two characters after the comma");
      continue;
    }
    const std::string MeshName = Comma > 0 ? Line.substr(0, static_cast<std::size_t>(Comma - 1)) : std::string();
    if (MeshName.compare(0, 4, "tag_") == 0) {
      Skip("a tag");
      continue;
    }
    const std::string TexturePath = Comma > 0 ? Line.substr(static_cast<std::size_t>(Comma)) : Line;
    const std::size_t Slash = TexturePath.rfind('/');
    const std::string ImageName = Slash == std::string::npos ? std::string() : TexturePath.substr(Slash + 1);
    if (Slash == std::string::npos) {
      Skip("no '/' in the texture path");
      continue;
    }
    if (!NamesImageExtension(ImageName)) {
      Skip("no " + ImageExtensionList() + " image");
      continue;
    }
    if (!SafeFileName(ImageName)) {
      Skip("the image name leaves the folder");
      continue;
    }
    // The path from the data root first, then the name in the model's
    // folder.
    std::optional<TDataFile> Found = FindImageFromRoot(Scope, TexturePath);
    const bool FromRoot = Found.has_value();
    if (!FromRoot) Found = FindImage(Scope, ImageName);
    const std::string Wanted = UpperCase(MeshName);
    bool Matched = false;
    for (TMesh& Mesh : Model.Meshes) {
      if (UpperCase(CharsToString(Mesh.Header.Name)) != Wanted) continue;
      Matched = true;
      LoadReport(Where + "mesh " + CharsToString(Mesh.Header.Name) + " gets " +
                 (Found ? Scope.NameOf(*Found) : Scope.Asked(ImageName)));
      Mesh.Texture.reset();
      Mesh.Texture = std::make_unique<TGLBMP>();
      ReadFoundImage(*Mesh.Texture, Scope, Scope.Asked(ImageName), FromRoot ? TexturePath : ImageName, Found, &At);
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
  if (Empty) LoadReport("skin " + Path + ": empty");
}

}  // namespace

void LoadSkin(TMD3Model& Model, const std::string& Folder, const std::string& SkinName, TLoadPlace* Place) {
  TLoadPlace Own;
  TLoadPlace& At = Place ? *Place : Own;
  const TFileScope Scope(Folder);
  At = TLoadPlace{Scope.Asked(SkinName), 0};
  const auto Found = Scope.Find(SkinName);
  if (!Found) {
    LoadReport("skin " + At.FileName + ": missing");
    return;
  }
  const std::string Path = Scope.NameOf(*Found);
  At = TLoadPlace{Path, 0};
  try {
    ReadSkin(Model, Scope, *Found, Path, At);
  } catch (const std::bad_alloc&) {
    LoadReport("skin " + At.Describe() + ": failed (" + EOutOfMemory().Message() + ")");
    throw EOutOfMemory();
  } catch (const std::exception& E) {
    // A failing image has had its own line.
    if (At.FileName == Path) LoadReport("skin " + At.Describe() + ": failed (" + E.what() + ")");
    throw;
  }
}
