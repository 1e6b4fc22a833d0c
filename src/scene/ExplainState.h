// What the scene keeps of the frame explained (key e, --explain): the pass
// the window holds, and whether the explanation paused the clock. No GL.
#pragma once

struct TExplainState {
  // 1 to 6 (FramePasses.h): the frame drawn up to this pass; 0: the whole
  // frame, as ever.
  int Pass = 0;
  // The clock was running and the explanation paused it: it resumes when
  // the explanation ends. Space takes the clock over (clears it).
  bool ClockHeld = false;
};
