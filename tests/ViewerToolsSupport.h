// What the tests of the viewer's tools share (ViewerToolsTest, ViewerViewTest,
// ReloadTest): the fixture of the sample player and room with the font,
// the keys pressed as the program takes them, and the placement and camera
// matrices. RepeatableViewTest and OpenDroppedTest start from the fixture
// of the sample room alone (TSampleRoomTest), the first with Said and
// Placement too.
#pragma once

#include "DataFiles.h"
#include "FileWatch.h"
#include "ImportMD3.h"
#include "InfoOverlay.h"
#include "ModelHelpers.h"
#include "Reload.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "WindowScreenshot.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace viewer_tools {

namespace fs = std::filesystem;

inline const std::string DataFont = std::string(KELVARIN_TEST_DATA_DIR) + "/fonts/DejaVuSansMono.ttf";

using input::Type;

inline void Press(std::uint16_t VirtualKey) {
  std::uint16_t Key = VirtualKey;
  Form1->FormKeyDown(Form1, Key, 0);
}

// What Action printed on stdout.
inline std::string Said(const std::function<void()>& Action) {
  testing::internal::CaptureStdout();
  Action();
  return testing::internal::GetCapturedStdout();
}

inline TWindowContext Context() { return TWindowContext{Form1->WindowDC, Form1->RenderContext}; }

// A pixel with the window's top left as (0, 0), as the panel counts.
inline const TRGBA& FromTop(const TFrame& F, int X, int Y) { return F.At(X, F.Height - 1 - Y); }

inline int Brightness(const TRGBA& P) { return P.r + P.g + P.b; }

// The sample room and player in a folder of the test's own, started with
// Options; the working directory is put back at the end.
class TSampleRoomTest : public ::testing::Test {
protected:
  TTempDir Dir;
  fs::path Before;
  TViewerOptions Options;

  void SetUp() override {
    std::error_code Gone;
    Before = fs::current_path(Gone);
    if (Gone) Before = fs::temp_directory_path();
    sample::WriteRoomTextures(Dir.Path().string());
    sample::WriteSamplePlayer(Dir.Path().string());
  }
  void TearDown() override {
    Application.OnException = nullptr;
    std::error_code Ignored;
    fs::current_path(Before, Ignored);
  }
  void Start() { StartProgram(Dir.Path(), Options); }
};

// The sample player and room with the font, a skin "red" of its own.
class ViewerTools : public TSampleRoomTest {
protected:
  void SetUp() override {
    TSampleRoomTest::SetUp();
    fs::create_directories(Dir.Path() / "fonts");
    fs::copy_file(DataFont, Dir.Path() / "fonts" / "DejaVuSansMono.ttf");
    Dir.Write("md3/lower_red.skin", "l_legs,models/players/kelvarin/legs.jpg\r\n");
    Dir.Write("md3/upper_red.skin", "u_torso,models/players/kelvarin/paint.tga\r\n");
    Dir.Write("md3/head_red.skin", "h_head,models/players/kelvarin/head.jpg\r\n");
    Dir.Write("md3/paint.tga", sample::EncodeTGA(sample::TPicture{8, 4, TBytes(8 * 4 * 3, 200)}));
  }
};

inline int TorsoTextureWidth() {
  for (const TMesh& Mesh : Scene().Player.Upper.Meshes)
    if (CharsToString(Mesh.Header.Name) == "u_torso") return Mesh.Picture ? Mesh.Picture->Width : -1;
  return -2;
}

// The matrix that places the direct player in the room.
inline std::array<double, 16> Placement() {
  std::array<double, 16> M{};
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  PlaceDirectPlayer(Scene());
  glGetDoublev(GL_MODELVIEW_MATRIX, M.data());
  glPopMatrix();
  DeactivateContext();
  return M;
}

inline std::array<double, 3> Apply(const std::array<double, 16>& M, double X, double Y, double Z) {
  return {M[0] * X + M[4] * Y + M[8] * Z + M[12], M[1] * X + M[5] * Y + M[9] * Z + M[13],
          M[2] * X + M[6] * Y + M[10] * Z + M[14]};
}

inline std::vector<double> StartCamera() {
  std::vector<double> M(16);
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0, -4, -25);
  glRotatef(10, 1, 0, 0);
  glRotatef(325, 0, 1, 0);
  glGetDoublev(GL_MODELVIEW_MATRIX, M.data());
  glPopMatrix();
  DeactivateContext();
  return M;
}

using input::Button;
using input::Drag;
using input::Key;
using input::Motion;
using input::Push;

// The eye in room coordinates, from the camera matrix the frame set.
inline std::array<double, 3> EyeOfCamera() { return EyeOfMatrix(Camera().data()); }

}  // namespace viewer_tools
