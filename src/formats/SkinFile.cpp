#include "SkinFile.h"

#include "DataFiles.h"
#include "DataReader.h"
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

}  // namespace

TReadResult ParseSkinLine(const std::string& Line, TSkinLine& Parsed) {
  return GuardRead([&] {
    Parsed = TSkinLine{};
    if (Line.size() < 2) return TReadResult::Rejected(Line.empty() ? "empty" : "too short");
    const int Comma = Pos(",", Line);
    if (static_cast<std::size_t>(Comma + 1) >= Line.size())
      return TReadResult::Rejected(Line.compare(0, 4, "tag_") == 0 ? "a tag"
                                                                   : "fewer than two characters after the comma");
    Parsed.MeshName = Comma > 0 ? Line.substr(0, static_cast<std::size_t>(Comma - 1)) : std::string();
    if (Parsed.MeshName.compare(0, 4, "tag_") == 0) return TReadResult::Rejected("a tag");
    Parsed.TexturePath = Comma > 0 ? Line.substr(static_cast<std::size_t>(Comma)) : Line;
    Parsed.KeepsPath = Comma > 0;
    if (Parsed.TexturePath.find('/') == std::string::npos) return TReadResult::Rejected("no '/' in the texture path");
    Parsed.ImageName = LastPart(Parsed.TexturePath);
    if (!NamesImageExtension(Parsed.ImageName)) return TReadResult::Rejected("no " + ImageExtensionList() + " image");
    if (!SafeFileName(Parsed.ImageName)) return TReadResult::Rejected("the image name leaves the folder");
    return TReadResult::Read();
  });
}

namespace {

// At follows the lines; InImage is set while an image is read, whose
// failure has its own line and place.
void ReadSkin(TMD3Model& Model, const TFileScope& Scope, const TDataFile& Skin, const std::string& Path,
              TLoadPlace& At, bool& InImage, TLoadAhead* Ahead, const TPictureRead& PictureRead) {
  const TLoadReport& Report = Scope.Loading().Report;
  TDataTextFile File(Scope.Files(), Skin);
  std::string Line;
  bool Empty = true;
  while (File.ReadLine(Line)) {
    Empty = false;
    At = TLoadPlace{Path, File.LineNumber()};
    const std::string Where = "skin " + At.Describe() + ": ";
    auto Skip = [&](const std::string& Why) { Report.Write(Where + "skipped (" + Why + ")"); };
    TSkinLine Parsed;
    const TReadResult Read = ParseSkinLine(Line, Parsed);
    if (Read.IsBroken()) throw Exception(Read.Reason);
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
    if (Read.IsRejected()) {
      Skip(Read.Reason);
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
      Mesh.Picture.reset();
      Mesh.Picture = std::make_unique<TPicture>();
      Mesh.TexturePath = TexturePath;
      InImage = true;
      ReadFoundImage(*Mesh.Picture, Scope, Scope.Asked(ImageName), FromRoot ? TexturePath : ImageName, Found, Ahead);
      InImage = false;
      if (PictureRead) PictureRead(Mesh);
      Mesh.HasPicture = true;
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
      TSkinLine Parsed;
      if (!ParseSkinLine(Line, Parsed)) continue;
      bool FromRoot = false;
      if (const std::optional<TDataFile> Image = FindNamedImage(Scope, Parsed.TexturePath, FromRoot))
        Ahead.AddPicture(Scope.Files(), *Image);
    }
    File.Close();
  } catch (...) {
  }
}

void LoadSkin(const TLoadContext& Loading, TMD3Model& Model, const std::string& Folder, const std::string& SkinName,
              TLoadAhead* Ahead, const TPictureRead& Read) {
  const TLoadReport& Report = Loading.Report;
  const TFileScope Scope(Loading, Folder);
  const auto Found = Scope.Find(SkinName);
  if (!Found) {
    Report.Write("skin " + Scope.Asked(SkinName) + ": missing");
    return;
  }
  const std::string Path = Scope.NameOf(*Found);
  TLoadPlace At{Path, 0};
  const auto Failed = [&](const std::string& Why) {
    Report.Write("skin " + At.Describe() + ": failed (" + Why + ")");
    return ELoadError(At, Why);
  };
  bool InImage = false;
  try {
    ReadSkin(Model, Scope, *Found, Path, At, InImage, Ahead, Read);
  } catch (const ELoadError& E) {
    if (InImage) throw;  // an image that failed, named and reported by its reading
    throw Failed(E.what());
  } catch (const std::bad_alloc&) {
    throw Failed(EOutOfMemory().Message());
  } catch (const std::exception& E) {
    throw Failed(E.what());
  }
}
