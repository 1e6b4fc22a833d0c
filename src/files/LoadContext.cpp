/*
 * Ties a loading's file lookups to its record of files and its report to its summary, and resolves
 * the folders that loaders are given. TLoadContext sets two callbacks: files found go to the
 * running recording, if any, and report lines go to Summary. TFileScope then picks the stack to
 * search, the context's own or one it builds, and copies the first callback onto a built one.
 * Those callbacks hold the context's address, so the context must outlive every scope made from
 * it.
 */
#include "LoadContext.h"

#include "Utf8.h"

#include <algorithm>
#include <filesystem>


TLoadContext::TLoadContext(std::string Folder) : Folder_(std::move(Folder)) {
  // Recording_ is read at each call, so starting or ending a recording takes effect without
  // setting the callback again.
  Files.OnFileFound = [this](const std::string& File) {
    if (Recording_) Recording_->push_back(File);
  };
  Report.Observer = [this](const std::string& Line) { Summary.Take(Line); };
}

std::string TLoadContext::OnDisk(const std::string& Path) const {
  if (Folder_.empty() || Utf8Path(Path).is_absolute()) return Path;
  return Utf8Name(Utf8Path(Folder_) / Utf8Path(Path));
}

TLoadContext::TRecording::TRecording(TLoadContext& Loading, std::vector<std::string>& Files)
    : Loading_(Loading), Before_(Loading.Recording_) {
  Loading.Recording_ = &Files;
}

// Puts back the recording that ran before, so nested recordings must end in the reverse order of
// their start.
TLoadContext::TRecording::~TRecording() { Loading_.Recording_ = Before_; }

namespace {

// A folder as the loaders spell it, with '/' between its parts and no
// separator at its end.
std::string DataFolderOf(std::string Folder) {
  if constexpr (PathSeparator != '/') std::replace(Folder.begin(), Folder.end(), PathSeparator, '/');
  while (!Folder.empty() && Folder.back() == '/') Folder.pop_back();
  return Folder;
}

}  // namespace

TFileScope::TFileScope(const TLoadContext& Loading, const std::string& Folder, bool Quiet)
    : Loading_(Loading), Folder_(Folder), Quiet_(Quiet) {
  const std::string Path = DataFolderOf(Folder);
  if (Folder.empty() || IsDataPath(Path)) {
    if (Loading.Files.Empty()) {
      Own_ = std::make_unique<TDataFiles>();
      Own_->AddDataFolder(Loading.Folder());
      Own_->OnFileFound = Loading.Files.OnFileFound;
      Files_ = Own_.get();
    } else {
      Files_ = &Loading.Files;
    }
    // "md3/" and "md3" both give the prefix "md3/", so a name can simply be appended; the data
    // folder itself gives "".
    Prefix_ = Path.empty() ? std::string() : Path + "/";
    HasRoot_ = true;
    RootPaths_ = Files_->SourceNames().size() > 1 || Prefix_.rfind(PlayersFolder, 0) == 0 ||
                 Prefix_.rfind(WeaponsFolder, 0) == 0;
    return;
  }
  Own_ = std::make_unique<TDataFiles>();
  Own_->AddFolder(Loading.OnDisk(Folder), "", true);
  Own_->OnFileFound = Loading.Files.OnFileFound;
  Files_ = Own_.get();
}

TFileScope::~TFileScope() = default;

std::optional<TDataFile> TFileScope::Find(std::string_view Name) const {
  return Files_->Find(Prefix_ + std::string(Name), !Quiet_);
}

std::optional<TDataFile> TFileScope::FindFromRoot(std::string_view Path) const {
  if (!RootPaths_) return std::nullopt;
  return Files_->Find(Path, !Quiet_);
}

std::vector<std::string> TFileScope::List() const { return Files_->List(Prefix_); }

std::string TFileScope::NameOf(const TDataFile& File) const {
  if (!HasRoot_) return Folder_ + File.Path;
  if (File.Source == ".") return File.Path;
  return File.Name();
}

std::pair<std::string, std::string> SplitFileName(const std::string& FileName) {
  std::size_t Cut = FileName.rfind('/');
  if constexpr (PathSeparator != '/') {
    const std::size_t Other = FileName.rfind(PathSeparator);
    if (Other != std::string::npos && (Cut == std::string::npos || Other > Cut)) Cut = Other;
  }
  if (Cut == std::string::npos) return {std::string(), FileName};
  // "md3/head.md3" gives "md3/" and "head.md3": the separator stays with the folder, so joining
  // both gives the file name back.
  return {FileName.substr(0, Cut + 1), FileName.substr(Cut + 1)};
}
