#include "Shader.h"

#include "LoadReport.h"
#include "RunTime.h"
#include "ShaderReader.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// Bytes of names and notes as the report prints them: control bytes
// (which a quoted name may hold) become '?'.
std::string Printable(std::string_view Text) {
  // Works byte for byte, so the length stays the same. Bytes from 0x80 up are left alone, which
  // keeps UTF-8 names whole.
  std::string Out(Text);
  for (char& C : Out)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) C = '?';
  return Out;
}

}  // namespace

// ---------------------------------------------------------------- rules

bool StageBlends(const TShaderStage& Stage) {
  // One and zero mean that the new colour simply replaces the old; every other pair counts as
  // blending, even where the result would look the same.
  return !(Stage.BlendSource == TBlendFactor::One && Stage.BlendDest == TBlendFactor::Zero);
}

// An opaque stage writes depth without being told to, so depthWrite makes a difference only for a
// blending one.
bool StageWritesDepth(const TShaderStage& Stage) { return !StageBlends(Stage) || Stage.DepthWrite; }

double ShaderSort(const TShader& Shader) {
  if (Shader.SortGiven) return Shader.Sort;
  // Only the first stage decides. If it blends and leaves depth alone, the shader sorts at 9, the
  // value of "additive"; otherwise, or without any stage, at 3, the value of "opaque".
  if (!Shader.Stages.empty() && StageBlends(Shader.Stages.front()) && !Shader.Stages.front().DepthWrite) return 9;
  return 3;
}

TReadResult ParseShaderScript(std::span<const std::uint8_t> Bytes, const std::string& Source, TShaderScript& Script) {
  return GuardRead([&] {
    Script = TShaderScript{};
    Script.Name = Source;
    Script.Bytes = Bytes.size();
    if (Bytes.size() > MaxScriptBytes)
      Script.End = TScriptEnd::TooLarge;
    else
      ReadShaderText(Bytes, Source, Script);
    if (Script.End == TScriptEnd::Complete) return TReadResult::Read();
    return TReadResult::Rejected(ScriptEndReason(Script));
  });
}

// ---------------------------------------------------------------- library

namespace {

// A script of the library as the loading thread found it, read and parsed
// on a worker: an archive entry's bytes fetched on the stack's thread (its
// archive's handles stay there) and unpacked, or a loose file read from
// disk, then parsed. Anything a worker cannot do through (a damaged entry,
// a file that cannot be read, memory running out) is left to the loading
// thread, which reads the script again as if nothing had been done ahead.
struct TScriptJob {
  enum class TState { Waiting, Busy, Done };
  TDataFile File;
  std::string Name;  // what From and the report call it
  std::optional<std::uint64_t> Stated;  // the size the source states
  std::optional<TFetchedEntry> Fetched;
  std::string DiskPath;
  TState State = TState::Waiting;
  bool Whole = false;
  TShaderScript Script;

  // Too large: not read.
  bool Skip() const { return Stated && *Stated > MaxScriptBytes; }
};

void ParseAhead(TScriptJob& Job) {
  try {
    std::optional<std::vector<std::uint8_t>> Bytes;
    if (Job.Fetched) {
      Bytes = UnpackEntry(std::move(*Job.Fetched));
      Job.Fetched.reset();
    } else if (!Job.DiskPath.empty()) {
      TBinaryFile File(Job.DiskPath);
      const std::int64_t Size = File.Size();
      if (Size < 0 || static_cast<std::uint64_t>(Size) > MaxScriptBytes) return;
      Bytes.emplace(static_cast<std::size_t>(Size));
      File.BlockRead(Bytes->data(), Bytes->size());
      File.Close();
    }
    if (!Bytes) return;
    // A script that breaks is read again by the loading thread, which
    // raises its failure.
    if (ParseShaderScript(*Bytes, Job.Name, Job.Script).IsBroken()) return;
    Job.Whole = true;
  } catch (...) {
    Job.Whole = false;
    Job.Script = TShaderScript();
  }
}

// The jobs in their order, parsed ahead on up to as many workers as the
// hardware has (none for a single script), a few at a time: the loading
// thread fetches a job's bytes just before the workers may take it, so
// that at most Window scripts are held besides the library.
std::size_t ReadingThreads() {
  return std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
}

class TScriptReading {
public:
  // Window: how many jobs are fetched ahead (0: twice the workers);
  // Fetched: how many of the first jobs were fetched already.
  TScriptReading(const TDataFiles& Files, std::vector<TScriptJob>& Jobs, std::size_t Window = 0,
                 std::size_t Fetched = 0)
      : Files_(&Files), Jobs_(Jobs), Ready_(Fetched), Published_(Fetched) {
    const std::size_t Threads = ReadingThreads();
    Window_ = Window ? Window : 2 * Threads;
    Ready(0);
    for (std::size_t I = 0; Jobs_.size() > 1 && I < std::min(Threads, Jobs_.size()); ++I) {
      try {
        Workers_.emplace_back([this] { Work(); });
      } catch (const std::exception&) {
        break;  // the loading thread does the jobs itself
      }
    }
  }
  ~TScriptReading() {
    {
      const std::lock_guard<std::mutex> Guard(Lock_);
      Stopping_ = true;
    }
    Changed_.notify_all();
    for (std::thread& Worker : Workers_) Worker.join();
  }
  TScriptReading(const TScriptReading&) = delete;
  TScriptReading& operator=(const TScriptReading&) = delete;

