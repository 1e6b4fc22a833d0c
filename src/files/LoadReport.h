// The load report of --verbose: one line on stderr for each file the
// program tries to read, saying what became of it. Silent unless enabled.
// And the one capture of a load error by the loadings that go on after
// one.
#pragma once

#include "RunTime.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

// A report's switch and where its lines go. The program's report is part
// of its load context (TLoadContext::Report): the command line turns it
// on, the tests capture it.
struct TLoadReport {
  bool Enabled = false;  // --verbose; off by default
  // Where the lines go: stderr when empty.
  std::function<void(const std::string& Line)> Sink;
  // Told every line, enabled or not (the load context's summary of the
  // problems met, TLoadSummary).
  std::function<void(const std::string& Line)> Observer;
  // Writes one line (without its line end) when enabled.
  void Write(const std::string& Line) const;
};

// "1 tag", "3 meshes".
inline std::string Counted(std::int64_t N, const char* One, const char* Many) {
  return std::to_string(N) + " " + (N == 1 ? One : Many);
}

// The load errors that an action met and went on after, in the order met,
// for the form to show.
using TLoadFailures = std::vector<ELoadError>;
// Where a load error goes that is met where the work cannot stop for it (a
// frame being drawn): the form's, which shows it at once.
using TShowFailure = std::function<void(const ELoadError& Failure)>;

// The failure capture of a loading that goes on after a failure (what
// loaded before it stays): runs Load and gives the load error it raised,
// if any. The loaders raise nothing else; anything else that comes (memory
// running out between two files) is placed at At as it stands then.
template <class TLoad>
std::optional<ELoadError> LoadFailure(const TLoadPlace& At, TLoad&& Load) {
  try {
    Load();
  } catch (const ELoadError& E) {
    return E;
  } catch (const std::bad_alloc&) {
    return ELoadError(At, EOutOfMemory().Message());
  } catch (const std::exception& E) {
    return ELoadError(At, E.what());
  }
  return std::nullopt;
}
