/*
 * Settles which folder the sample data is read from and words the messages about that choice.
 * ChooseDataFolder tests folders in order with HoldsSampleData and stops at the first hit; its
 * candidates have the form that DataFolderCandidates builds from the result of ProgramFolder. The
 * TDataFolder it returns keeps how the folder was found and, when the search went past the working
 * directory, the folders that were tried. ReportLine and MissingTextureLine build their text from
 * that record alone and do not look at the disk again.
 */
#include "DataFolder.h"

#include "ImageFiles.h"
#include "LoadContext.h"
#include "RunTime.h"
#include "Utf8.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <system_error>

// The installed data folder from the installed program's folder, set by the
// build from its install directories.
#ifndef KELVARIN_INSTALLED_DATA
#define KELVARIN_INSTALLED_DATA "../share/kelvarin"
#endif

namespace {

namespace fs = std::filesystem;

// The folder as the messages and the report show it, without a closing
// separator.
std::string Shown(const std::string& Folder) {
  // Normalising works on the text alone: "/opt/bin/../share/kelvarin" becomes
  // "/opt/share/kelvarin" whether or not it exists. The loop stops at one character, so the root
  // "/" stays.
  std::string Text = Utf8Name(Utf8Path(Folder).lexically_normal());
  while (Text.size() > 1 && (Text.back() == '/' || Text.back() == PathSeparator)) Text.pop_back();
  return Text;
}

std::string Quoted(const std::string& Folder) {
  std::string Text = "\"";
  Text += Shown(Folder);
  Text += '"';
  return Text;
}

std::string QuotedList(const std::vector<std::string>& Folders) {
  std::string Text;
  for (const std::string& Folder : Folders) {
    if (!Text.empty()) Text += ", ";
    Text += Quoted(Folder);
  }
  return Text;
}

std::string WithSeparator(std::string Folder) {
  if (!Folder.empty() && Folder.back() != '/' && Folder.back() != PathSeparator) Folder += PathSeparator;
  return Folder;
}

}  // namespace

bool HoldsSampleData(const std::string& Folder) {
  // The error_code overloads report a missing or unreadable folder as false instead of throwing.
  std::error_code Error;
  if (!fs::is_directory(Utf8Path(Folder), Error)) return false;
  // The folder as a data folder of its own, without a stack.
  const TLoadContext Alone(Folder);
  const TFileScope Scope(Alone, "");
  for (const char* Name : RoomTextureFiles)
    if (FindImage(Scope, Name)) return true;
  return fs::is_directory(Utf8Path(Folder) / "md3", Error);
}

std::string ProgramFolder() {
  char* Base = SDL_GetBasePath();
  if (!Base) return {};
  // SDL hands over ownership of Base, so it is copied before SDL_free releases it.
  std::string Folder = Base;
  SDL_free(Base);
  return WithSeparator(Folder);
}

std::vector<std::string> DataFolderCandidates(const std::string& ProgramFolder) {
  if (ProgramFolder.empty()) return {};
  const fs::path Program = Utf8Path(ProgramFolder);
  std::vector<std::string> Folders;
  for (const fs::path& Folder : {Program, Program / "data", Program / Utf8Path(KELVARIN_INSTALLED_DATA)})
    Folders.push_back(Shown(Utf8Name(Folder)));
  return Folders;
}

TDataFolder ChooseDataFolder(const std::string& Given, const std::string& WorkingDirectory,
                             const std::vector<std::string>& Candidates) {
  // A given folder is taken without a test, even if it holds nothing. Looked stays empty here and
  // in the next return.
  if (!Given.empty()) return {Given, TDataFolder::TFrom::Given, {}};
  if (HoldsSampleData(WorkingDirectory)) return {WorkingDirectory, TDataFolder::TFrom::WorkingDirectory, {}};
  // The working directory must come first, as ReportLine names it through Looked.front().
  std::vector<std::string> Looked{WorkingDirectory};
  Looked.insert(Looked.end(), Candidates.begin(), Candidates.end());
  for (const std::string& Folder : Candidates)
    if (HoldsSampleData(Folder)) return {Folder, TDataFolder::TFrom::Found, Looked};
  return {WorkingDirectory, TDataFolder::TFrom::Nowhere, Looked};
}

std::string TDataFolder::ReportLine() const {
  switch (From) {
    case TFrom::Found:
      return "data folder " + Quoted(Folder) + ": the working directory " + Quoted(Looked.front()) +
             " holds no room texture and no md3/";
    case TFrom::Nowhere:
      return "data folder " + Quoted(Folder) + ", the working directory: none of " + QuotedList(Looked) +
             " holds a room texture or md3/";
    default: return {};
  }
}

namespace {

// What the room draws with each of its textures.
std::string SurfacesOf(const std::string& File) {
  // The comparison is by content, and the phrases follow the order of RoomTextureFiles: reordering
  // that array means reordering these too.
  if (File == RoomTextureFiles[0]) return "the mirror glass is";
  if (File == RoomTextureFiles[1]) return "the floor and the ceiling are";
  if (File == RoomTextureFiles[2]) return "the walls are";
  return "its surfaces are";
}

}  // namespace

std::string TDataFolder::MissingTextureLine(const std::string& File) const {
  const std::string Where = From == TFrom::Nowhere ? "in none of " + QuotedList(Looked)
                                                   : "not in the data folder " + Quoted(Folder);
  return File + ": missing (" + Where + "), " + SurfacesOf(File) + " drawn white";
}

