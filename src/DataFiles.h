// The data files of the scene: a stack of sources, each a plain folder or a
// .pk3/.zip archive, through which every model, skin, animation.cfg and image
// is read. A file is named by its path from the data root, '/' between the
// parts ("models/players/x/head.tga"); the top source that holds it wins,
// and within a source the path as written wins over one that differs from
// it in ASCII case only.
//
// No path ever leaves its source: a path (or an archive member name) with an
// empty, "." or ".." part, a leading '/', a backslash, a colon (drive
// letters) or a NUL byte is never found. Archives are read with libzip, in
// memory: opening one reads its central directory only, and an entry is
// inflated when it is read, bounded by MaxEntrySize.
#pragma once

#include "platform/RunTime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// True for a path that may be looked up: relative, '/' between non-empty
// parts none of which is "." or "..", and no backslash, colon or NUL.
bool IsDataPath(std::string_view Path);

// Lower-cases the ASCII letters A to Z only.
std::string LowerCase(std::string_view Text);

class TDataFiles {
public:
  TDataFiles();
  ~TDataFiles();
  TDataFiles(const TDataFiles&) = delete;
  TDataFiles& operator=(const TDataFiles&) = delete;

  // Where the one-line messages about sources go (a damaged archive, a
  // path that is neither folder nor archive); stderr when empty.
  std::function<void(const std::string& Line)> OnMessage;

  // A plain folder on top of the stack; paths are relative to it. A folder
  // that does not exist simply holds nothing.
  void AddFolder(const std::string& Folder);
  // A .pk3/.zip archive on top of the stack. False, with one message naming
  // it, when it cannot be opened or is damaged; the stack stays as it was.
  bool AddArchive(const std::string& FileName);
  // The same over an archive's bytes in memory (kept by the stack); Name is
  // what the messages and TDataFile::Source call it.
  bool AddArchive(const std::string& Name, std::vector<std::uint8_t> Bytes);
  // The rule of a game's data folder: a .pk3/.zip file is one archive; a
  // folder is a data root: its own .pk3 files in ASCII order of their names
  // (a later one on top), then its loose files on top of them. False, with
  // a message, for a path that is neither (damaged archives inside a folder
  // are reported and skipped; the folder still counts).
  bool AddPack(const std::string& Path);

  // The file at Path, the top source first: in each source the path as
  // written, else the same path ignoring ASCII case (the first in byte
  // order if several match). Folders and non-regular files are not files.
  std::optional<TDataFile> Find(std::string_view Path) const;
  bool Exists(std::string_view Path) const { return Find(Path).has_value(); }
  // An image: Find of the path; else Find of the path with each other
  // extension of ".tga", ".jpg", ".png", ".bmp", in that order, in place of
  // its own (a last part without a dot gets each of the four appended).
  std::optional<TDataFile> FindImage(std::string_view Path) const;

  // The whole file. Raises EInOutError as the run time does for a loose
  // file that cannot be read, EArchiveError for a refused entry.
  std::vector<std::uint8_t> Read(const TDataFile& File) const;

  // The entries of a folder of the stack ("" = the root, "models/players/"
  // or "models/players"), merged over every source: each name once ignoring
  // case, spelled as the top source spells it, sub-folders ending in '/';
  // sorted by their lower-cased names.
  std::vector<std::string> List(std::string_view Folder) const;
  // Every models/players/NAME/ with a lower.md3, sorted by lower-cased name.
  std::vector<TPlayerInfo> ListPlayers() const;

  // The sources, bottom first, as TDataFile::Source names them.
  std::vector<std::string> SourceNames() const;

  class TSource;

private:
  void Message(const std::string& Line) const;
  bool AddArchiveSource(std::unique_ptr<TSource> Source, const std::string& Name);
  std::vector<std::unique_ptr<TSource>> Sources_;  // bottom first
};
