#include "DataSources.h"

#include "DataPaths.h"
#include "Utf8.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// File names through UTF-8, so that the same bytes name the same file on
// every platform.
std::string NameOf(const fs::path& Path) { return Utf8Name(Path); }
fs::path PathOf(std::string_view Name) { return Utf8Path(Name); }

// A plain folder. Lookups walk the path part by part, each part as written
// first, else the entries equal to it ignoring case in byte order; a
// symbolic link is followed only where it stays inside the folder.
class TFolderSource : public TDataFiles::TSource {
public:
  TFolderSource(const std::string& Folder, const std::string& Mount, bool AnyLink, const std::string& Name = "")
      : TSource(!Name.empty() ? Name : Folder.empty() ? "." : Folder),
        Root_(PathOf(Folder.empty() ? std::string_view(".") : Folder)),
        AnyLink_(AnyLink) {
    if (!Mount.empty())
      for (std::string_view Part : PartsOf(Mount)) Mount_.emplace_back(Part);
  }

  std::optional<std::string> Find(std::string_view Path) const override {
    const auto Rest = Within(Path);
    if (!Rest || Rest->empty()) return std::nullopt;
    std::string Spelled;
    fs::path Found;
    if (!Resolve(PartsOf(*Rest), 0, Root_, Spelled, false, Found)) return std::nullopt;
    return Spelled;
  }

  std::optional<std::string> DiskPath(const std::string& Path) const override {
    if (!IsDataPath(Path)) return std::nullopt;
    const fs::path Full = Root_ / PathOf(Path);
    if (!Inside(Full)) return std::nullopt;
    return NameOf(Full);
  }

  std::vector<std::uint8_t> Read(const std::string& Path) const override {
    if (!IsDataPath(Path)) RaiseInOutError(ioInvalidFileName);
    const fs::path Full = Root_ / PathOf(Path);
    if (!Inside(Full)) RaiseInOutError(ioFileNotFound);
    std::error_code Error;
    if (!fs::is_regular_file(Full, Error)) RaiseInOutError(ioAccessDenied);  // never block on a pipe or device
    TBinaryFile File(NameOf(Full));
    const std::int64_t Size = File.Size();
    if (static_cast<std::uint64_t>(Size) > MaxLooseFileSize)
      RaiseRefused(Name, Path, std::to_string(Size) + " bytes is more than a data file may have");
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Size));
    File.BlockRead(Bytes.data(), Bytes.size());
    File.Close();
    return Bytes;
  }

  std::optional<std::uint64_t> Size(const std::string& Path) const override {
    if (!IsDataPath(Path)) return std::nullopt;
    const fs::path Full = Root_ / PathOf(Path);
    std::error_code Error;
    if (!Inside(Full) || !fs::is_regular_file(Full, Error)) return std::nullopt;
    const std::uintmax_t Bytes = fs::file_size(Full, Error);
    if (Error) return std::nullopt;
    return static_cast<std::uint64_t>(Bytes);
  }

  void List(std::string_view Folder, std::vector<std::string>& Entries) const override {
    // Above the mount: its next part is a sub-folder.
    const std::vector<std::string_view> Asked = Folder.empty() ? std::vector<std::string_view>() : PartsOf(Folder);
    if (Asked.size() < Mount_.size()) {
      for (std::size_t I = 0; I < Asked.size(); ++I)
        if (LowerCase(Asked[I]) != LowerCase(Mount_[I])) return;
      Entries.push_back(Mount_[Asked.size()] + "/");
      return;
    }
    const auto Rest = Within(Folder);
    if (!Rest) return;
    Folder = *Rest;
    std::string Spelled;
    fs::path Dir = Root_;
    if (!Folder.empty() && !Resolve(PartsOf(Folder), 0, Root_, Spelled, true, Dir)) return;
    if (!Inside(Dir)) return;
    std::error_code Error;
    for (fs::directory_iterator It(Dir, Error), End; !Error && It != End; It.increment(Error)) {
      const std::string Entry = NameOf(It->path().filename());
      if (!IsPartName(Entry)) continue;
      std::error_code StatusError;
      const fs::file_status Status = fs::status(It->path(), StatusError);
      if (StatusError) continue;
      const bool IsFolder = fs::is_directory(Status);
      if (!IsFolder && !fs::is_regular_file(Status)) continue;
      if (It->is_symlink(StatusError) && !Inside(It->path())) continue;
      Entries.push_back(IsFolder ? Entry + "/" : Entry);
    }
  }

