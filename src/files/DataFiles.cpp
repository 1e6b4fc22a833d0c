#include "DataFiles.h"

#include "Utf8.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <system_error>
#include <tuple>
#include <unordered_map>

namespace fs = std::filesystem;

// ---------------------------------------------------------------- helpers

namespace {

bool StartsWith(std::string_view Text, std::string_view Start) { return Text.substr(0, Start.size()) == Start; }
bool EndsWith(std::string_view Text, std::string_view End) {
  return Text.size() >= End.size() && Text.substr(Text.size() - End.size()) == End;
}

// File names through UTF-8, so that the same bytes name the same file on
// every platform.
std::string NameOf(const fs::path& Path) { return Utf8Name(Path); }
fs::path PathOf(std::string_view Name) { return Utf8Path(Name); }

// A folder given without a trailing '/' or with one; "" is the root.
std::optional<std::string_view> FolderPath(std::string_view Folder) {
  if (!Folder.empty() && Folder.back() == '/') Folder.remove_suffix(1);
  if (Folder.empty()) return Folder;
  if (!IsDataPath(Folder)) return std::nullopt;
  return Folder;
}

}  // namespace

// ---------------------------------------------------------------- sources

class TDataFiles::TSource {
public:
  explicit TSource(std::string Name) : Name(std::move(Name)) {}
  virtual ~TSource() = default;
  // The path as this source spells it; Path is a data path.
  virtual std::optional<std::string> Find(std::string_view Path) const = 0;
  // The file found by Find under the spelling it gave.
  virtual std::vector<std::uint8_t> Read(const std::string& Path) const = 0;
  // Its size as the source states it, without reading it.
  virtual std::optional<std::uint64_t> Size(const std::string& Path) const = 0;
  // An archive entry's bytes for UnpackEntry; nothing elsewhere.
  virtual std::optional<TFetchedEntry> Fetch(const std::string&) const { return std::nullopt; }
  // The entries of a folder ("" = root, else a data path), sub-folders
  // ending in '/'.
  virtual void List(std::string_view Folder, std::vector<std::string>& Entries) const = 0;
  // The place on disk of a file found by Find, for loose files.
  virtual std::optional<std::string> DiskPath(const std::string&) const { return std::nullopt; }
  // The file on disk that holds it: a loose file itself, or the archive.
  virtual std::optional<std::string> HoldingFile(const std::string& Path) const { return DiskPath(Path); }
  const std::string Name;
};

namespace {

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
      throw EArchiveError(Name + ":" + Path + ": refused, " + std::to_string(Size) + " bytes is more than a data file may have");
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
    const std::string Lower = LowerCase(Part);
    std::vector<std::string> Others;
    std::error_code Error;
    for (fs::directory_iterator It(Dir, Error), End; !Error && It != End; It.increment(Error)) {
      std::string Entry = NameOf(It->path().filename());
      if (Entry != Part && Entry.size() == Part.size() && LowerCase(Entry) == Lower) Others.push_back(std::move(Entry));
    }
    std::sort(Others.begin(), Others.end());
    for (const std::string& Entry : Others)
      if (Try(Entry)) return true;
    return false;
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

  fs::path Root_;
  std::vector<std::string> Mount_;  // the parts the folder appears under
  bool AnyLink_;
  mutable fs::path RealRoot_;  // found on the first lookup that needs it
};

// A .pk3/.zip archive. Its member names are indexed once when it is opened,
// exactly and lower-cased; member names that are no data path (climbing,
// absolute, with a drive or a backslash) are left out of the index.
class TArchiveSource : public TDataFiles::TSource {
public:
  TArchiveSource(std::string Name, std::vector<std::uint8_t> Bytes) : TSource(std::move(Name)), Bytes_(std::move(Bytes)) {}
  ~TArchiveSource() override {
    if (Zip_) zip_discard(Zip_);
  }

