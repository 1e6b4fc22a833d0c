#include "DataFiles.h"

#include "DataSources.h"
#include "Utf8.h"
#include "ZipDirectory.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace fs = std::filesystem;

// ---------------------------------------------------------------- helpers

namespace {

bool EndsWith(std::string_view Text, std::string_view End) {
  return Text.size() >= End.size() && Text.substr(Text.size() - End.size()) == End;
}

// File names through UTF-8, so that the same bytes name the same file on
// every platform.
std::string NameOf(const fs::path& Path) { return Utf8Name(Path); }
fs::path PathOf(std::string_view Name) { return Utf8Path(Name); }

// A folder given without a trailing '/' or with one; "" is the root.
std::optional<std::string_view> FolderPath(std::string_view Folder) {
  // Just one '/' is taken off: "models/" becomes "models", while "models//" keeps an empty last
  // part and is refused. An empty result means the root, nullopt means no usable folder, and
  // callers must keep the two apart.
  if (!Folder.empty() && Folder.back() == '/') Folder.remove_suffix(1);
  if (Folder.empty()) return Folder;
  if (!IsDataPath(Folder)) return std::nullopt;
  return Folder;
}

}  // namespace

// ---------------------------------------------------------------- sources


namespace {

// The libzip side of an archive: an entry's stated facts checked, its bytes
// streamed, its raw stream taken. Messages name the archive (Name) and the
// entry (Path).

using TZipFile = std::unique_ptr<zip_t, void (*)(zip_t*)>;

// The entry's stated facts, checked as every read checks them: refused
// when unreadable, encrypted, of another method than stored and deflated,
// without a size or stating more than MaxEntrySize.
zip_stat_t Stated(zip_t* Zip, zip_uint64_t Index, const std::string& Name, const std::string& Path) {
  auto Refuse = [&](const std::string& Why) -> void { RaiseRefused(Name, Path, Why); };
  zip_stat_t Stat;
  zip_stat_init(&Stat);
  if (zip_stat_index(Zip, Index, 0, &Stat) != 0) Refuse(std::string("unreadable entry (") + zip_strerror(Zip) + ")");
  if ((Stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && Stat.encryption_method != ZIP_EM_NONE) Refuse("it is encrypted");
  if (!(Stat.valid & ZIP_STAT_COMP_METHOD) || (Stat.comp_method != ZIP_CM_STORE && Stat.comp_method != ZIP_CM_DEFLATE))
    Refuse("compression method " + std::to_string(Stat.comp_method) + " (only stored and deflated entries are read)");
  if (!(Stat.valid & ZIP_STAT_SIZE)) Refuse("no size stated");
  if (Stat.size > MaxEntrySize)
    Refuse("it states " + std::to_string(Stat.size) + " bytes, more than " + std::to_string(MaxEntrySize >> 20) + " MiB");
  return Stat;
}

// The entry through libzip's stream, which tells what is wrong: stored
// entries, and deflated ones that did not inflate whole to their stated
// size and checksum.
std::vector<std::uint8_t> Streamed(zip_t* Zip, zip_uint64_t Index, const zip_stat_t& Stat, const std::string& Name,
                                   const std::string& Path) {
  auto Refuse = [&](const std::string& Why) -> void { RaiseRefused(Name, Path, Why); };
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> File(zip_fopen_index(Zip, Index, 0), zip_fclose);
  if (!File) Refuse(std::string("damaged entry (") + zip_strerror(Zip) + ")");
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

// Whether a deflated entry's raw stream can be read whole and inflated in
// one call: its stated facts there, and its compressed size a bound (no
// larger than the archive, or than any deflate stream of the stated size
// could be). Otherwise the stream read names the fault, as it always has.
bool RawReadable(std::uint64_t Size, std::uint64_t CompressedSize, std::uint64_t ArchiveSize) {
  return Size != 0 && CompressedSize != 0 && CompressedSize <= ArchiveSize && CompressedSize <= 2 * Size + 65536;
}

// A deflated entry's raw bytes, read whole by libzip, with its stated size
// and checksum, for UnpackEntry to inflate in one call.
std::optional<TFetchedEntry> RawOf(zip_t* Zip, zip_uint64_t Index, const zip_stat_t& Stat, std::uint64_t ArchiveSize) {
  constexpr zip_uint64_t Want = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
  if ((Stat.valid & Want) != Want || !RawReadable(Stat.size, Stat.comp_size, ArchiveSize)) return std::nullopt;
  TFetchedEntry Raw{std::vector<std::uint8_t>(static_cast<std::size_t>(Stat.comp_size)), true, Stat.size, Stat.crc};
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> File(zip_fopen_index(Zip, Index, ZIP_FL_COMPRESSED), zip_fclose);
  if (!File || zip_fread(File.get(), Raw.Bytes.data(), Raw.Bytes.size()) != static_cast<zip_int64_t>(Raw.Bytes.size()))
    return std::nullopt;
  return Raw;
}

// A .pk3/.zip archive. Its directory is read once when it is opened, by the
// program's own reader (ZipDirectory.h): the names that are data paths
// (climbing, absolute, with a drive or a backslash they are not; nor are
// folders), sorted in one pool. An entry is read by the program itself
// when everything about it adds up (its record, its local header, its data
// inflating to its stated size and checksum), else by libzip, opened for
// that read, which names the fault as it always has; so no file stays open.
// An archive that the reader refuses is opened by libzip as before, its
// names indexed from libzip's records, libzip kept open for its reads.
class TArchiveSource : public TDataFiles::TSource {
public:
  TArchiveSource(std::string Name, std::vector<std::uint8_t> Bytes)
      : TSource(std::move(Name)), Bytes_(std::move(Bytes)), Zip_(nullptr, zip_discard) {}

  // The first part of opening the file (FileName not empty) or the bytes:
  // its size, and its directory by the program's own reader (with Own).
  // It touches nothing but this source, so that archives are read side by
  // side; Open then finishes on the stack's thread.
  void Prepare(const std::string& FileName, TDirectoryReader Reader) {
    File_ = FileName;
    Reader_ = Reader;
    try {
      PrepareHere();
    } catch (...) {
      Retry_ = true;  // Open does it again, where a failure raises as it always has
    }
  }

  // The rest, on the stack's thread: libzip opens an archive that the
  // program's reader did not read. The reason on failure.
  std::optional<std::string> Open() {
    if (Retry_) {
      Retry_ = Empty_ = Read_ = false;
      ArchiveSize_ = 0;
      DiskFile_.clear();
      PrepareHere();
    }
    if (Empty_) return "an empty file";
    if (Read_) return std::nullopt;
    std::string Reason;
    Zip_ = OpenZip(Reason);
    if (!Zip_) return Reason;
    const zip_int64_t Count = zip_get_num_entries(Zip_.get(), 0);
    std::vector<std::pair<std::string, std::uint32_t>> Names;
    for (zip_int64_t I = 0; I < Count && I <= std::numeric_limits<std::uint32_t>::max(); ++I) {
      const char* Member = zip_get_name(Zip_.get(), static_cast<zip_uint64_t>(I), ZIP_FL_ENC_RAW);
      if (Member && IsDataPath(Member)) Names.emplace_back(Member, static_cast<std::uint32_t>(I));
    }
    Directory_.Assign(std::move(Names));
    return std::nullopt;
  }

  std::optional<std::string> HoldingFile(const std::string&) const override {
    // An archive held in memory has no file to name, so finding an entry in it does not call
    // OnFileFound.
    if (DiskFile_.empty()) return std::nullopt;
    return DiskFile_;
  }

  std::optional<std::string> Find(std::string_view Path) const override {
    if (const auto I = Directory_.Find(Path, true)) return std::string(Directory_.Name(*I));
    return std::nullopt;
  }

  std::vector<std::uint8_t> Read(const std::string& Path) const override {
    const auto I = Directory_.Find(Path, false);
    if (!I) RaiseInOutError(ioFileNotFound);
    if (auto Direct = ReadDirectly(*I, true)) return std::move(Direct->Bytes);
    return WithZip(*I, Path, [&](zip_t* Zip, zip_uint64_t Index) {
      const zip_stat_t Stat = Stated(Zip, Index, Name, Path);
      if (Stat.comp_method == ZIP_CM_DEFLATE)
        if (auto Raw = RawOf(Zip, Index, Stat, ArchiveSize_))
          if (auto Whole = UnpackEntry(std::move(*Raw))) return std::move(*Whole);
      return Streamed(Zip, Index, Stat, Name, Path);
    });
  }

  std::optional<TFetchedEntry> Fetch(const std::string& Path) const override {
    const auto I = Directory_.Find(Path, false);
    if (!I) return std::nullopt;
    try {
      if (auto Direct = ReadDirectly(*I, false)) return Direct;
      return WithZip(*I, Path, [&](zip_t* Zip, zip_uint64_t Index) {
        const zip_stat_t Stat = Stated(Zip, Index, Name, Path);
        if (Stat.comp_method == ZIP_CM_DEFLATE)
          if (auto Raw = RawOf(Zip, Index, Stat, ArchiveSize_)) return std::move(*Raw);
        // A stored entry, or one that the stream read is to judge: read here.
        return TFetchedEntry{Streamed(Zip, Index, Stat, Name, Path), false, 0, 0};
      });
    } catch (...) {
      return std::nullopt;  // Read says why, when it is asked
    }
  }

  std::optional<std::uint64_t> Size(const std::string& Path) const override {
    const auto I = Directory_.Find(Path, false);
    if (!I) return std::nullopt;
    if (!Zip_) {
      const std::unique_ptr<TArchiveBytes> Archive = Bytes();
      if (const auto Facts = Directory_.Facts(*I, *Archive)) return Facts->Size;
    }
    try {
      return WithZip(*I, Path, [&](zip_t* Zip, zip_uint64_t Index) -> std::optional<std::uint64_t> {
        zip_stat_t Stat;
        zip_stat_init(&Stat);
        if (zip_stat_index(Zip, Index, 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_SIZE)) return std::nullopt;
        return static_cast<std::uint64_t>(Stat.size);
      });
    } catch (const Exception&) {
      return std::nullopt;
    }
  }

  void List(std::string_view Folder, std::vector<std::string>& Entries) const override {
    const std::string Prefix = Folder.empty() ? std::string() : LowerCase(Folder) + "/";
    for (std::size_t I = Directory_.LowerBound(Prefix); I < Directory_.Count() && Directory_.LowerStartsWith(I, Prefix);) {
      const std::string_view Rest = Directory_.Name(I).substr(Prefix.size());
      const std::size_t Slash = Rest.find('/');
      if (Slash == std::string_view::npos) {
        Entries.emplace_back(Rest);
        ++I;
        continue;
      }
      const std::string_view Sub = Rest.substr(0, Slash + 1);
      Entries.emplace_back(Sub);
      // Past everything inside that sub-folder: '0' follows '/'.
      std::string Next = Prefix + LowerCase(Sub);
      Next.back() = '/' + 1;
      I = Directory_.LowerBound(Next);
    }
  }

private:
  void PrepareHere() {
    if (!File_.empty()) {
      std::error_code SizeError;
      if (fs::is_regular_file(PathOf(File_), SizeError) && fs::file_size(PathOf(File_), SizeError) == 0 && !SizeError) {
        Empty_ = true;
        return;
      }
      // Unknown (0) leaves every entry to the stream read.
      const std::uintmax_t Size = fs::file_size(PathOf(File_), SizeError);
      ArchiveSize_ = SizeError ? 0 : static_cast<std::uint64_t>(Size);
      DiskFile_ = File_;
    } else if (Bytes_.empty()) {
      Empty_ = true;
      return;
    } else {
      ArchiveSize_ = Bytes_.size();
    }
    if (Reader_ == TDirectoryReader::Own) {
      try {
        const std::unique_ptr<TArchiveBytes> Archive = Bytes();
        Read_ = Archive->Ok() && !Directory_.Read(*Archive, [](std::string_view Name) { return IsDataPath(Name); });
      } catch (const std::exception&) {
        Read_ = false;  // libzip then tries, and says what it finds
      }
    }
    if (!Read_) Directory_.Assign({});
  }

  // The archive's bytes, its file opened for as long as the result lives.
  std::unique_ptr<TArchiveBytes> Bytes() const {
    return DiskFile_.empty() ? std::make_unique<TArchiveBytes>(std::span<const std::uint8_t>(Bytes_))
                             : std::make_unique<TArchiveBytes>(DiskFile_);
  }

  TZipFile OpenZip(std::string& Reason) const {
    zip_error_t Error;
    zip_error_init(&Error);
    TZipFile Zip(nullptr, zip_discard);
    if (!DiskFile_.empty()) {
      int Code = 0;
      Zip.reset(zip_open(DiskFile_.c_str(), ZIP_RDONLY, &Code));
      if (!Zip) zip_error_set(&Error, Code, errno);
    } else if (zip_source_t* Source = zip_source_buffer_create(Bytes_.data(), Bytes_.size(), 0, &Error)) {
      Zip.reset(zip_open_from_source(Source, ZIP_RDONLY, &Error));
      if (!Zip) zip_source_free(Source);
    }
    if (!Zip) Reason = zip_error_strerror(&Error);
    zip_error_fini(&Error);
    return Zip;
  }

  // Entry I read by the program itself, when everything about it adds up:
  // its record as indexed, neither encrypted nor of another method than
  // stored and deflated, within MaxEntrySize, its data inside the archive;
  // a stored entry with its checksum; a deflated one's raw stream (Whole
  // false, for Fetch) or inflated in one call to its stated size with its
  // checksum (Whole, as Deflated false). Nothing otherwise: libzip then
  // reads it and names the fault, as it always has.
  std::optional<TFetchedEntry> ReadDirectly(std::size_t I, bool Whole) const {
    if (Zip_) return std::nullopt;
    const std::unique_ptr<TArchiveBytes> Archive = Bytes();
    const std::optional<TZipEntryFacts> Facts = Directory_.Facts(I, *Archive);
    if (!Facts || Facts->Encrypted() || (Facts->Method != ZIP_CM_STORE && Facts->Method != ZIP_CM_DEFLATE) ||
        Facts->Size > MaxEntrySize)
      return std::nullopt;
    // The data follows the local header's name and extra field, whose
    // lengths the local header gives.
    std::uint8_t Local[30];
    if (!Archive->Read(Facts->LocalOffset, Local, sizeof Local)) return std::nullopt;
    const std::uint64_t Data = Facts->LocalOffset + sizeof Local + (Local[26] | Local[27] << 8) + (Local[28] | Local[29] << 8);
    if (Data > Archive->Size() || Facts->CompressedSize > Archive->Size() - Data) return std::nullopt;
    if (Facts->Method == ZIP_CM_STORE) {
      if (Facts->CompressedSize != Facts->Size) return std::nullopt;
      TFetchedEntry Stored{std::vector<std::uint8_t>(static_cast<std::size_t>(Facts->Size)), false, 0, 0};
      if (!Archive->Read(Data, Stored.Bytes.data(), Stored.Bytes.size()) ||
          libdeflate_crc32(0, Stored.Bytes.data(), Stored.Bytes.size()) != Facts->Checksum)
        return std::nullopt;
      return Stored;
    }
    if (!RawReadable(Facts->Size, Facts->CompressedSize, ArchiveSize_)) return std::nullopt;
    TFetchedEntry Raw{std::vector<std::uint8_t>(static_cast<std::size_t>(Facts->CompressedSize)), true, Facts->Size,
                      Facts->Checksum};
    if (!Archive->Read(Data, Raw.Bytes.data(), Raw.Bytes.size())) return std::nullopt;
    if (!Whole) return Raw;
    auto Bytes = UnpackEntry(std::move(Raw));
    if (!Bytes) return std::nullopt;
    return TFetchedEntry{std::move(*Bytes), false, 0, 0};
  }

  // Do(zip, index) on entry I by libzip: its own handle, or one opened for
  // this and closed after it. The entry is found there by its name, the
  // first that the archive's directory holds (an archive changed since it
  // was opened may no longer hold it: not found, as a loose file gone).
  template <class TDo>
  std::invoke_result_t<TDo, zip_t*, zip_uint64_t> WithZip(std::size_t I, const std::string& Path, TDo Do) const {
    if (Zip_) return Do(Zip_.get(), static_cast<zip_uint64_t>(Directory_.Place(I)));
    std::string Reason;
    const TZipFile Zip = OpenZip(Reason);
    if (!Zip) RaiseRefused(Name, Path, "unreadable entry (" + Reason + ")");
    const std::string_view Wanted = Directory_.Name(I);
    const zip_int64_t Count = zip_get_num_entries(Zip.get(), 0);
    for (zip_int64_t Index = 0; Index < Count; ++Index) {
      const char* Member = zip_get_name(Zip.get(), static_cast<zip_uint64_t>(Index), ZIP_FL_ENC_RAW);
      if (Member && Wanted == Member) return Do(Zip.get(), static_cast<zip_uint64_t>(Index));
    }
    RaiseInOutError(ioFileNotFound);
  }

  std::vector<std::uint8_t> Bytes_;  // the archive in memory, when opened from bytes
  std::uint64_t ArchiveSize_ = 0;   // its size in bytes, 0 when unknown
  std::string DiskFile_;            // the file it was opened from; empty for bytes in memory
  TZipDirectory Directory_;
  TZipFile Zip_;  // libzip's handle, for an archive that the program's reader refused
  std::string File_;  // as Prepare was given it
  TDirectoryReader Reader_ = TDirectoryReader::Own;
  bool Empty_ = false, Read_ = false, Retry_ = false;
};

// Prepares each source with its file, side by side on a few threads when
// there are many: the directories of a folder of a thousand archives are
// read in a fraction of the time. A thread that cannot be had is no fault:
// the others, or this one, do its share.
void PrepareAll(std::vector<std::unique_ptr<TArchiveSource>>& Sources, const std::vector<std::string>& Files) {
  std::atomic<std::size_t> Next{0};
  auto Work = [&] {
    for (std::size_t I; (I = Next++) < Sources.size();) Sources[I]->Prepare(Files[I], TDirectoryReader::Own);
  };
  const std::size_t Wanted = std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, Sources.size() / 16});
  std::vector<std::thread> Helpers;
  for (std::size_t I = 1; I < Wanted; ++I) {
    try {
      Helpers.emplace_back(Work);
    } catch (const std::exception&) {
      break;
    }
  }
  Work();
  for (std::thread& Helper : Helpers) Helper.join();
}
}  // namespace

