// Marks for a trace of file access (tests/tools/frame_trace): where a
// frame's drawing begins and where its swap is done, so that the trace can
// tell that no file is opened or read in between. Each mark is a request to
// open a file that never exists, under a name the trace knows; without
// KELVARIN_FRAME_TRACE in the environment (read once) a mark does nothing
// but test a flag.
#pragma once

void MarkFrameDrawing();
void MarkFrameSwapped();
