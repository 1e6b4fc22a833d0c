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
#include "LoadReport.h"
#include "RunTime.h"

#include <array>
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

// An archive entry that is refused (too large, inflating beyond its size,
// encrypted, an unknown method, damaged); the message is one line naming
// the archive and the entry.
class EArchiveError : public Exception {
public:
  using Exception::Exception;
};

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

// A player folder models/players/NAME/ that has a lower model.
struct TPlayerInfo {
  std::string Name;                       // as spelled by the top source holding it
  std::vector<std::string> Skins;         // with all three of lower_/upper_/head_SKIN.skin
  std::vector<std::string> ModelSources;  // where lower, upper, head.md3 come from, each source once
  std::vector<int> Levels;                // levels of detail N >= 1 with lower_N.md3
};

// The skin files of a player: a skin NAME is the three files
// lower_NAME.skin, upper_NAME.skin and head_NAME.skin of its folder, one
// for each part, read in that order.
inline constexpr std::array<const char*, 3> SkinParts = {"lower", "upper", "head"};
// "lower_NAME.skin" for the part "lower".
std::string SkinFileName(std::string_view Part, std::string_view Skin);
// The skins among a folder's entries (as List gives them: each name once
// ignoring case) whose three files Exists finds, alphabetically: ASCII case
// ignored, ties in byte order.
std::vector<std::string> CompleteSkins(const std::vector<std::string>& Entries,
                                       const std::function<bool(const std::string& FileName)>& Exists);

// True for a path that may be looked up: relative, '/' between non-empty
// parts none of which is "." or "..", and no backslash, colon or NUL.
bool IsDataPath(std::string_view Path);

// Lower-cases the ASCII letters A to Z only.
std::string LowerCase(std::string_view Text);

// A path as the games' own files write some (a weapon's shader records, a
// shader's stage images: "models\weapons2\bfg\bfgtube"), each '\' read as
// '/'. The result is looked up as any path is: IsDataPath still refuses
// "..", absolute names and drive letters.
std::string ForwardSlashes(std::string_view Path);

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
  // The load report of what the program reads; only the program's own
  // stack (SceneFiles) is ever asked for it, by LoadReport.
  TLoadReport Report;
  // While set, told of every file Find finds, by the file on disk that
  // holds it (HoldingFile; an archive in memory tells nothing): the
  // viewer's reload learns so which files a player came from. The stacks
  // of TFileScope's own folders take SceneFiles' when they are made.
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
  // file that cannot be read, EArchiveError for a refused entry.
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
  // Every models/players/NAME/ with a lower.md3, sorted by lower-cased name.
  std::vector<TPlayerInfo> ListPlayers() const;

  // The sources, bottom first, as TDataFile::Source names them.
  std::vector<std::string> SourceNames() const;
  bool Empty() const { return Sources_.empty(); }
  void Clear();

  class TSource;

private:
  void Message(const std::string& Line) const;
  bool AddArchiveSource(std::unique_ptr<TSource> Source, const std::string& Name);
  std::vector<std::unique_ptr<TSource>> Sources_;  // bottom first
};

// ---------------------------------------------------------------- reading

// A file of the stack opened for block reads, as TBinaryFile reads one: a
// loose file is read from disk by TBinaryFile itself (so its messages and
// its memory use stay the run time's); an archive entry is inflated into
// memory when opened and read from there with the same rules and the same
// EInOutError codes (reading past the end: ioReadBeyondEnd; a negative
// seek: 131; use after Close: 103).
class TDataReader {
public:
  TDataReader(const TDataFiles& Files, const TDataFile& File);
  // With an archive entry's bytes read ahead (as Read gives them), when
  // there are some: the entry is not read again.
  TDataReader(const TDataFiles& Files, const TDataFile& File, std::optional<std::vector<std::uint8_t>> Ready);
  // Memory_ looks into Bytes_.
  TDataReader(const TDataReader&) = delete;
  TDataReader& operator=(const TDataReader&) = delete;
  void BlockRead(void* Buffer, std::size_t Count);
  std::size_t ReadSome(void* Buffer, std::size_t Count);
  void Seek(std::int64_t Position);
  std::int64_t Position();
  std::int64_t Size();
  void Close();

private:
  TBinaryFile Disk_;
  bool InMemory_ = false;
  std::vector<std::uint8_t> Bytes_;  // an archive entry's, read through Memory_
  TByteReader Memory_{Bytes_};
};

