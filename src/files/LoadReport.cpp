#include "LoadReport.h"

#include <cstdio>

bool LoadReportEnabled = false;
std::function<void(const std::string& Line)> LoadReportSink;

void LoadReport(const std::string& Line) {
  if (!LoadReportEnabled) return;
  if (LoadReportSink) {
    LoadReportSink(Line);
    return;
  }
  std::fprintf(stderr, "%s\n", Line.c_str());
  std::fflush(stderr);
}
