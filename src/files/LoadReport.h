// The load report of --verbose: one line on stderr for each file the
// program tries to read, saying what became of it. Silent unless enabled.
#pragma once

#include "RunTime.h"

#include <exception>
#include <functional>
#include <new>
#include <string>

// Set by the command line (--verbose); off by default.
extern bool LoadReportEnabled;

// Writes one line of the report (without its line end) when enabled.
void LoadReport(const std::string& Line);

// Where the lines go: stderr when empty (tests capture them here).
extern std::function<void(const std::string& Line)> LoadReportSink;

// Runs one file's loading: a failure is reported (Line, then "failed" and
// why) and passes on, out of memory as EOutOfMemory rather than
// std::bad_alloc.
template <class TAction>
void ReportedAs(const std::string& Line, TAction&& Action) {
  try {
    Action();
  } catch (const std::bad_alloc&) {
    LoadReport(Line + "failed (" + EOutOfMemory().Message() + ")");
    throw EOutOfMemory();
  } catch (const std::exception& E) {
    LoadReport(Line + "failed (" + E.what() + ")");
    throw;
  }
}