// Works on its argument alone, without the archive. Nothing means that the bytes did not inflate
// to exactly the stated size and checksum; TArchiveSource::Read then turns to the stream for the
// reason.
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
  // Inflating to the right length doesn't prove the content, so the CRC-32 stated in the archive
  // is compared as well.
  if (libdeflate_crc32(0, Bytes.data(), Bytes.size()) != Entry.Checksum) return std::nullopt;
  return Bytes;
}

// ---------------------------------------------------------------- the stack

TDataFiles::TDataFiles() = default;
TDataFiles::~TDataFiles() = default;
void TDataFiles::Clear() {
  Sources_.clear();
  Changed();
}

void TDataFiles::Message(const std::string& Line) const {
  if (OnMessage) {
    OnMessage(Line);
    return;
  }
  std::fprintf(stderr, "kelvarin: %s\n", Line.c_str());
  std::fflush(stderr);
}

void TDataFiles::AddFolder(const std::string& Folder, const std::string& Mount, bool AnyLink) {
  Sources_.push_back(MakeFolderSource(Folder, IsDataPath(Mount) ? Mount : std::string(), AnyLink));
  Changed();
}

void TDataFiles::AddDataFolder(const std::string& Folder) {
  Sources_.push_back(MakeFolderSource(Folder, "", true, "."));
  Changed();
}

