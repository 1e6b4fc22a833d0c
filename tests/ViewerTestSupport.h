// What the viewer's tests share: the sample player and room with skins of their own.
#pragma once

#include "ImportMD3.h"
#include "SampleData.h"
#include "TestSupport.h"
#include "Viewer.h"

#include <gtest/gtest.h>

#include <string>

namespace viewertest {

using input::Type;

// The sample player and room, plus skins of its own: "red" and "blue" with
// all three files ("red" paints the torso with a small picture of its own,
// "blue" names a cut-off one), "green" without its head skin, which does
// not count.
class Viewing : public ::testing::Test {
protected:
  TTempDir Dir;
  void SetUp() override {
    sample::WriteRoomTextures(Dir.Path().string());
    sample::WriteSamplePlayer(Dir.Path().string());
    const std::string Lower = "tag_torso,\r\nl_legs,models/players/kelvarin/legs.jpg\r\n";
    const std::string Upper = "u_torso,models/players/kelvarin/paint.tga\r\n";
    const std::string Cut = "u_torso,models/players/kelvarin/cut.tga\r\n";
    const std::string Head = "h_head,models/players/kelvarin/head.jpg\r\n";
    for (std::string Skin : {"red", "blue", "green"}) {
      Dir.Write("md3/lower_" + Skin + ".skin", Lower);
      Dir.Write("md3/upper_" + Skin + ".skin", Skin == "red" ? Upper : Skin == "blue" ? Cut : std::string());
      if (Skin != "green") Dir.Write("md3/head_" + Skin + ".skin", Head);
    }
    Dir.Write("md3/lower_.skin", Lower);
    sample::TPicture Paint{8, 4, TBytes(8 * 4 * 3, 200)};
    Dir.Write("md3/paint.tga", sample::EncodeTGA(Paint));
    Dir.Write("md3/cut.tga", TBytes{0, 0, 2});
  }
  // The options the program starts with.
  TViewerOptions Options;
  void Start() { StartProgram(Dir.Path(), Options); }
  int TorsoTextureWidth() {
    for (const TMesh& Mesh : Scene().Player.Upper.Meshes)
      if (CharsToString(Mesh.Header.Name) == "u_torso") return Mesh.Picture ? Mesh.Picture->Width : -1;
    return -2;
  }
};

}  // namespace viewertest
