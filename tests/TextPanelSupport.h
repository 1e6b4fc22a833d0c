// What the text panel's tests share (TextPanelTest, TextPanelStateTest):
// the window's size, its colour buffer read from the top left, the panel
// drawn over a cleared window, its text's pixels, and the working
// directory put back.
#pragma once

#include "TestSupport.h"
#include "TextPanel.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace text_panel_test {

inline const std::string DataFont = std::string(KELVARIN_TEST_DATA_DIR) + "/fonts/DejaVuSansMono.ttf";
constexpr int W = 320, H = 240;

// The colour buffer with the window's top left as (0, 0), as the panel's
// rectangle counts.
struct TPicture {
  std::vector<TRGBA> Pixels;
  const TRGBA& At(int X, int Y) const { return Pixels[std::size_t(H - 1 - Y) * W + std::size_t(X)]; }
  bool operator==(const TPicture&) const = default;
};

inline TPicture Read() { return {ReadFramebuffer(W, H)}; }

inline int Brightness(const TRGBA& P) { return P.r + P.g + P.b; }

inline bool Inside(const TPanelRect& R, int X, int Y) { return X >= R.X && Y >= R.Y && X < R.X + R.Width && Y < R.Y + R.Height; }

inline void Clear(const std::array<float, 3>& Colour) {
  glClearColor(Colour[0], Colour[1], Colour[2], 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The panel drawn over a cleared window.
inline TPicture Drawn(TTextPanel& Panel, const std::array<float, 3>& Background = {0.5f, 0.5f, 0.5f}) {
  Clear(Background);
  Panel.FontReady();  // the prepare step
  Panel.Draw(W, H);
  return Read();
}

// The box's own level is read in its padding, at its top left pixel;
// pixels brighter than that inside the box are text.
inline int TextPixels(const TPicture& P, const TPanelRect& R) {
  const int Box = Brightness(P.At(R.X, R.Y));
  int Count = 0;
  for (int Y = R.Y; Y < R.Y + R.Height; ++Y)
    for (int X = R.X; X < R.X + R.Width; ++X) Count += Brightness(P.At(X, Y)) > Box;
  return Count;
}

// The working directory, put back at the end of a test (or, when a test
// before left it in a folder that is gone, the temporary folder).
class TWorkingDirectory {
public:
  explicit TWorkingDirectory(const std::filesystem::path& Folder) {
    std::error_code Gone;
    Before_ = std::filesystem::current_path(Gone);
    if (Gone) Before_ = std::filesystem::temp_directory_path();
    std::filesystem::current_path(Folder);
  }
  ~TWorkingDirectory() {
    std::error_code Ignored;
    std::filesystem::current_path(Before_, Ignored);
  }
  TWorkingDirectory(const TWorkingDirectory&) = delete;
  TWorkingDirectory& operator=(const TWorkingDirectory&) = delete;

private:
  std::filesystem::path Before_;
};

inline const std::vector<std::string> ThreeLines = {"player: robot", "legs: 244 of 244-253", "speed x1, 75 fps"};

}  // namespace text_panel_test