  // Opens the file (FileName not empty) or the bytes; the reason on failure.
  std::optional<std::string> Open(const std::string& FileName) {
    zip_error_t Error;
    zip_error_init(&Error);
    if (!FileName.empty()) {
      std::error_code SizeError;
      if (fs::is_regular_file(PathOf(FileName), SizeError) && fs::file_size(PathOf(FileName), SizeError) == 0 && !SizeError)
        return "an empty file";
      // Unknown (0) leaves every entry to the stream read.
      const std::uintmax_t Size = fs::file_size(PathOf(FileName), SizeError);
      ArchiveSize_ = SizeError ? 0 : static_cast<std::uint64_t>(Size);
      int Code = 0;
      Zip_ = zip_open(FileName.c_str(), ZIP_RDONLY, &Code);
      if (!Zip_) zip_error_set(&Error, Code, errno);
      DiskFile_ = FileName;
    } else {
      if (Bytes_.empty()) return "an empty file";
      ArchiveSize_ = Bytes_.size();
      if (zip_source_t* Source = zip_source_buffer_create(Bytes_.data(), Bytes_.size(), 0, &Error)) {
        Zip_ = zip_open_from_source(Source, ZIP_RDONLY, &Error);
        if (!Zip_) zip_source_free(Source);
      }
    }
    if (!Zip_) {
      std::string Reason = zip_error_strerror(&Error);
      zip_error_fini(&Error);
      return Reason;
    }
    zip_error_fini(&Error);
    Index();
    return std::nullopt;
  }

  std::optional<std::string> HoldingFile(const std::string&) const override {
    if (DiskFile_.empty()) return std::nullopt;
    return DiskFile_;
  }

  std::optional<std::string> Find(std::string_view Path) const override {
    if (auto It = Exact_.find(std::string(Path)); It != Exact_.end()) return Entries_[It->second].Name;
    const std::string Lower = LowerCase(Path);
    auto It = std::lower_bound(Entries_.begin(), Entries_.end(), Lower,
                               [](const TEntry& E, const std::string& Key) { return E.Lower < Key; });
    if (It != Entries_.end() && It->Lower == Lower) return It->Name;
    return std::nullopt;
  }

  std::vector<std::uint8_t> Read(const std::string& Path) const override {
    const auto Found = Exact_.find(Path);
    if (Found == Exact_.end()) RaiseInOutError(ioFileNotFound);
    const zip_uint64_t Index = Entries_[Found->second].Index;
    const zip_stat_t Stat = Stated(Path, Index);
    if (Stat.comp_method == ZIP_CM_DEFLATE)
      if (auto Raw = RawOf(Index, Stat))
        if (auto Whole = UnpackEntry(std::move(*Raw))) return std::move(*Whole);
    return Streamed(Path, Index, Stat);
  }

  std::optional<TFetchedEntry> Fetch(const std::string& Path) const override {
    const auto Found = Exact_.find(Path);
    if (Found == Exact_.end()) return std::nullopt;
    const zip_uint64_t Index = Entries_[Found->second].Index;
    try {
      const zip_stat_t Stat = Stated(Path, Index);
      if (Stat.comp_method == ZIP_CM_DEFLATE)
        if (auto Raw = RawOf(Index, Stat)) return Raw;
      // A stored entry, or one that the stream read is to judge: read here.
      return TFetchedEntry{Streamed(Path, Index, Stat), false, 0, 0};
    } catch (...) {
      return std::nullopt;  // Read says why, when it is asked
    }
  }

  std::optional<std::uint64_t> Size(const std::string& Path) const override {
    const auto Found = Exact_.find(Path);
    if (Found == Exact_.end()) return std::nullopt;
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    if (zip_stat_index(Zip_, Entries_[Found->second].Index, 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_SIZE))
      return std::nullopt;
    return static_cast<std::uint64_t>(Stat.size);
  }

