// The data files of the scene: a stack of sources, each a plain folder or a
// .pk3/.zip archive, through which every model, skin, animation.cfg and image
// is read. A file is named by its path from the data root, '/' between the
// parts ("models/players/x/head.tga"); the top source that holds it wins,
// and within a source the path as written wins over one that differs from
// it in ASCII case only.
//
// No path ever leaves its source: a path (or an archive member name) with an
// empty, "." or ".." part, a leading '/', a backslash, a colon (drive
// letters) or a NUL byte is never found. Opening an archive reads its
// central directory only, into a compact index of its names
// (ZipDirectory.h); no file stays open. An entry is read and inflated when
// it is read, bounded by MaxEntrySize, by the program itself, or by libzip
// where something about it does not add up, which names the fault.
#pragma once

#include "ByteReader.h"
#include "DataPaths.h"
#include "RunTime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How an archive's directory is read: by the program's own reader, which
// leaves an archive it refuses to libzip, or by libzip alone, as such an
// archive is (the tests and the fuzzing compare the two).
enum class TDirectoryReader { Own, Libzip };

// A file that the stack refuses (an archive entry too large, inflating
// beyond its size, encrypted, of an unknown method or damaged; a loose file
// too large): raises the load error naming the source and the file, in one
// line, "pak0.pk3:models/x.tga: refused, it is encrypted".
[[noreturn]] inline void RaiseRefused(const std::string& Source, const std::string& Path, const std::string& Why) {
  throw ELoadError(TLoadPlace{Source + ":" + Path, 0}, "refused, " + Why);
}

// Entries stating more than this are refused before anything is allocated.
inline constexpr std::uint64_t MaxEntrySize = 64ull << 20;
// Loose files larger than this are refused (far beyond any picture the
// readers accept).
inline constexpr std::uint64_t MaxLooseFileSize = 2ull << 30;

// An archive entry's bytes as fetched on the stack's own thread, to be
// made whole on any thread by UnpackEntry (libzip's handles are never
// shared between threads): a deflated entry's raw stream with its stated
// size and checksum, or a stored entry's bytes as Read gives them.
struct TFetchedEntry {
  std::vector<std::uint8_t> Bytes;
  bool Deflated = false;
  std::uint64_t Size = 0;      // deflated: the size stated
  std::uint32_t Checksum = 0;  // deflated: the CRC-32 stated
};

// The entry's bytes, on any thread: a deflated stream inflated in one call
// to exactly its stated size with a matching checksum, or a stored entry's
// bytes as they are. Nothing when it does not add up: Read, on the stack's
// thread, then reads the entry as always and names the fault.
std::optional<std::vector<std::uint8_t>> UnpackEntry(TFetchedEntry Entry);

// A file as found on the stack.
struct TDataFile {
  std::size_t SourceIndex = 0;  // position in the stack, 0 = bottom
  std::string Source;           // the archive's file name ("pak6-patch.pk3") or the folder as given
  std::string Path;             // the path as spelled in that source
  // "pak6-patch.pk3:models/players/x/head.tga", for the load report.
  std::string Name() const { return Source + ":" + Path; }
};

class TDataFiles {
public:
  TDataFiles();
  ~TDataFiles();
  TDataFiles(const TDataFiles&) = delete;
  TDataFiles& operator=(const TDataFiles&) = delete;

  // Where the one-line messages about sources go (a damaged archive, a
  // path that is neither folder nor archive); stderr, after the program's
  // name, when empty.
  std::function<void(const std::string& Line)> OnMessage;
  // While set, told of every file Find finds, by the file on disk that
  // holds it (HoldingFile; an archive in memory tells nothing): the load
  // context's recording, from which the viewer's reload learns which files
  // a player came from.
  std::function<void(const std::string& HoldingFile)> OnFileFound;

