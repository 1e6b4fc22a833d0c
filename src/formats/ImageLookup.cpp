#include "ImageLookup.h"

#include "DataFiles.h"
#include "LoadReport.h"

#include <cstdio>

namespace {

// The last part of a path.
std::string_view LastPart(std::string_view Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
}

// Reads the picture of a file found on the stack: a loose file as
// LoadFromFile reads it, an archive entry from its bytes, the reader chosen
// by the extension of the file found either way.
bool LoadFoundPicture(TGLBMP& Picture, const TDataFiles& Files, const TDataFile& File) {
  if (const auto Disk = Files.DiskPath(File)) return Picture.LoadFromFile(*Disk);
  const std::vector<std::uint8_t> Bytes = Files.Read(File);
  Picture.FreeImage();
  Picture.FailReason.clear();
  const std::string Extension = UpperCase(TGLBMP::ExtensionOf(File.Path));
  if (Extension == ".BMP") return Picture.ReadBMP(Bytes);
  if (Extension == ".JPG") return Picture.ReadJPEG(Bytes);
  if (Extension == ".TGA") return Picture.ReadTGA(Bytes);
  if (Extension == ".PNG") return Picture.ReadPNG(Bytes);
  Picture.FailReason = "unsupported extension";
  return false;
}

}  // namespace

bool ReadFoundImage(TGLBMP& Picture, const TFileScope& Scope, const std::string& Asked, std::string_view Name,
                    const std::optional<TDataFile>& Found, TLoadPlace* Place) {
  if (!Found) {
    LoadReport("image " + Asked + ": missing");
    // No picture, as for any missing file.
    Picture.FreeImage();
    const std::string Extension = UpperCase(TGLBMP::ExtensionOf(std::string(Name)));
    const bool Known = Extension == ".BMP" || Extension == ".JPG" || Extension == ".TGA" || Extension == ".PNG";
    Picture.FailReason = Known ? "missing" : "unsupported extension";
    return false;
  }
  const std::string Path = Scope.NameOf(*Found);
  if (Place) *Place = TLoadPlace{Path, 0};
  std::string How = "image " + Path + ": ";
  const std::string_view FoundName = LastPart(Found->Path), Wanted = LastPart(Name);
  if (FoundName != Wanted)
    How = "image " + Path + " for \"" + std::string(Wanted) + "\": " +
          (UpperCase(FoundName) == UpperCase(Wanted) ? "found in other case, " : "found with another extension, ");
  bool Loaded = false;
  // A failure keeps what was found for which name. An archive entry that is
  // refused (too large, inflating beyond its size, encrypted) is named in
  // one line and leaves its meshes untextured, as a picture the readers
  // reject does: the rest of the player loads.
  try {
    ReportedAs(How, [&] { Loaded = LoadFoundPicture(Picture, Scope.Files(), *Found); });
  } catch (const EArchiveError& E) {
    std::fprintf(stderr, "kelvarin: %s\n", E.what());
    std::fflush(stderr);
    Picture.FreeImage();
    Picture.FailReason = "refused by its archive";
    return false;
  }
  if (Loaded)
    LoadReport(How + std::to_string(Picture.Width) + " x " + std::to_string(Picture.Height) + ", " +
               std::to_string(Picture.FileBitsPerPixel) + " bits");
  else
    LoadReport(How + "rejected (" + (Picture.FailReason.empty() ? std::string("not readable") : Picture.FailReason) +
               ")");
  return Loaded;
}

bool LoadImageFile(TGLBMP& Picture, const std::string& Folder, const std::string& Name, TLoadPlace* Place) {
  const TFileScope Scope(Folder);
  return ReadFoundImage(Picture, Scope, Scope.Asked(Name), Name, Scope.FindImage(Name), Place);
}