  void List(std::string_view Folder, std::vector<std::string>& Entries) const override {
    const std::string Prefix = Folder.empty() ? std::string() : LowerCase(Folder) + "/";
    auto From = [&](const std::string& Key) {
      return std::lower_bound(Entries_.begin(), Entries_.end(), Key,
                              [](const TEntry& E, const std::string& K) { return E.Lower < K; });
    };
    for (auto It = From(Prefix); It != Entries_.end() && StartsWith(It->Lower, Prefix);) {
      const std::string Rest = It->Name.substr(Prefix.size());
      const std::size_t Slash = Rest.find('/');
      if (Slash == std::string::npos) {
        Entries.push_back(Rest);
        ++It;
        continue;
      }
      const std::string Sub = Rest.substr(0, Slash + 1);
      Entries.push_back(Sub);
      // Past everything inside that sub-folder: '0' follows '/'.
      std::string Next = Prefix + LowerCase(Sub);
      Next.back() = '/' + 1;
      It = From(Next);
    }
  }

private:
  struct TEntry {
    std::string Lower;
    std::string Name;
    zip_uint64_t Index;
  };

  // The entry's stated facts, checked as every read checks them: refused
  // when unreadable, encrypted, of another method than stored and deflated,
  // without a size or stating more than MaxEntrySize.
  zip_stat_t Stated(const std::string& Path, zip_uint64_t Index) const {
    auto Refuse = [&](const std::string& Why) -> void { throw EArchiveError(Name + ":" + Path + ": refused, " + Why); };
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    if (zip_stat_index(Zip_, Index, 0, &Stat) != 0) Refuse(std::string("unreadable entry (") + zip_strerror(Zip_) + ")");
    if ((Stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && Stat.encryption_method != ZIP_EM_NONE) Refuse("it is encrypted");
    if (!(Stat.valid & ZIP_STAT_COMP_METHOD) ||
        (Stat.comp_method != ZIP_CM_STORE && Stat.comp_method != ZIP_CM_DEFLATE))
      Refuse("compression method " + std::to_string(Stat.comp_method) + " (only stored and deflated entries are read)");
    if (!(Stat.valid & ZIP_STAT_SIZE)) Refuse("no size stated");
    if (Stat.size > MaxEntrySize)
      Refuse("it states " + std::to_string(Stat.size) + " bytes, more than " + std::to_string(MaxEntrySize >> 20) + " MiB");
    return Stat;
  }

  // The entry through libzip's stream, which tells what is wrong: stored
  // entries, and deflated ones that did not inflate whole to their stated
  // size and checksum.
  std::vector<std::uint8_t> Streamed(const std::string& Path, zip_uint64_t Index, const zip_stat_t& Stat) const {
    auto Refuse = [&](const std::string& Why) -> void { throw EArchiveError(Name + ":" + Path + ": refused, " + Why); };
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> File(zip_fopen_index(Zip_, Index, 0), zip_fclose);
    if (!File) Refuse(std::string("damaged entry (") + zip_strerror(Zip_) + ")");
    // One byte more than stated: an entry that inflates beyond its size
    // shows itself without ever being inflated further.
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Stat.size) + 1);
    const zip_int64_t Got = zip_fread(File.get(), Bytes.data(), Bytes.size());
    if (Got < 0) Refuse(std::string("damaged entry (") + zip_file_strerror(File.get()) + ")");
    if (static_cast<zip_uint64_t>(Got) > Stat.size)
      Refuse("it inflates to more than its stated " + std::to_string(Stat.size) + " bytes");
    if (static_cast<zip_uint64_t>(Got) < Stat.size)
      Refuse("cut off after " + std::to_string(Got) + " of " + std::to_string(Stat.size) + " bytes");
    // The end of the entry, where its checksum is compared.
    std::uint8_t After = 0;
    const zip_int64_t End = zip_fread(File.get(), &After, 1);
    if (End > 0) Refuse("it inflates to more than its stated " + std::to_string(Stat.size) + " bytes");
    if (End < 0) Refuse(std::string("damaged entry (") + zip_file_strerror(File.get()) + ")");
    Bytes.pop_back();
    return Bytes;
  }

  // A deflated entry's raw bytes, read whole, with its stated size and
  // checksum, for UnpackEntry to inflate in one call. Nothing when the
  // stated facts are missing, or when the stated compressed size is no
  // bound: larger than the archive, or than any deflate stream of the
  // stated size could be (the stream read then names the fault, as it
  // always has).
  std::optional<TFetchedEntry> RawOf(zip_uint64_t Index, const zip_stat_t& Stat) const {
    constexpr zip_uint64_t Want = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
    if ((Stat.valid & Want) != Want || Stat.size == 0 || Stat.comp_size == 0) return std::nullopt;
    if (Stat.comp_size > ArchiveSize_ || Stat.comp_size > 2 * Stat.size + 65536) return std::nullopt;
    TFetchedEntry Raw{std::vector<std::uint8_t>(static_cast<std::size_t>(Stat.comp_size)), true, Stat.size, Stat.crc};
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> File(zip_fopen_index(Zip_, Index, ZIP_FL_COMPRESSED), zip_fclose);
    if (!File || zip_fread(File.get(), Raw.Bytes.data(), Raw.Bytes.size()) != static_cast<zip_int64_t>(Raw.Bytes.size()))
      return std::nullopt;
    return Raw;
  }

  void Index() {
    const zip_int64_t Count = zip_get_num_entries(Zip_, 0);
    for (zip_int64_t I = 0; I < Count; ++I) {
      const char* Member = zip_get_name(Zip_, static_cast<zip_uint64_t>(I), ZIP_FL_ENC_RAW);
      if (!Member || !IsDataPath(Member)) continue;  // folders end in '/' and are no data path either
      Entries_.push_back({LowerCase(Member), Member, static_cast<zip_uint64_t>(I)});
    }
    std::sort(Entries_.begin(), Entries_.end(), [](const TEntry& A, const TEntry& B) {
      return std::tie(A.Lower, A.Name, A.Index) < std::tie(B.Lower, B.Name, B.Index);
    });
    // A name held twice: the first entry of the directory serves.
    for (std::size_t I = 0; I < Entries_.size(); ++I) Exact_.emplace(Entries_[I].Name, I);
  }

  std::vector<std::uint8_t> Bytes_;  // the archive in memory, when opened from bytes
  std::uint64_t ArchiveSize_ = 0;   // its size in bytes, 0 when unknown
  std::string DiskFile_;            // the file it was opened from; empty for bytes in memory
  zip_t* Zip_ = nullptr;
  std::vector<TEntry> Entries_;  // by lower-cased name, then name, then index
  std::unordered_map<std::string, std::size_t> Exact_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> UnpackEntry(TFetchedEntry Entry) {
  if (!Entry.Deflated) return std::move(Entry.Bytes);
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> Inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!Inflater) throw std::bad_alloc();
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Entry.Size));
  // Without a place for the actual size, anything but exactly the buffer's
  // size fails.
  if (libdeflate_deflate_decompress(Inflater.get(), Entry.Bytes.data(), Entry.Bytes.size(), Bytes.data(), Bytes.size(),
                                    nullptr) != LIBDEFLATE_SUCCESS)
    return std::nullopt;
  if (libdeflate_crc32(0, Bytes.data(), Bytes.size()) != Entry.Checksum) return std::nullopt;
  return Bytes;
}

