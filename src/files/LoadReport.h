// The load report of --verbose: one line on stderr for each file the
// program tries to read, saying what became of it. Silent unless enabled.
#pragma once

#include "RunTime.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <utility>

// A report's switch and where its lines go. The program's report is part
// of its load context (TLoadContext::Report): the command line turns it
// on, the tests capture it.
struct TLoadReport {
  bool Enabled = false;  // --verbose; off by default
  // Where the lines go: stderr when empty.
  std::function<void(const std::string& Line)> Sink;
  // Writes one line (without its line end) when enabled.
  void Write(const std::string& Line) const;
};

// "1 tag", "3 meshes".
inline std::string Counted(std::int64_t N, const char* One, const char* Many) {
  return std::to_string(N) + " " + (N == 1 ? One : Many);
}

// Runs one file's loading: a failure is reported (the line LineOf gives
// when it comes, then "failed" and why) and passes on, out of memory as
// EOutOfMemory rather than std::bad_alloc.
template <class TLine, class TAction>
void ReportedWith(const TLoadReport& Report, TLine&& LineOf, TAction&& Action) {
  try {
    Action();
  } catch (const std::bad_alloc&) {
    Report.Write(LineOf() + "failed (" + EOutOfMemory().Message() + ")");
    throw EOutOfMemory();
  } catch (const std::exception& E) {
    Report.Write(LineOf() + "failed (" + E.what() + ")");
    throw;
  }
}

// The same with the line Line.
template <class TAction>
void ReportedAs(const TLoadReport& Report, const std::string& Line, TAction&& Action) {
  ReportedWith(Report, [&] { return Line; }, std::forward<TAction>(Action));
}

// The same with the line "KIND PLACE: ", At as it stands when the failure
// comes (a reader that follows its lines in At names the line).
template <class TAction>
void Reported(const TLoadReport& Report, const std::string& Kind, const TLoadPlace& At, TAction&& Action) {
  ReportedWith(Report, [&] { return Kind + " " + At.Describe() + ": "; }, std::forward<TAction>(Action));
}
