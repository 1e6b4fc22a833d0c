// animation.cfg: one line per animation row, four TAB-separated numbers
// (first frame, frame count, looping frames, frames per second), read into
// the player's table of rows.
#pragma once

#include "AnimationRows.h"
#include "RunTime.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

struct TAnimation {
  std::int32_t FirstFrame = 0;
  std::int32_t NumFrames = 0;
  std::int32_t LoopingFrames = 0;
  std::int32_t FPS = 0;
};

using TAnimationTable = std::array<TAnimation, AnimationRows>;

// Reads FileName (found through the data-file stack, see TFileScope) into
// the table, then finishes it. A missing file leaves the table as it was;
// a failure is reported and raised with the run time's message, the rows
// read before it kept. Place, when given, follows the reading (the line).
void LoadAnimations(TAnimationTable& Table, const std::string& FileName, TLoadPlace* Place = nullptr);
// The same over a file's bytes in memory; FileName is what the report and
// the messages call it.
void ParseAnimations(TAnimationTable& Table, std::span<const std::uint8_t> Bytes, const std::string& FileName,
                     TLoadPlace* Place = nullptr);
// What follows the reading of animation.cfg: the legs' rows moved to the
// legs' frames, and each count made the last frame's offset.
void FinishAnimationTable(TAnimationTable& Table);