// Lines of a file of the stack, by TTextFile's rules.
using TDataTextFile = TLineReader<TDataReader>;

// ---------------------------------------------------------------- the scene's files

// The stack every file of the scene is read through, built from the command
// line before the main window is made: the data folder (the working
// directory, named ".") at the bottom, the packs over it in the order given,
// and a player folder given by its path on top. Empty until then (the tests
// that start the program without its command line): the loaders then read
// the folders they are given, as TFileScope says.
extern TDataFiles SceneFiles;

// While it lives, the files that SceneFiles finds (the files on disk that
// hold them, as OnFileFound tells them) are written into Files: what the
// viewer's reload and watch learn a player's files from.
class TRecordFiles {
public:
  explicit TRecordFiles(std::vector<std::string>& Files);
  ~TRecordFiles();
  TRecordFiles(const TRecordFiles&) = delete;
  TRecordFiles& operator=(const TRecordFiles&) = delete;

private:
  std::function<void(const std::string&)> Before_;
};

// A folder as the loaders are given one ("md3/", "models/players/x/", "" for
// the working directory, or a path on disk such as "/home/u/robot/"), and
// the files in it. A relative folder whose parts form a data path is that
// folder of SceneFiles (when SceneFiles holds sources; of the working
// directory alone when it holds none); any other folder (absolute, climbing)
// is looked up on disk as a source of its own. Lookups go through the
// stack's rules either way: as written, else ignoring ASCII case; no name
// leaves the folder.
class TFileScope {
public:
  // Quiet: its lookups tell SceneFiles.OnFileFound nothing (a look ahead
  // of the reading, which tells it).
  explicit TFileScope(const std::string& Folder, bool Quiet = false);
  ~TFileScope();
  TFileScope(const TFileScope&) = delete;
  TFileScope& operator=(const TFileScope&) = delete;

  // The file Name (a name or a relative path, '/' between its parts) in
  // the folder.
  std::optional<TDataFile> Find(std::string_view Name) const;
  // A file by its path from the data root ("models/players/x/skin.tga"),
  // when there is one: on a stack of packs, or for a folder that lies at
  // models/players/NAME/ of the stack. The plain data folder with its md3/
  // player has none: its skins find their images in md3/ alone.
  std::optional<TDataFile> FindFromRoot(std::string_view Path) const;
  // The entries of the folder, as TDataFiles::List gives them.
  std::vector<std::string> List() const;

  const TDataFiles& Files() const { return *Files_; }
  // What the load report and the messages call a file found here: the path
  // from the working directory for the data folder's files ("md3/head.md3"),
  // the folder as given and the name for a folder on disk of its own, and
  // "source:path" for every other source ("pak6-patch.pk3:models/players/x/
  // head.tga").
  std::string NameOf(const TDataFile& File) const;
  // What they call a file asked for here: the folder as given and Name.
  std::string Asked(std::string_view Name) const { return Folder_ + std::string(Name); }

private:
  std::string Folder_;
  std::unique_ptr<TDataFiles> Own_;  // a folder on disk of its own
  const TDataFiles* Files_ = nullptr;
  std::string Prefix_;               // the folder on Files_: "" or ending in '/'
  bool HasRoot_ = false;
  bool RootPaths_ = false;  // FindFromRoot looks on the stack
  bool Quiet_ = false;
};

// The loaders' file name split into its folder and its last part, at the
// last '/' (or the platform's separator).
std::pair<std::string, std::string> SplitFileName(const std::string& FileName);

// Builds SceneFiles from the command line: the data folder, then every
// pack (a damaged one is named on stderr and skipped), then the player:
// PlayerFolder (absolute, from --player DIR) lying at R/models/players/NAME/
// adds R as a folder; any other player folder is mounted as
// models/players/ its name /; a PlayerName names models/players/NAME/ of the
// stack, which must hold that folder. On success PlayerFolder is the data
// path of the player ("models/players/NAME/"), or stays empty when neither
// was given; gives the one line that says what is wrong otherwise.
std::string BuildSceneFiles(const std::vector<std::string>& Packs, std::string& PlayerFolder,
                            const std::string& PlayerName);

// The lines of --list-players: one per player of the stack,
// "NAME  skins: a, b  models: SOURCE  levels: 0, 1, 2".
std::vector<std::string> PlayerListLines(const TDataFiles& Files);