// ---------------------------------------------------------------- the stack

TDataFiles::TDataFiles() = default;
TDataFiles::~TDataFiles() = default;
void TDataFiles::Clear() { Sources_.clear(); }

void TDataFiles::Message(const std::string& Line) const {
  if (OnMessage) {
    OnMessage(Line);
    return;
  }
  std::fprintf(stderr, "kelvarin: %s\n", Line.c_str());
  std::fflush(stderr);
}

void TDataFiles::AddFolder(const std::string& Folder, const std::string& Mount, bool AnyLink) {
  Sources_.push_back(std::make_unique<TFolderSource>(Folder, IsDataPath(Mount) ? Mount : std::string(), AnyLink));
}

void TDataFiles::AddDataFolder(const std::string& Folder) {
  Sources_.push_back(std::make_unique<TFolderSource>(Folder, "", true, "."));
}

bool TDataFiles::AddArchive(const std::string& FileName) {
  auto Source = std::make_unique<TArchiveSource>(NameOf(PathOf(FileName).filename()), std::vector<std::uint8_t>());
  if (auto Failure = Source->Open(FileName)) {
    Message(FileName + ": not a readable archive (" + *Failure + "), skipped");
    return false;
  }
  Sources_.push_back(std::move(Source));
  return true;
}

bool TDataFiles::AddArchive(const std::string& Name, std::vector<std::uint8_t> Bytes) {
  auto Source = std::make_unique<TArchiveSource>(Name, std::move(Bytes));
  if (auto Failure = Source->Open("")) {
    Message(Name + ": not a readable archive (" + *Failure + "), skipped");
    return false;
  }
  Sources_.push_back(std::move(Source));
  return true;
}