  // From now on the jobs not fetched yet are fetched from Files (the same
  // stack, on the thread that takes them), twice the workers ahead.
  void Resume(const TDataFiles& Files) {
    Files_ = &Files;
    Window_ = 2 * ReadingThreads();
  }

  // Job I once done (by a worker, or here when none has started it).
  TScriptJob& Take(std::size_t I) {
    Ready(I + 1);
    std::unique_lock<std::mutex> Guard(Lock_);
    TScriptJob& Job = Jobs_[I];
    if (Job.State == TScriptJob::TState::Waiting && Next_ == I) {
      ++Next_;
      Job.State = TScriptJob::TState::Busy;
      Guard.unlock();
      ParseAhead(Job);
      Guard.lock();
      Job.State = TScriptJob::TState::Done;
    }
    Changed_.wait(Guard, [&] { return Job.State == TScriptJob::TState::Done; });
    return Job;
  }

private:
  // Fetches the jobs up to Window past From, on this thread.
  void Ready(std::size_t From) {
    const std::size_t Until = std::min(Jobs_.size(), From + Window_);
    // The workers are woken only for jobs published now.
    if (Ready_ >= Until) return;
    for (; Ready_ < Until; ++Ready_) {
      TScriptJob& Job = Jobs_[Ready_];
      if (!Job.Skip()) {
        if (const auto Disk = Files_->DiskPath(Job.File))
          Job.DiskPath = *Disk;
        else
          Job.Fetched = Files_->Fetch(Job.File);
      }
      const std::lock_guard<std::mutex> Guard(Lock_);
      Published_ = Ready_ + 1;
    }
    Changed_.notify_all();
  }

  void Work() {
    std::unique_lock<std::mutex> Guard(Lock_);
    while (true) {
      Changed_.wait(Guard, [&] { return Stopping_ || Next_ < Published_; });
      if (Stopping_) return;
      TScriptJob& Job = Jobs_[Next_++];
      Job.State = TScriptJob::TState::Busy;
      Guard.unlock();
      ParseAhead(Job);
      Guard.lock();
      Job.State = TScriptJob::TState::Done;
      Changed_.notify_all();
    }
  }

  const TDataFiles* Files_;
  std::vector<TScriptJob>& Jobs_;
  std::size_t Window_ = 2;
  std::size_t Ready_ = 0;  // fetched (this thread's count)
  std::mutex Lock_;
  std::condition_variable Changed_;
  std::size_t Published_ = 0;  // fetched, as the workers see it
  std::size_t Next_ = 0;       // the next job to start
  bool Stopping_ = false;
  std::vector<std::thread> Workers_;
};

// The scripts of the stack in the library's order, as jobs; Tell: the
// lookups tell OnFileFound. Without Sizes the sizes stated are not asked
// for (an archive's are read from its file).
std::vector<TScriptJob> ScriptJobs(const TDataFiles& Files, const std::function<std::string(const TDataFile&)>& NameOf,
                                   bool Tell, bool Sizes = true) {
  std::vector<std::string> Names;
  for (const std::string& Entry : Files.List("scripts/")) {
    const std::string Lower = LowerCase(Entry);
    if (Lower.size() > 7 && Lower.compare(Lower.size() - 7, 7, ".shader") == 0) Names.push_back(Entry);
  }
  std::sort(Names.begin(), Names.end(),
            [](const std::string& A, const std::string& B) { return LowerCase(A) < LowerCase(B); });
  std::vector<TScriptJob> Jobs;
  for (const std::string& Name : Names) {
    const std::optional<TDataFile> File = Files.Find("scripts/" + Name, Tell);
    if (!File) continue;
    TScriptJob Job;
    Job.File = *File;
    Job.Name = NameOf ? NameOf(*File) : File->Name();
    if (Sizes) Job.Stated = Files.Size(*File);
    Jobs.push_back(std::move(Job));
  }
  return Jobs;
}

// Whether two lists of jobs are of the very same files under the same
// names.
bool SameScripts(const std::vector<TScriptJob>& A, const std::vector<TScriptJob>& B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const TScriptJob& X, const TScriptJob& Y) {
    return X.File.SourceIndex == Y.File.SourceIndex && X.File.Source == Y.File.Source && X.File.Path == Y.File.Path &&
           X.Name == Y.Name;
  });
}

}  // namespace

