/*
 * Signals frame stages through attempted file opens, gated by one cached flag.
 */
#include "FrameTrace.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool Tracing() {
  // Presence alone counts, whatever the value.
  static const bool Active = std::getenv("KELVARIN_FRAME_TRACE") != nullptr;
  return Active;
}

void Mark(const char* Name) {
  // Closes an unexpected success so repeated marks leak no handles.
  if (std::FILE* File = std::fopen(Name, "rb")) std::fclose(File);
}

}  // namespace

void MarkFrameDrawing() {
  if (Tracing()) Mark("/nonexistent/kelvarin-frame-trace/drawing");
}

void MarkFrameSwapped() {
  if (Tracing()) Mark("/nonexistent/kelvarin-frame-trace/swapped");
}
