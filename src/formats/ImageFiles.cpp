#include "ImageFiles.h"

#include "ImageKinds.h"
#include "LoadReport.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// The whole file; a file that cannot be opened or read raises.
std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
  TBinaryFile File(FileName);
  std::int64_t Size = File.Size();
  std::vector<std::uint8_t> Bytes;
  // No picture this program accepts needs more than its pixels, headers and
  // a colour table; a larger file is read no further than that.
  const std::int64_t Limit = std::int64_t{MaxPictureSide} * MaxPictureSide * 4 + (1 << 20);
  try {
    Bytes.resize(static_cast<std::size_t>(std::min(Size, Limit)));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  File.BlockRead(Bytes.data(), Bytes.size());
  File.Close();
  return Bytes;
}

// The image lookup over a way of finding a path.
template <class TFind>
std::optional<TDataFile> FindImageBy(TFind Find, std::string_view Path) {
  if (auto Found = Find(Path)) return Found;
  if (!IsDataPath(Path)) return std::nullopt;
  const std::span<const std::string_view> Extensions = ImageLookupOrder();
  const std::size_t Slash = Path.rfind('/');
  const std::size_t Dot = Path.rfind('.');
  const bool HasExtension = Dot != std::string_view::npos && (Slash == std::string_view::npos || Dot > Slash);
  const std::string_view Stem = HasExtension ? Path.substr(0, Dot) : Path;
  const std::string Own = HasExtension ? LowerCase(Path.substr(Dot)) : std::string();
  if (HasExtension && std::find(Extensions.begin(), Extensions.end(), Own) == Extensions.end()) return std::nullopt;
  for (std::string_view Extension : Extensions) {
    if (Extension == Own) continue;
    if (auto Found = Find(std::string(Stem).append(Extension))) return Found;
  }
  return std::nullopt;
}

// The last part of a path.
std::string_view LastPart(std::string_view Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
}

// Reads the picture of a file found on the stack.
bool LoadFoundPicture(TPicture& Picture, const TDataFiles& Files, const TDataFile& File) {
  if (const auto Disk = Files.DiskPath(File)) return LoadImage(Picture, *Disk);
  return ReadImage(Picture, File.Path, Files.Read(File));
}

}  // namespace

bool LoadImage(TPicture& Picture, const std::string& FileName) {
  Picture.FreeImage();
  Picture.FailReason.clear();
  Picture.FileBitsPerPixel = 0;
  const TImageKind* Kind = ImageKindOf(FileName);
  if (!Kind) return Picture.Fail("unsupported extension");
  if (!FileExists(FileName)) return Picture.Fail("missing");
  std::vector<std::uint8_t> File;
  try {
    File = ReadWholeFile(FileName);
  } catch (const EOutOfMemory&) {
    throw;
  } catch (const Exception&) {
    if (Kind->UnreadableRaises) throw;
    return Picture.Fail("unreadable file");  // no picture, silently
  }
  return Kind->Read(Picture, File);
}

std::optional<TDataFile> FindImage(const TDataFiles& Files, std::string_view Path) {
  return FindImageBy([&](std::string_view P) { return Files.Find(P); }, Path);
}

std::optional<TDataFile> FindImage(const TFileScope& Scope, std::string_view Name) {
  return FindImageBy([&](std::string_view P) { return Scope.Find(P); }, Name);
}

std::optional<TDataFile> FindImageFromRoot(const TFileScope& Scope, std::string_view Path) {
  return FindImageBy([&](std::string_view P) { return Scope.FindFromRoot(P); }, Path);
}

bool ReadFoundImage(TPicture& Picture, const TFileScope& Scope, const std::string& Asked, std::string_view Name,
                    const std::optional<TDataFile>& Found, TLoadPlace* Place) {
  if (!Found) {
    LoadReport("image " + Asked + ": missing");
    // No picture, as for any missing file.
    Picture.FreeImage();
    Picture.FailReason = ImageKindOf(Name) ? "missing" : "unsupported extension";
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

bool LoadImageFile(TPicture& Picture, const std::string& Folder, const std::string& Name, TLoadPlace* Place) {
  const TFileScope Scope(Folder);
  return ReadFoundImage(Picture, Scope, Scope.Asked(Name), Name, FindImage(Scope, Name), Place);
}
