#include "ImageFiles.h"

#include "ImageKinds.h"
#include "LoadReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// The whole file; a file that cannot be opened or read raises.
std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
  TBinaryFile File(FileName);
  std::int64_t Size = File.Size();
  std::vector<std::uint8_t> Bytes;
  // No picture this program accepts needs more than its pixels, headers and
  // a colour table; a larger file is read no further than that.
  const std::int64_t Limit = std::int64_t{MaxPictureSide} * MaxPictureSide * 4 + (1 << 20);
  try {
    Bytes.resize(static_cast<std::size_t>(std::min(Size, Limit)));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  File.BlockRead(Bytes.data(), Bytes.size());
  File.Close();
  return Bytes;
}

// The image lookup over a way of finding a path.
template <class TFind>
std::optional<TDataFile> FindImageBy(TFind Find, std::string_view Path) {
  if (auto Found = Find(Path)) return Found;
  if (!IsDataPath(Path)) return std::nullopt;
  const std::span<const std::string_view> Extensions = ImageLookupOrder();
  const std::size_t Slash = Path.rfind('/');
  const std::size_t Dot = Path.rfind('.');
  const bool HasExtension = Dot != std::string_view::npos && (Slash == std::string_view::npos || Dot > Slash);
  const std::string_view Stem = HasExtension ? Path.substr(0, Dot) : Path;
  const std::string Own = HasExtension ? LowerCase(Path.substr(Dot)) : std::string();
  if (HasExtension && std::find(Extensions.begin(), Extensions.end(), Own) == Extensions.end()) return std::nullopt;
  for (std::string_view Extension : Extensions) {
    if (Extension == Own) continue;
    if (auto Found = Find(std::string(Stem).append(Extension))) return Found;
  }
  return std::nullopt;
}

// What the worker's picture is taken for: no picture yet and nothing
// said of one, so that a reader's picture made in a fresh one is the same.
bool Fresh(const TPicture& Picture) {
  return Picture.Width == 0 && Picture.Height == 0 && Picture.BitsPerPixel == 0 && Picture.FileBitsPerPixel == 0 &&
         Picture.Pixels.empty() && Picture.ImageSize == 0 && Picture.FailReason.empty();
}

// A file by its place on its stack: one loading's stacks (the context's, or
// the folder of its own that a scope opens for the same folder) agree on
// what lies there.
std::string KeyOf(const TDataFile& File) {
  return std::to_string(File.SourceIndex) + ":" + File.Source + ":" + File.Path;
}

// Reads the picture of a file found on the stack; raises what reading the
// stack raises (an archive's refusal of its entry).
TReadResult LoadFoundPicture(TPicture& Picture, const TDataFiles& Files, const TDataFile& File, TLoadAhead* Ahead) {
  if (TReadResult Ready; Ahead && Ahead->Take(File, Picture, Ready)) return Ready;
  if (const auto Disk = Files.DiskPath(File)) return LoadImage(Picture, *Disk);
  return ReadImage(Picture, File.Path, Files.Read(File));
}

}  // namespace

TReadResult LoadImage(TPicture& Picture, const std::string& FileName) {
  return GuardRead([&]() -> TReadResult {
    Picture.FreeImage();
    Picture.FailReason.clear();
    Picture.FileBitsPerPixel = 0;
    const TImageKind* Kind = ImageKindOf(FileName);
    if (!Kind) return Picture.Fail("unsupported extension");
    if (!FileExists(FileName)) return Picture.Fail("missing");
    std::vector<std::uint8_t> File;
    try {
      File = ReadWholeFile(FileName);
    } catch (const EOutOfMemory&) {
      throw;
    } catch (const Exception& E) {
      if (Kind->UnreadableBreaks) return TReadResult::Broken(E.what());
      return Picture.Fail("unreadable file");  // no picture, silently
    }
    return Kind->Read(Picture, File);
  });
}

std::optional<TDataFile> FindImage(const TDataFiles& Files, std::string_view Path) {
  return FindImageBy([&](std::string_view P) { return Files.Find(P); }, Path);
}

std::optional<TDataFile> FindImage(const TFileScope& Scope, std::string_view Name) {
  return FindImageBy([&](std::string_view P) { return Scope.Find(P); }, Name);
}

std::optional<TDataFile> FindImageFromRoot(const TFileScope& Scope, std::string_view Path) {
  return FindImageBy([&](std::string_view P) { return Scope.FindFromRoot(P); }, Path);
}

std::optional<TDataFile> FindNamedImage(const TFileScope& Scope, std::string_view Path, bool& FromRoot) {
  std::optional<TDataFile> Found = FindImageFromRoot(Scope, Path);
  FromRoot = Found.has_value();
  if (!FromRoot) Found = FindImage(Scope, LastPart(Path));
  return Found;
}