bool TDataFiles::AddArchiveSource(std::unique_ptr<TSource> Source, const std::string& Name) {
  if (auto Failure = static_cast<TArchiveSource&>(*Source).Open()) {
    Message(Name + ": not a readable archive (" + *Failure + "), skipped");
    return false;
  }
  Sources_.push_back(std::move(Source));
  Changed();
  return true;
}

bool TDataFiles::AddArchive(const std::string& FileName) {
  auto Source = std::make_unique<TArchiveSource>(NameOf(PathOf(FileName).filename()), std::vector<std::uint8_t>());
  Source->Prepare(FileName, TDirectoryReader::Own);
  return AddArchiveSource(std::move(Source), FileName);
}

bool TDataFiles::AddArchive(const std::string& Name, std::vector<std::uint8_t> Bytes, TDirectoryReader Reader) {
  auto Source = std::make_unique<TArchiveSource>(Name, std::move(Bytes));
  Source->Prepare("", Reader);
  return AddArchiveSource(std::move(Source), Name);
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
    std::vector<std::unique_ptr<TArchiveSource>> Opened;
    std::vector<std::string> Files;
    for (const std::string& Name : Archives) {
      Opened.push_back(std::make_unique<TArchiveSource>(Name, std::vector<std::uint8_t>()));
      Files.push_back(NameOf(Place / PathOf(Name)));
    }
    PrepareAll(Opened, Files);
    for (std::size_t I = 0; I < Opened.size(); ++I) AddArchiveSource(std::move(Opened[I]), Files[I]);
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
  // Counts down from the newest source, and the first that has the file ends the search. The
  // decrement inside the test lets the unsigned index stop at 0 without wrapping.
  for (std::size_t I = Sources_.size(); I-- > 0;)
    if (auto Spelled = Sources_[I]->Find(Path)) {
      TDataFile File{I, Sources_[I]->Name, std::move(*Spelled)};
      // Tell lets a caller look something up without it being recorded. For an archive entry the
      // archive's file is reported, not the entry.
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
  // Unlike the neighbours, which return nothing for an index beyond the stack, Read raises, since
  // it has no empty answer to give.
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
  // Going from the top down, emplace keeps the first spelling it meets, so the top source's wins.
  // A folder's key ends in '/', so a folder and a file of the same name stay two entries.
  for (std::size_t I = Sources_.size(); I-- > 0;) {
    std::vector<std::string> Entries;
    Sources_[I]->List(*Path, Entries);
    // The move is safe beside LowerCase(Entry): std::move is just a cast, and emplace takes the
    // string after both arguments have been evaluated.
    for (std::string& Entry : Entries) Merged.emplace(LowerCase(Entry), std::move(Entry));
  }
  std::vector<std::string> Result;
  Result.reserve(Merged.size());
  // The map hands the entries over in the order of their lower-cased names, which is the order
  // callers get.
  for (auto& [Key, Entry] : Merged) Result.push_back(std::move(Entry));
  return Result;
}

std::vector<std::string> TDataFiles::SourceNames() const {
  std::vector<std::string> Names;
  for (const auto& Source : Sources_) Names.push_back(Source->Name);
  return Names;
}