bool TDataFiles::AddPack(const std::string& Path) {
  const fs::path Place = PathOf(Path);
  std::error_code Error;
  if (fs::is_directory(Place, Error)) {
    std::vector<std::string> Archives;
    for (fs::directory_iterator It(Place, Error), End; !Error && It != End; It.increment(Error)) {
      std::error_code FileError;
      const std::string Name = NameOf(It->path().filename());
      if (EndsWith(LowerCase(Name), ".pk3") && fs::is_regular_file(It->path(), FileError)) Archives.push_back(Name);
    }
    std::sort(Archives.begin(), Archives.end());
    for (const std::string& Name : Archives) AddArchive(NameOf(Place / PathOf(Name)));
    AddFolder(Path);
    return true;
  }
  const std::string Lower = LowerCase(Path);
  if (fs::is_regular_file(Place, Error) && (EndsWith(Lower, ".pk3") || EndsWith(Lower, ".zip"))) return AddArchive(Path);
  Message(Path + (fs::exists(Place, Error) ? ": neither a folder nor a .pk3/.zip archive" : ": not found"));
  return false;
}

std::optional<TDataFile> TDataFiles::Find(std::string_view Path, bool Tell) const {
  if (!IsDataPath(Path)) return std::nullopt;
  for (std::size_t I = Sources_.size(); I-- > 0;)
    if (auto Spelled = Sources_[I]->Find(Path)) {
      TDataFile File{I, Sources_[I]->Name, std::move(*Spelled)};
      if (OnFileFound && Tell)
        if (const auto Holding = HoldingFile(File)) OnFileFound(*Holding);
      return File;
    }
  return std::nullopt;
}

std::optional<std::string> TDataFiles::HoldingFile(const TDataFile& File) const {
  if (File.SourceIndex >= Sources_.size()) return std::nullopt;
  return Sources_[File.SourceIndex]->HoldingFile(File.Path);
}

std::vector<std::uint8_t> TDataFiles::Read(const TDataFile& File) const {
  if (File.SourceIndex >= Sources_.size()) RaiseInOutError(ioFileNotFound);
  return Sources_[File.SourceIndex]->Read(File.Path);
}

std::optional<TFetchedEntry> TDataFiles::Fetch(const TDataFile& File) const {
  if (File.SourceIndex >= Sources_.size()) return std::nullopt;
  return Sources_[File.SourceIndex]->Fetch(File.Path);
}

std::optional<std::uint64_t> TDataFiles::Size(const TDataFile& File) const {
  if (File.SourceIndex >= Sources_.size()) return std::nullopt;
  return Sources_[File.SourceIndex]->Size(File.Path);
}

std::optional<std::string> TDataFiles::DiskPath(const TDataFile& File) const {
  if (File.SourceIndex >= Sources_.size()) return std::nullopt;
  return Sources_[File.SourceIndex]->DiskPath(File.Path);
}

std::vector<std::string> TDataFiles::List(std::string_view Folder) const {
  const auto Path = FolderPath(Folder);
  if (!Path) return {};
  std::map<std::string, std::string> Merged;  // lower-cased name -> the top source's spelling
  for (std::size_t I = Sources_.size(); I-- > 0;) {
    std::vector<std::string> Entries;
    Sources_[I]->List(*Path, Entries);
    for (std::string& Entry : Entries) Merged.emplace(LowerCase(Entry), std::move(Entry));
  }
  std::vector<std::string> Result;
  Result.reserve(Merged.size());
  for (auto& [Key, Entry] : Merged) Result.push_back(std::move(Entry));
  return Result;
}

std::vector<std::string> TDataFiles::SourceNames() const {
  std::vector<std::string> Names;
  for (const auto& Source : Sources_) Names.push_back(Source->Name);
  return Names;
}
