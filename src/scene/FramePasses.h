// The passes of the mirror's frame, as RenderScene draws them, and the
// watch that may follow them (the frame explained, key e). No GL, no SDL.
//
//   1  the mirror quad into the stencil buffer (colour and depth masked)
//   2  the reflected player
//   3  the reflected room (scaled by -1 along z, stencil EQUAL 1, clip plane)
//   4  the mirror surface blended over them
//   5  the room
//   6  the player
//
// After them come the helpers and, outside RenderScene, the buffer views
// and the overlay.
#pragma once

inline constexpr int FramePassCount = 6;

// Told of each pass of one frame: before it draws anything, and right
// after its drawing, while the GL state it drew with is still set (the
// code after a pass resets some of it). Drawn answers whether the frame
// ends there: RenderScene then returns at once, leaving the GL state and
// the modelview stack as the pass left them, for the watch to put back.
class TPassWatch {
public:
  virtual void Begins(int Pass) = 0;
  virtual bool Drawn(int Pass) = 0;

protected:
  ~TPassWatch() = default;
};
