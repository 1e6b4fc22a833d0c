// Screenshots from the window (F12): the frame just drawn, as the window
// shows it (with the overlay when it is on), written by the same writer as
// --screenshot to kelvarin-NNNN.png in the folder the program was started
// in, with the first number that names no file yet.
#pragma once

#include "Scene.h"

#include <cstdint>
#include <string>
#include <vector>

// The colour buffer of the current context read back, bottom row first
// (alpha made opaque).
std::vector<std::uint8_t> ReadPicture(int Width, int Height);

// "kelvarin-0001.png", or the first NNNN from 0001 on whose name no file in
// Folder (the working directory when empty) has; past 9999 the number
// takes more digits.
std::string FreeScreenshotName(const std::string& Folder = "");

// F12's picture: the frame's pixels, read in the frame, written after the
// swap, so that no file is opened while a frame is drawn.
struct TAskedScreenshot {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Pixels;  // none: nothing was asked
};

// After the frame is drawn, before it is shown (the context current): when
// F12 asked for one, the frame of Width x Height pixels read back.
TAskedScreenshot TakeAskedScreenshot(TScene& Scene, int Width, int Height);
// After the swap: writes what TakeAskedScreenshot read (nothing when it
// read nothing) into the options' ScreenshotFolder and prints one line
// naming the file; a file that cannot be written is one line on stderr, as
// for --screenshot.
void WriteAskedScreenshot(const TScene& Scene, const TAskedScreenshot& Shot);
