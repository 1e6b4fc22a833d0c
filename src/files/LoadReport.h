// The load report of --verbose: one line on stderr for each file the
// program tries to read, saying what became of it. Silent unless enabled.
#pragma once

#include <functional>
#include <string>

// Set by the command line (--verbose); off by default.
extern bool LoadReportEnabled;

// Writes one line of the report (without its line end) when enabled.
void LoadReport(const std::string& Line);

// Where the lines go: stderr when empty (tests capture them here).
extern std::function<void(const std::string& Line)> LoadReportSink;