struct TShaderScriptsAhead::TState {
  std::weak_ptr<const void> Stack;  // what the stack held
  std::vector<TScriptJob> Jobs;
  std::optional<TScriptReading> Reading;  // over Jobs, which stay in place
};

TShaderScriptsAhead::TShaderScriptsAhead(const TDataFiles& Files,
                                         const std::function<std::string(const TDataFile&)>& NameOf) {
  try {
    auto State = std::make_unique<TState>();
    State->Stack = Files.Holding();
    State->Jobs = ScriptJobs(Files, NameOf, false, false);
    if (State->Jobs.empty()) return;
    // As many as the budget holds are fetched now, for the workers to go
    // through while this thread does other things. A deflated entry's
    // fetch states its size (asking the archive for it apart would read
    // it again); anything else is asked, as the library's loading asks.
    std::size_t Fetched = 0;
    std::uint64_t Bytes = 0;
    for (TScriptJob& Job : State->Jobs) {
      if (Bytes <= MaxScriptsAheadBytes) {
        if (const auto Disk = Files.DiskPath(Job.File)) {
          Job.DiskPath = *Disk;
        } else if (auto Entry = Files.Fetch(Job.File)) {
          Job.Stated = Entry->Deflated ? std::optional<std::uint64_t>(Entry->Size) : Files.Size(Job.File);
          Job.Fetched = std::move(Entry);
        }
        ++Fetched;
      }
      if (!Job.Stated) Job.Stated = Files.Size(Job.File);
      if (Job.Skip()) {
        Job.DiskPath.clear();
        Job.Fetched.reset();
      }
      Bytes += Job.Skip() ? 0 : Job.Stated.value_or(MaxScriptBytes);
    }
    State->Reading.emplace(Files, State->Jobs, Fetched, Fetched);
    State_ = std::move(State);
  } catch (...) {
    // Nothing ahead: the library's loading reads every script itself.
    State_.reset();
  }
}

TShaderScriptsAhead::~TShaderScriptsAhead() = default;

std::size_t TShaderScriptsAhead::Scripts() const { return State_ ? State_->Jobs.size() : 0; }

void TShaderLibrary::Load(const TDataFiles& Files, const std::function<std::string(const TDataFile&)>& NameOf,
                          TShaderScriptsAhead* Ahead) {
  Shaders_.clear();
  Scripts_.clear();
  // What was read ahead of the stack as it stands, for the same scripts,
  // is taken; anything else of it is dropped (its workers stopped) before
  // the reading here starts. The files are found again all the same, as
  // they tell the recording; their sizes are those read ahead.
  std::unique_ptr<TShaderScriptsAhead::TState> ReadAhead;
  if (Ahead) {
    ReadAhead = std::move(Ahead->State_);
    const std::weak_ptr<const void> Now = Files.Holding();
    if (ReadAhead && (ReadAhead->Stack.owner_before(Now) || Now.owner_before(ReadAhead->Stack))) ReadAhead.reset();
  }
  std::vector<TScriptJob> Own = ScriptJobs(Files, NameOf, true, !ReadAhead);
  if (ReadAhead && !SameScripts(ReadAhead->Jobs, Own)) {
    ReadAhead.reset();
    Own = ScriptJobs(Files, NameOf, false);
  }
  std::optional<TScriptReading> OwnReading;
  std::vector<TScriptJob>& Jobs = ReadAhead ? ReadAhead->Jobs : Own;
  TScriptReading& Reading = ReadAhead ? *ReadAhead->Reading : OwnReading.emplace(Files, Own);
  if (ReadAhead) Reading.Resume(Files);
  for (std::size_t I = 0; I < Jobs.size(); ++I) {
    TScriptJob& Job = Reading.Take(I);
    TShaderScript Script;
    Script.Name = Job.Name;
    if (Job.Skip()) {
      Script.End = TScriptEnd::TooLarge;
      Script.Bytes = *Job.Stated;
      Scripts_.push_back(std::move(Script));
      continue;
    }
    if (Job.Whole) {
      Script = std::move(Job.Script);
    } else {
      std::vector<std::uint8_t> Bytes;
      try {
        Bytes = Files.Read(Job.File);
      } catch (const Exception& E) {
        Script.End = TScriptEnd::Unreadable;
        Script.Error = E.what();
        Scripts_.push_back(std::move(Script));
        continue;
      }
      const TReadResult Read = ParseShaderScript(Bytes, Job.Name, Script);
      if (Read.IsBroken()) throw ELoadError(TLoadPlace{Job.Name, 0}, Read.Reason);
    }
    Job.Script = TShaderScript();
    std::size_t Taken = 0;
    for (TShader& Shader : Script.Shaders) {
      std::string Key = ShaderKey(Shader.Name);
      if (auto It = Shaders_.find(Key); It != Shaders_.end()) {
        It->second = std::move(Shader);
      } else if (Shaders_.size() >= MaxLibraryShaders) {
        Script.End = TScriptEnd::TooManyInAll;
        Script.Line = Shader.Line;
        Script.Unclosed.clear();
        Script.UnclosedBlock = false;
        break;
      } else {
        Shaders_.emplace(std::move(Key), std::move(Shader));
      }
      ++Taken;
    }
    Script.Kept = Taken;
    Script.Shaders = {};
    Scripts_.push_back(std::move(Script));
  }
}

