// Pictures from files: a file on disk read by the reader its extension
// chooses, and the image lookup of the skins and the room on the data-file
// stack (another extension of the table when the name's own is missing),
// with its line in the load report.
#pragma once

#include "DataFiles.h"
#include "LoadContext.h"
#include "Picture.h"
#include "RunTime.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Drops the picture, then reads the file with the reader its extension
// chooses (".bmp", ".jpg", ".tga", ".png" in any case); raises nothing.
// Rejected as "unsupported extension" for another, "missing" for no file;
// a BMP or TGA file that cannot be read is broken with the run time's
// error, a JPEG or PNG one rejected as "unreadable file".
TReadResult LoadImage(TPicture& Picture, const std::string& FileName);

// An image: Find of the path; else, when the path ends in one of the
// table's extensions (any case), Find of the path with each other of them,
// in the lookup order (".tga", ".jpg", ".png", ".bmp"), in place of its own
// (a last part without a dot gets each of them appended; any other
// extension none).
std::optional<TDataFile> FindImage(const TDataFiles& Files, std::string_view Path);
// The same in a folder (TFileScope::Find's rules).
std::optional<TDataFile> FindImage(const TFileScope& Scope, std::string_view Name);
// The same by a path from the data root, where the folder has one
// (TFileScope::FindFromRoot).
std::optional<TDataFile> FindImageFromRoot(const TFileScope& Scope, std::string_view Path);
// An image named by its path from the data root, as a skin line, a shader
// stage and a weapon's shader record name theirs: by that path where the
// folder has a root (FindImageFromRoot), else by its last part in the
// folder (FindImage). FromRoot says which found it.
std::optional<TDataFile> FindNamedImage(const TFileScope& Scope, std::string_view Path, bool& FromRoot);

// The files of a loading read ahead on worker threads, at most as many as
// the hardware has: a loader that knows which files it will read hands
// them over first (Add, AddPicture), then reads them one by one as always,
// taking what a worker made of each: an archive entry's bytes (TakeBytes),
// a picture decoded (Take, through ReadFoundImage). Every load-report line
// and every message stays with the reader, in its order, and so does every
// texture the scene makes of a picture; a worker only inflates and decodes. Whatever a worker cannot read through
// (a broken file, a refused entry, memory running out) is left to the
// reader, which reads it again itself as if nothing had been done ahead,
// and so reports exactly what it always has.
class TLoadAhead {
public:
  TLoadAhead();
  // Waits for the jobs under way; the others are dropped.
  ~TLoadAhead();
  TLoadAhead(const TLoadAhead&) = delete;
  TLoadAhead& operator=(const TLoadAhead&) = delete;

  // On the thread that owns Files, for a file the lookup found: an image
  // to be decoded (AddPicture), an archive entry to be inflated (Add; a
  // loose file is read where it is needed, as always). An entry's bytes are
  // fetched here (its archive's handle stays on this thread); a loose
  // picture is read by the worker. A file asked for before is not asked
  // again.
  void AddPicture(const TDataFiles& Files, const TDataFile& File);
  void Add(const TDataFiles& Files, const TDataFile& File);
  // The picture of File as a worker read it, into Picture (which must be a
  // fresh one) with what its reader made of it: true when a worker read it
  // through (read or rejected); false when it was never added, was taken
  // before, or did not read through (the caller reads it as always). Waits
  // for a worker busy with it; does the job here when none has started it.
  bool Take(const TDataFile& File, TPicture& Picture, TReadResult& Result);
  // The same for an entry's bytes: nothing unless a worker inflated them.
  std::optional<std::vector<std::uint8_t>> TakeBytes(const TDataFile& File);

private:
  struct TJob;
  static void Run(TJob& Job);
  void Queue(const TDataFiles& Files, const TDataFile& File, bool Picture);
  void Work();
  // The job to start next: the first that waits; null when none.
  TJob* NextWaiting();
  // File's job once done, taken (null: none, or taken before).
  TJob* Claim(const TDataFile& File, bool Picture);

  std::mutex Lock_;
  std::condition_variable Changed_;
  std::deque<TJob> Jobs_;  // in the order added; a deque keeps them in place
  std::map<std::string, std::size_t> ByKey_;
  std::size_t Started_ = 0;  // the jobs before this one no longer wait
  bool Stopping_ = false;
  std::vector<std::thread> Workers_;
};

// Reads an image that the lookup gave (Found; none: the picture is
// dropped) and writes its line of the load report; true when there is a
// picture. Asked is the name the report gives a missing picture; Name the
// name as the skin or the room wrote it (compared with the name found). A
// loose file is read as LoadImage reads it, an archive entry from its
// bytes, the reader chosen by the extension of the file found either way.
// With Ahead, the picture decoded ahead is taken when there is one. A
// broken picture raises ELoadError naming the file found; an entry that its
// archive refuses is named on stderr and leaves no picture, as a rejected
// one does.
bool ReadFoundImage(TPicture& Picture, const TFileScope& Scope, const std::string& Asked, std::string_view Name,
                    const std::optional<TDataFile>& Found, TLoadAhead* Ahead = nullptr);

// Reads a picture as skins and room textures name it: the file found by
// the image lookup in Folder (see TFileScope), or, when none is found, no
// picture; as ReadFoundImage reads it.
bool LoadImageFile(const TLoadContext& Loading, TPicture& Picture, const std::string& Folder, const std::string& Name);