private:
  // The part of a path below the mount (ignoring case), or nothing when the
  // path does not lie under it.
  std::optional<std::string_view> Within(std::string_view Path) const {
    for (const std::string& Part : Mount_) {
      const std::size_t Slash = Path.find('/');
      if (LowerCase(Path.substr(0, Slash)) != LowerCase(Part)) return std::nullopt;
      Path = Slash == std::string_view::npos ? std::string_view() : Path.substr(Slash + 1);
    }
    return Path;
  }

  // Depth first over the candidates of each part; on success Spelled holds
  // the path as found and Found its place on disk.
  bool Resolve(const std::vector<std::string_view>& Parts, std::size_t At, const fs::path& Dir, std::string& Spelled,
               bool WantFolder, fs::path& Found) const {
    const bool Last = At + 1 == Parts.size();
    auto Try = [&](const std::string& Candidate) {
      const fs::path Path = Dir / PathOf(Candidate);
      std::error_code Error;
      const fs::file_status Status = fs::status(Path, Error);
      if (Error) return false;
      if (Last && !WantFolder ? !fs::is_regular_file(Status) : !fs::is_directory(Status)) return false;
      const std::size_t Keep = Spelled.size();
      if (!Spelled.empty()) Spelled += '/';
      Spelled += Candidate;
      if (!Last && Resolve(Parts, At + 1, Path, Spelled, WantFolder, Found)) return true;
      if (Last && Inside(Path)) {
        Found = Path;
        return true;
      }
      Spelled.resize(Keep);
      return false;
    };
    const std::string Part(Parts[At]);
    if (Try(Part)) return true;
    for (const std::string& Entry : CaseVariants(Dir, Part))
      if (Try(Entry)) return true;
    return false;
  }

  // The entries of Dir other than Part that equal it ignoring case, in
  // byte order. A folder of many entries (a game folder of a thousand
  // archives, asked for "models" at every lookup) is read once and again
  // only when its modification time changes.
  std::vector<std::string> CaseVariants(const fs::path& Dir, const std::string& Part) const {
    const std::string Lower = LowerCase(Part);
    std::vector<std::string> Others;
    std::error_code Error;
    const fs::file_time_type Time = fs::last_write_time(Dir, Error);
    const bool Timed = !Error;
    if (const auto Kept = Listings_.find(Dir.native()); Timed && Kept != Listings_.end() && Kept->second.Time == Time) {
      const auto& Entries = Kept->second.Entries;
      for (auto It = std::lower_bound(Entries.begin(), Entries.end(), std::make_pair(Lower, std::string()));
           It != Entries.end() && It->first == Lower; ++It)
        if (It->second != Part) Others.push_back(It->second);
      return Others;
    }
    std::vector<std::pair<std::string, std::string>> All;
    for (fs::directory_iterator It(Dir, Error), End; !Error && It != End; It.increment(Error)) {
      std::string Entry = NameOf(It->path().filename());
      std::string EntryLower = LowerCase(Entry);
      if (Entry != Part && EntryLower == Lower) Others.push_back(Entry);
      All.emplace_back(std::move(EntryLower), std::move(Entry));
    }
    std::sort(Others.begin(), Others.end());
    if (Timed && !Error && All.size() >= ListingsFrom) {
      std::sort(All.begin(), All.end());
      Listings_[Dir.native()] = TListing{Time, std::move(All)};
    }
    return Others;
  }

  // True when the place a path leads to, links resolved, lies in the folder.
  bool Inside(const fs::path& Path) const {
    if (AnyLink_) return true;
    std::error_code Error;
    if (RealRoot_.empty()) {
      RealRoot_ = fs::canonical(Root_, Error);
      if (Error) return false;
    }
    const fs::path Real = fs::canonical(Path, Error);
    if (Error) return false;
    return std::mismatch(RealRoot_.begin(), RealRoot_.end(), Real.begin(), Real.end()).first == RealRoot_.end();
  }

  // A folder's entries as CaseVariants keeps them: lower-cased name and
  // name, sorted.
  struct TListing {
    fs::file_time_type Time;
    std::vector<std::pair<std::string, std::string>> Entries;
  };
  static constexpr std::size_t ListingsFrom = 64;  // entries

  fs::path Root_;
  mutable std::map<fs::path::string_type, TListing> Listings_;
  std::vector<std::string> Mount_;  // the parts the folder appears under
  bool AnyLink_;
  mutable fs::path RealRoot_;  // found on the first lookup that needs it
};

}  // namespace

std::unique_ptr<TDataFiles::TSource> MakeFolderSource(const std::string& Folder, const std::string& Mount, bool AnyLink,
                                                      const std::string& Name) {
  return std::make_unique<TFolderSource>(Folder, Mount, AnyLink, Name);
}