const TShader* TShaderLibrary::Find(std::string_view Name) const {
  // The name is brought into key form first, so case and leading slashes do not matter. The
  // pointer holds until the next Load.
  const auto It = Shaders_.find(ShaderKey(Name));
  return It == Shaders_.end() ? nullptr : &It->second;
}

std::vector<std::string> TShaderLibrary::ReportLines() const {
  std::vector<std::string> Lines;
  // In load order; scripts read to their end give no line.
  for (const TShaderScript& Script : Scripts_)
    if (auto Line = ScriptReportLine(Script)) Lines.push_back(std::move(*Line));
  return Lines;
}

// ---------------------------------------------------------------- load report

std::string ScriptEndReason(const TShaderScript& Script) {
  const std::string At = "cut short at line " + std::to_string(Script.Line) + ", ";
  const std::string Kept = "(" + Counted(std::int64_t(Script.Kept), "shader", "shaders") + " kept before it)";
  switch (Script.End) {
    case TScriptEnd::Complete: return {};
    case TScriptEnd::NotClosed:
      return At + (Script.UnclosedBlock ? std::string("a block") : "shader " + Printable(Script.Unclosed)) +
             " is never closed " + Kept;
    case TScriptEnd::LongToken: return At + "a token longer than " + std::to_string(MaxTokenBytes) + " bytes " + Kept;
    case TScriptEnd::TooManyShaders:
      return At + "more than " + std::to_string(MaxShadersPerScript) + " shaders in one file " + Kept;
    case TScriptEnd::TooManyInAll:
      return At + "more than " + std::to_string(MaxLibraryShaders) + " shaders in all " + Kept;
    case TScriptEnd::TooLarge:
      return "skipped, " + std::to_string(Script.Bytes) + " bytes is more than " + std::to_string(MaxScriptBytes >> 20) +
             " MiB";
    case TScriptEnd::Unreadable: return "skipped (" + Printable(Script.Error) + ")";
  }
  return {};
}

std::string ShaderReportLine(const TShader& Shader) {
  return "shader " + Printable(Shader.Name) + ": " + Counted(std::int64_t(Shader.Stages.size()), "stage", "stages") +
         ", from " + Printable(Shader.From);
}

std::optional<std::string> ShaderIgnoredLine(const TShader& Shader) {
  if (Shader.Ignored.empty()) return std::nullopt;
  std::string Line = "shader " + Printable(Shader.Name) + ": ignored ";
  // The comma goes in front of all notes but the first, as in "ignored fogparms, cull (bad
  // arguments)".
  for (std::size_t I = 0; I < Shader.Ignored.size(); ++I) Line += (I ? ", " : "") + Printable(Shader.Ignored[I]);
  return Line;
}

std::string ShaderStageLine(const TShader& Shader, std::size_t Stage, std::string_view What) {
  return "shader " + Printable(Shader.Name) + ", stage " + std::to_string(Stage + 1) + ": " + Printable(What);
}

std::optional<std::string> ScriptReportLine(const TShaderScript& Script) {
  const std::string Why = ScriptEndReason(Script);
  if (Why.empty()) return std::nullopt;
  return "script " + Printable(Script.Name) + ": " + Why;
}
