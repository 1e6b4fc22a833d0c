// animation.cfg: one line per animation row, four TAB-separated numbers
// (first frame, frame count, looping frames, frames per second), read into
// the player's table of rows.
#pragma once

#include "AnimationRows.h"
#include "ReadResult.h"
#include "RunTime.h"

class TLoadContext;
struct TLoadReport;

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TAnimation {
  std::int32_t FirstFrame = 0;
  std::int32_t NumFrames = 0;
  std::int32_t LoopingFrames = 0;
  std::int32_t FPS = 0;
};

using TAnimationTable = std::array<TAnimation, AnimationRows>;
// The line of the file each row was read from (0: none read).
using TAnimationLines = std::array<std::int32_t, AnimationRows>;

// Reads FileName (found through the data-file stack, see TFileScope) into
// the table, then finishes it, and gives the shift of the legs' frames
// (FinishAnimationTable). A missing file leaves the table as it was and
// gives 0; a broken one raises ELoadError naming the file and the line,
// with the run time's message, the rows read before it kept.
std::int32_t LoadAnimations(const TLoadContext& Loading, TAnimationTable& Table, const std::string& FileName);
// The reader over a file's bytes in memory: the rows as the file gives
// them (as LoadAnimationRows reads them, nothing finished) and the same
// line of the load report (FileName is what it calls the file; Report:
// where it goes, none: silent); raises nothing. Broken, with the line and
// the run time's message, for a field that is no integer. With RowLines,
// each row read is given the line it was read from.
TReadResult ParseAnimations(TAnimationTable& Rows, std::span<const std::uint8_t> Bytes, const std::string& FileName,
                            const TLoadReport* Report = nullptr, TAnimationLines* RowLines = nullptr);
// What follows the reading of animation.cfg: the legs' rows moved to the
// legs' frames, and each count made the last frame's offset. Gives the
// shift: a legs frame as the file numbers it is the table's plus the shift.
std::int32_t FinishAnimationTable(TAnimationTable& Table);

// The rows as the file gives them, not finished (first frames in the
// file's numbering, counts as written). False when the file is missing
// (the table stays as it was); a broken file raises as LoadAnimations does.
bool LoadAnimationRows(const TLoadContext& Loading, TAnimationTable& Rows, const std::string& FileName);
// The lines of --list-animations: one per named row of Rows (as
// LoadAnimationRows gives them), "NAME  first F  frames N  looping L  fps R
// PARTS".
std::vector<std::string> AnimationListLines(const TAnimationTable& Rows);
