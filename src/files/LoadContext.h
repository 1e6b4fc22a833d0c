// The load context: everything a loading reads through and tells, in one
// record handed to every loader. It holds the data-file stack, the load
// report of --verbose, the files found while a recording runs (what
// --watch learns a player's files from), and the data folder on disk, from
// which a relative folder and a stack without sources are read. The
// program entry builds it from the command line (BuildStack, PlayerFiles)
// and hands it to the main form, which owns it; a test makes its own.
// Nothing here, and no loader, reads through the process's working
// directory, unless a context is made without a data folder.
#pragma once

#include "DataFiles.h"
#include "LoadReport.h"
#include "LoadSummary.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TLoadContext {
public:
  // Folder: the data folder on disk (the program gives it absolute); empty,
  // the working directory, as for any relative path.
  explicit TLoadContext(std::string Folder = "");
  TLoadContext(const TLoadContext&) = delete;
  TLoadContext& operator=(const TLoadContext&) = delete;

  const std::string& Folder() const { return Folder_; }
  // A path on disk: a relative one taken from the data folder, an absolute
  // one as it is.
  std::string OnDisk(const std::string& Path) const;

  // The stack every file of the scene is read through: the data folder
  // ("." to TDataFile::Source) at the bottom, the packs over it and a
  // player folder given by its path on top (BuildStack). Left empty (the
  // tests that start the program without its command line), the loaders
  // read the folders they are given, as TFileScope says.
  TDataFiles Files;
  // The load report of --verbose.
  TLoadReport Report;
  // The problems its lines tell of, counted whether it is on or not (the
  // one line of a run without --verbose).
  TLoadSummary Summary;
  // What BuildStack built Files from: the packs in their order, and the
  // player folder given by its path on disk (empty: none), so that the
  // stack can be built again with more (a file dropped on the window).
  std::vector<std::string> Packs;
  std::string PlayerOnDisk;

  // While it lives, every file that the context's stacks find (TDataFiles::
  // OnFileFound: the file on disk that holds it) is added to Files, the
  // last recording made taking them while it lives.
  class TRecording {
  public:
    TRecording(TLoadContext& Loading, std::vector<std::string>& Files);
    ~TRecording();
    TRecording(const TRecording&) = delete;
    TRecording& operator=(const TRecording&) = delete;

  private:
    TLoadContext& Loading_;
    std::vector<std::string>* Before_;
  };

private:
  std::string Folder_;
  std::vector<std::string>* Recording_ = nullptr;
};

// Where a game's data root keeps its players and its weapons.
inline constexpr std::string_view PlayersFolder = "models/players/";
inline constexpr std::string_view WeaponsFolder = "models/weapons2/";

// A folder as the loaders are given one ("md3/", "models/players/x/", ""
// for the data folder, or a path on disk such as "/home/u/robot/"), and the
// files in it. A relative folder whose parts form a data path is that
// folder of the context's stack (when the stack holds sources; of the data
// folder alone when it holds none); any other folder (absolute, climbing)
// is looked up on disk (a relative one from the data folder) as a source of
// its own. Lookups go through the stack's rules either way: as written,
// else ignoring ASCII case; no name leaves the folder. Every file found is
// told to the context's recording, unless the scope is Quiet.
class TFileScope {
public:
  // Quiet: its lookups tell the recording nothing (a look ahead of the
  // reading, which tells it).
  TFileScope(const TLoadContext& Loading, const std::string& Folder, bool Quiet = false);
  ~TFileScope();
  TFileScope(const TFileScope&) = delete;
  TFileScope& operator=(const TFileScope&) = delete;

  // The file Name (a name or a relative path, '/' between its parts) in
  // the folder.
  std::optional<TDataFile> Find(std::string_view Name) const;
  // A file by its path from the data root ("models/players/x/skin.tga"),
  // when there is one: on a stack of packs, or for a folder that lies at
  // models/players/NAME/ or models/weapons2/NAME/ of the stack. The plain
  // data folder with its md3/ player has none: its skins find their images
  // in md3/ alone.
  std::optional<TDataFile> FindFromRoot(std::string_view Path) const;
  // The entries of the folder, as TDataFiles::List gives them.
  std::vector<std::string> List() const;

  const TDataFiles& Files() const { return *Files_; }
  const TLoadContext& Loading() const { return Loading_; }
  // What the load report and the messages call a file found here: the path
  // from the data folder for its files ("md3/head.md3"), the folder as
  // given and the name for a folder on disk of its own, and "source:path"
  // for every other source ("pak6-patch.pk3:models/players/x/head.tga").
  std::string NameOf(const TDataFile& File) const;
  // What they call a file asked for here: the folder as given and Name.
  std::string Asked(std::string_view Name) const { return Folder_ + std::string(Name); }

private:
  const TLoadContext& Loading_;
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