bool ReadFoundImage(TPicture& Picture, const TFileScope& Scope, const std::string& Asked, std::string_view Name,
                    const std::optional<TDataFile>& Found, TLoadAhead* Ahead) {
  if (!Found) {
    Scope.Loading().Report.Write("image " + Asked + ": missing");
    // No picture, as for any missing file.
    Picture.FreeImage();
    Picture.FailReason = ImageKindOf(Name) ? "missing" : "unsupported extension";
    return false;
  }
  const std::string Path = Scope.NameOf(*Found);
  std::string How = "image " + Path + ": ";
  const std::string FoundName = LastPart(Found->Path), Wanted = LastPart(Name);
  if (FoundName != Wanted)
    How = "image " + Path + " for \"" + std::string(Wanted) + "\": " +
          (UpperCase(FoundName) == UpperCase(Wanted) ? "found in other case, " : "found with another extension, ");
  const TLoadReport& Report = Scope.Loading().Report;
  TReadResult Result;
  // A failure keeps what was found for which name. An archive entry that is
  // refused (too large, inflating beyond its size, encrypted) is named in
  // one line and leaves its meshes untextured, as a picture the readers
  // reject does: the rest of the player loads.
  try {
    Result = LoadFoundPicture(Picture, Scope.Files(), *Found, Ahead);
  } catch (const ELoadError& E) {  // the stack refuses the file (RaiseRefused)
    Report.Write(How + "failed (" + E.what() + ")");
    std::fprintf(stderr, "kelvarin: %s\n", E.what());
    std::fflush(stderr);
    Picture.FreeImage();
    Picture.FailReason = "refused by its archive";
    return false;
  } catch (const std::bad_alloc&) {
    Result = TReadResult::Broken(EOutOfMemory().Message());
  } catch (const std::exception& E) {
    Result = TReadResult::Broken(E.what());
  }
  if (Result.IsBroken()) {
    Report.Write(How + "failed (" + Result.Reason + ")");
    throw ELoadError(TLoadPlace{Path, 0}, Result.Reason);
  }
  const bool Loaded = static_cast<bool>(Result);
  if (Loaded)
    Report.Write(How + std::to_string(Picture.Width) + " x " + std::to_string(Picture.Height) + ", " +
               std::to_string(Picture.FileBitsPerPixel) + " bits");
  else
    Report.Write(How + "rejected (" + (Picture.FailReason.empty() ? std::string("not readable") : Picture.FailReason) +
               ")");
  return Loaded;
}

bool LoadImageFile(const TLoadContext& Loading, TPicture& Picture, const std::string& Folder, const std::string& Name) {
  const TFileScope Scope(Loading, Folder);
  return ReadFoundImage(Picture, Scope, Scope.Asked(Name), Name, FindImage(Scope, Name));
}

// ---------------------------------------------------------------- decoded ahead

struct TLoadAhead::TJob {
  enum class TState { Waiting, Busy, Done, Taken };
  TState State = TState::Waiting;
  bool Picture = false;                  // a picture to decode, else bytes to inflate
  std::string DiskPath;                  // a loose picture, read by the worker
  std::string Path;                      // an archive entry's name in its archive
  std::optional<TFetchedEntry> Fetched;  // and its bytes as fetched
  bool Whole = false;                    // read through: the picture read or rejected, the bytes inflated
  TReadResult Result;
  TPicture Decoded;
  std::vector<std::uint8_t> Bytes;
};

TLoadAhead::TLoadAhead() = default;

TLoadAhead::~TLoadAhead() {
  {
    const std::lock_guard<std::mutex> Guard(Lock_);
    Stopping_ = true;
  }
  Changed_.notify_all();
  for (std::thread& Worker : Workers_) Worker.join();
}

void TLoadAhead::AddPicture(const TDataFiles& Files, const TDataFile& File) { Queue(Files, File, true); }

void TLoadAhead::Add(const TDataFiles& Files, const TDataFile& File) { Queue(Files, File, false); }

