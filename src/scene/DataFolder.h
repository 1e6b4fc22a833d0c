// Where the room textures, the sample player and the text panel's font are
// read from when the command line names no data folder: the working
// directory when it holds sample data, else the first folder beside the
// program that does: the program's own folder (the Windows zip, the exe
// beside its data), its data/ folder (a build tree) or ../share/kelvarin
// (an installed program). The folders are found from where the program
// lies, so an installed, a moved and a built program all find theirs.
#pragma once

#include <array>
#include <string>
#include <vector>

// The room's textures, as the room names them (read by the image lookup:
// another case or another extension is found too).
inline constexpr std::array<const char*, 3> RoomTextureFiles = {"texture02.jpg", "floor.jpg", "wall.jpg"};

// A folder holds sample data when the image lookup finds one of the room
// textures in it, or when it has a player folder md3/. What else is missing
// there is then named as it is read.
bool HoldsSampleData(const std::string& Folder);

// The folder the program's file lies in (SDL_GetBasePath: /proc/self/exe on
// Linux, the module's file name on Windows), ending in a path separator;
// empty when the system cannot tell.
std::string ProgramFolder();

// The folders beside the program where its data may lie, in the order they
// are tried: the program's folder, its data/ folder, and the installed data
// folder (../share/kelvarin from a bin/ folder). Empty for an empty
// program folder.
std::vector<std::string> DataFolderCandidates(const std::string& ProgramFolder);

struct TDataFolder {
  enum class TFrom {
    Given,             // --data
    WorkingDirectory,  // it holds sample data
    Found,             // a folder beside the program
    Nowhere,           // none holds sample data: the working directory
  };
  std::string Folder;  // absolute
  TFrom From = TFrom::WorkingDirectory;
  std::vector<std::string> Looked;  // the working directory and the candidates, for Found and Nowhere

  // The load report's line, empty where the folder is the one the user
  // chose or started in (as it always was, and said nothing).
  std::string ReportLine() const;
  // The line on stderr for a room texture that is missing (without the
  // program's name): the file, where it was looked for, and the surfaces
  // that are drawn white in its place.
  std::string MissingTextureLine(const std::string& File) const;
};

// Given (--data, absolute) wins; else the working directory when it holds
// sample data; else the first candidate that does; else the working
// directory.
TDataFolder ChooseDataFolder(const std::string& Given, const std::string& WorkingDirectory,
                             const std::vector<std::string>& Candidates);