  // A plain folder on top of the stack; paths are relative to it. A folder
  // that does not exist simply holds nothing. With a Mount ("models/
  // players/robot", a data path), the folder's files appear under it, as if
  // the folder lay there: a player folder kept anywhere on disk. TDataFile::
  // Path is then the path within the folder. Symbolic links are followed
  // only where they stay inside the folder, unless AnyLink: the user's own
  // folders (the data folder, a player folder given by its path) are read
  // as the run time reads files, links leading anywhere.
  void AddFolder(const std::string& Folder, const std::string& Mount = "", bool AnyLink = false);
  // The data folder on top of the stack: the folder Folder on disk (the
  // working directory when empty), read as the user's own folders are
  // (AnyLink), which TDataFile::Source calls "." wherever it lies: the
  // load report names its files by their path from it.
  void AddDataFolder(const std::string& Folder);
  // A .pk3/.zip archive on top of the stack. False, with one message naming
  // it, when it cannot be opened or is damaged; the stack stays as it was.
  bool AddArchive(const std::string& FileName);
  // The same over an archive's bytes in memory (kept by the stack); Name is
  // what the messages and TDataFile::Source call it.
  bool AddArchive(const std::string& Name, std::vector<std::uint8_t> Bytes,
                  TDirectoryReader Reader = TDirectoryReader::Own);
  // The rule of a game's data folder: a .pk3/.zip file is one archive; a
  // folder is a data root: its own .pk3 files in ASCII order of their names
  // (a later one on top), then its loose files on top of them. False, with
  // a message, for a path that is neither (damaged archives inside a folder
  // are reported and skipped; the folder still counts).
  bool AddPack(const std::string& Path);

  // The file at Path, the top source first: in each source the path as
  // written, else the same path ignoring ASCII case (the first in byte
  // order if several match). Folders and non-regular files are not files.
  // Tell false: OnFileFound is not told (a look ahead of the reading
  // that will tell it).
  std::optional<TDataFile> Find(std::string_view Path, bool Tell = true) const;
  bool Exists(std::string_view Path) const { return Find(Path).has_value(); }

  // The whole file. Raises EInOutError as the run time does for a loose
  // file that cannot be read, ELoadError for a refused one (RaiseRefused).
  std::vector<std::uint8_t> Read(const TDataFile& File) const;
  // An archive entry's bytes fetched for UnpackEntry, the expensive part
  // (the inflating) left to any thread; what is fetched is what Read would
  // give once unpacked. Nothing for a loose file and for an entry that Read
  // refuses (Read is then left to say why).
  std::optional<TFetchedEntry> Fetch(const TDataFile& File) const;
  // The size the source gives for the file without reading it: a loose
  // file's size on disk, an entry's stated size (which Read never goes
  // beyond). Nothing when the source cannot tell.
  std::optional<std::uint64_t> Size(const TDataFile& File) const;
  // Where a loose file lies on disk, so that it can be read as the run time
  // reads files; nothing for an archive entry.
  std::optional<std::string> DiskPath(const TDataFile& File) const;
  // The file on disk that holds File: a loose file's DiskPath, else the
  // archive file it lies in; nothing for an archive read from memory.
  std::optional<std::string> HoldingFile(const TDataFile& File) const;

  // The entries of a folder of the stack ("" = the root, "models/players/"
  // or "models/players"), merged over every source: each name once ignoring
  // case, spelled as the top source spells it, sub-folders ending in '/';
  // sorted by their lower-cased names.
  std::vector<std::string> List(std::string_view Folder) const;

  // The sources, bottom first, as TDataFile::Source names them.
  std::vector<std::string> SourceNames() const;
  bool Empty() const { return Sources_.empty(); }
  void Clear();

  // What the stack holds now: a token made anew whenever a source is added
  // or the stack is cleared. Something read from the stack keeps it and
  // tells by it whether the stack is still the one it read (another
  // stack's token, or a later one, is never owner-equal to it).
  std::weak_ptr<const void> Holding() const { return Holding_; }

  class TSource;

private:
  void Message(const std::string& Line) const;
  void Changed() { Holding_ = std::make_shared<const int>(0); }
  std::shared_ptr<const int> Holding_ = std::make_shared<const int>(0);
  bool AddArchiveSource(std::unique_ptr<TSource> Source, const std::string& Name);
  std::vector<std::unique_ptr<TSource>> Sources_;  // bottom first
};