void TLoadAhead::Queue(const TDataFiles& Files, const TDataFile& File, bool Picture) {
  const std::string Key = KeyOf(File);
  {
    const std::lock_guard<std::mutex> Guard(Lock_);
    if (ByKey_.count(Key)) return;
  }
  const std::optional<std::string> Disk = Files.DiskPath(File);
  if (Disk && !Picture) return;  // read from disk where it is needed
  TJob Job;
  Job.Picture = Picture;
  if (Disk) {
    Job.DiskPath = *Disk;
  } else {
    Job.Fetched = Files.Fetch(File);
    if (!Job.Fetched) return;  // a refused entry: the reader says why
    Job.Path = File.Path;
  }
  std::size_t Waiting = 0;
  {
    const std::lock_guard<std::mutex> Guard(Lock_);
    ByKey_.emplace(Key, Jobs_.size());
    Jobs_.push_back(std::move(Job));
    Waiting = Jobs_.size() - Started_;
  }
  Changed_.notify_one();
  // A worker for each job that waits, up to the hardware's threads; none
  // to be had is no fault: the taker does the job itself.
  const std::size_t Most = std::max(1u, std::thread::hardware_concurrency());
  if (Workers_.size() < Most && Workers_.size() < Waiting) {
    try {
      Workers_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
    }
  }
}

TLoadAhead::TJob* TLoadAhead::NextWaiting() {
  while (Started_ < Jobs_.size() && Jobs_[Started_].State != TJob::TState::Waiting) ++Started_;
  return Started_ < Jobs_.size() ? &Jobs_[Started_] : nullptr;
}

void TLoadAhead::Run(TJob& Job) {
  try {
    if (!Job.DiskPath.empty()) {
      TPicture Picture;
      Job.Result = LoadImage(Picture, Job.DiskPath);
      Job.Decoded = std::move(Picture);
      Job.Whole = !Job.Result.IsBroken();
      return;
    }
    std::optional<std::vector<std::uint8_t>> Bytes = UnpackEntry(std::move(*Job.Fetched));
    Job.Fetched.reset();
    if (!Bytes) return;
    if (Job.Picture) {
      TPicture Picture;
      Job.Result = ReadImage(Picture, Job.Path, *Bytes);
      Job.Decoded = std::move(Picture);
      Job.Whole = !Job.Result.IsBroken();
    } else {
      Job.Bytes = std::move(*Bytes);
      Job.Whole = true;
    }
  } catch (...) {
    // Left to the reader, which reads the file again and reports it.
    Job.Whole = false;
    Job.Decoded = TPicture();
    Job.Bytes = {};
  }
}

void TLoadAhead::Work() {
  std::unique_lock<std::mutex> Guard(Lock_);
  while (true) {
    TJob* Job = nullptr;
    Changed_.wait(Guard, [&] { return Stopping_ || (Job = NextWaiting()) != nullptr; });
    if (Stopping_) return;
    Job->State = TJob::TState::Busy;
    Guard.unlock();
    Run(*Job);
    Guard.lock();
    Job->State = TJob::TState::Done;
    Changed_.notify_all();
  }
}

TLoadAhead::TJob* TLoadAhead::Claim(const TDataFile& File, bool Picture) {
  const std::string Key = KeyOf(File);
  std::unique_lock<std::mutex> Guard(Lock_);
  const auto Found = ByKey_.find(Key);
  if (Found == ByKey_.end()) return nullptr;
  TJob& Job = Jobs_[Found->second];
  if (Job.State == TJob::TState::Taken || Job.Picture != Picture) return nullptr;
  if (Job.State == TJob::TState::Waiting) {
    Job.State = TJob::TState::Busy;
    Guard.unlock();
    Run(Job);
    Guard.lock();
    Job.State = TJob::TState::Done;
  }
  Changed_.wait(Guard, [&] { return Job.State == TJob::TState::Done; });
  // A kept picture stays done, for the next Take to copy.
  if (!(Picture && KeepPictures_)) Job.State = TJob::TState::Taken;
  return Job.Whole ? &Job : nullptr;
}

void TLoadAhead::KeepPictures() {
  const std::lock_guard<std::mutex> Guard(Lock_);
  KeepPictures_ = true;
}

bool TLoadAhead::Take(const TDataFile& File, TPicture& Picture, TReadResult& Result) {
  if (!Fresh(Picture)) return false;
  TJob* Job = Claim(File, true);
  if (!Job) return false;
  bool Keep = false;
  {
    const std::lock_guard<std::mutex> Guard(Lock_);
    Keep = KeepPictures_;
  }
  if (Keep) {
    // Done jobs are no worker's any more: read without the lock.
    Picture = Job->Decoded;
    Result = Job->Result;
    return true;
  }
  Picture = std::move(Job->Decoded);
  Job->Decoded = TPicture();
  Result = std::move(Job->Result);
  return true;
}

std::optional<std::vector<std::uint8_t>> TLoadAhead::TakeBytes(const TDataFile& File) {
  TJob* Job = Claim(File, false);
  if (!Job) return std::nullopt;
  return std::move(Job->Bytes);
}
