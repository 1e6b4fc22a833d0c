/*
 * Gives each line to Observer, then, if enabled, to Sink or stderr.
 */
#include "LoadReport.h"

#include <cstdio>

void TLoadReport::Write(const std::string& Line) const {
  if (Observer) Observer(Line);
  if (!Enabled) return;
  if (Sink) {
    Sink(Line);
    return;
  }
  std::fprintf(stderr, "%s\n", Line.c_str());
  std::fflush(stderr);
}
