// What weapon meshes wear, by their shader records, and what the load
// report says of the weapon's files.
#include "WeaponTestSupport.h"
#include "Animation.h"
#include "DataFiles.h"
#include "GameLookReference.h"
#include "ImageKinds.h"
#include "ImportMD3.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "Weapon.h"
#include "WeaponFiles.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>

using namespace weapontest;

// What the program reports of the weapon's files, each with its source,
// and of what each mesh wears.
TEST_F(Weapons, TheLoadReportNamesEachModelAndWhatEachMeshWears) {
  WritePacks();
  TViewerOptions Options;
  Options.Weapon = "MachineGun";
  TReportCapture Report(Packs());
  Start(Options);
  const std::string Pak0 = "pak0.pk3:" + Gun, Pak1 = "pak1.pk3:" + Gun;
  for (const std::string& Line : std::vector<std::string>{
           "model " + Pak0 + "machinegun.md3: 2 meshes, 120 vertices, 60 triangles, 1 frame, 2 tags",
           "weapon " + Pak0 + "machinegun.md3, mesh w_gun gets " + Pak0 + "machinegun.jpg",
           "image " + Pak0 + "machinegun.jpg for \"machinegun.tga\": found with another extension, 128 x 128, 24 bits",
           "weapon " + Pak0 + "machinegun.md3, mesh w_mag gets " + Pak0 + "magazine.bmp",
           "image " + Pak0 + "magazine.bmp for \"Magazine\": found with another extension, 128 x 128, 24 bits",
           "model " + Pak1 + "machinegun_barrel.md3: 1 mesh, 48 vertices, 24 triangles, 1 frame, 0 tags",
           "weapon " + Pak1 + "machinegun_barrel.md3, mesh w_barrel gets " + Pak0 + "barrel.tga",
           "image " + Pak0 + "barrel.tga: 128 x 128, 24 bits",
           "model " + Pak0 + "machinegun_flash.md3: 1 mesh, 8 vertices, 4 triangles, 1 frame, 0 tags",
           "weapon " + Pak0 + "machinegun_flash.md3, mesh w_flash gets " + Pak0 + "flash.tga",
           "image " + Pak0 + "flash.tga: 64 x 64, 32 bits"})
    EXPECT_TRUE(Report.Has(Line)) << Line << "\n" << Report.All();
  // The weapon's lines follow the player's, and the hand model is never read.
  const std::string All = Report.All();
  EXPECT_LT(All.find("head: 2 of 2 meshes textured"), All.find("model " + Pak0 + "machinegun.md3"));
  EXPECT_EQ(All.find("_hand"), std::string::npos);
}

// A weapon of test meshes, their shader records after their triangles as
// real exporters write them: in the seed look each wears the image its
// first shader record finds as skin images are found ('\' read as '/'),
// else the first image of the shader of that name, else nothing, and the
// report says which; in the game look each wears the shader of its
// record's name, else its image. "GUN" finds the folder "Gun" and its
// model "gun.md3". Its model has no tags, so its barrel is not drawn, which
// the report says.
TEST_F(Weapons, EachMeshWearsWhatItsFirstShaderRecordFinds) {
  const std::string Folder = "models/weapons2/Gun/";
  const std::string Pak0 = "pak0.pk3:" + Folder, Mesh = "weapon " + Pak0 + "gun.md3, mesh ";
  // The width of the picture each mesh wears in the seed look (0: none),
  // its report line; in the game look the shader it wears (empty: its
  // image, or white, with the implicit shader) and the width of its first
  // stage's image (0: white).
  struct TCase {
    std::string Mesh;
    std::vector<std::string> Records;
    int Width;
    std::string Line;
    std::string Shader;
    int GameWidth;
  };
  const TCase Cases[] = {
      {"m_none", {}, 0, "m_none: untextured (no shader record)", "", 0},
      {"m_missing", {Folder + "nothing.tga"}, 0,
       "m_missing: untextured (no image " + Folder + "nothing.tga, no shader)", "", 0},
      {"m_elsewhere_none", {"textures/other/none.tga"}, 0,
       "m_elsewhere_none: untextured (no image textures/other/none.tga or " + Folder + "none.tga, no shader)", "", 0},
      {"m_empty", {""}, 0, "m_empty: untextured (empty shader record)", "", 0},
      {"m_bare", {Folder + "bare"}, 3, "m_bare gets " + Pak0 + "bare.bmp", "", 3},
      {"m_back", {"models\\weapons2\\Gun\\bare"}, 3, "m_back gets " + Pak0 + "bare.bmp", "", 3},
      {"m_case", {"models/weapons2/gun/CASE.TGA"}, 5, "m_case gets " + Pak0 + "case.tga", "", 5},
      {"m_moved", {"textures/old/moved.jpg"}, 7, "m_moved gets " + Pak0 + "moved.jpg", "", 7},
      {"m_first", {Folder + "first.tga", Folder + "second.tga"}, 9, "m_first gets " + Pak0 + "first.tga", "", 9},
      {"m_elsewhere", {"textures/shared/plate.tga"}, 15, "m_elsewhere gets pak0.pk3:textures/shared/plate.tga", "",
       15},
      {"m_shader", {"flash_only"}, 17,
       "m_shader gets pak0.pk3:textures/fx/glow.tga (the first image of shader Flash_Only)", "Flash_Only", 17},
      {"m_shader_back", {"\\back_stage"}, 19,
       "m_shader_back gets pak0.pk3:textures/fx/glow2.tga (the first image of shader back_stage)", "back_stage", 19},
      {"m_both", {Folder + "both"}, 21, "m_both gets " + Pak0 + "both.tga", Folder + "both", 17},
      {"m_shader_gone", {"shader_gone"}, 0,
       "m_shader_gone: untextured (the first image of shader shader_gone, textures/fx/gone.tga, is missing)",
       "shader_gone", 0},
      {"m_white", {"white_only"}, 0, "m_white: untextured (shader white_only names no image)", "white_only", 0},
  };
  TMD3Layout Model;
  for (const TCase& C : Cases) {
    Model.Meshes.push_back(Triangle(C.Mesh, C.Records));
    Model.Meshes.back().ShadersAfterTriangles = true;
  }
  TMD3Layout Barrel;
  Barrel.Meshes = {Triangle("m_barrel", {"models/weapons2/Gun/first.tga"})};
  const std::string Script =
      "Flash_Only\n{\n\t{\n\t\tmap textures/fx/glow.tga\n\t\tblendFunc add\n\t}\n}\n"
      "back_stage\n{\n\t{\n\t\tmap textures\\fx\\glow2.tga\n\t}\n}\n" +
      Folder + "both\n{\n\t{\n\t\tmap textures/fx/glow.tga\n\t}\n}\n"
      "shader_gone\n{\n\t{\n\t\tmap textures/fx/gone.tga\n\t}\n\t{\n\t\tmap textures/fx/glow.tga\n\t}\n}\n"
      "white_only\n{\n\t{\n\t\tmap $whiteimage\n\t}\n}\n";
  WritePacks({{Folder + "gun.md3", sample::EncodeMD3(Model)},
              {Folder + "Gun_Barrel.md3", sample::EncodeMD3(Barrel)},
              {Folder + "bare.bmp", sample::EncodeBMP(Picture(3))},
              {Folder + "case.tga", sample::EncodeTGA(Picture(5))},
              {Folder + "moved.jpg", sample::EncodeJPEG(Picture(7))},
              {Folder + "first.tga", sample::EncodeTGA(Picture(9))},
              {Folder + "second.tga", sample::EncodeTGA(Picture(11))},
              {Folder + "plate.tga", sample::EncodeTGA(Picture(13))},
              {Folder + "both.tga", sample::EncodeTGA(Picture(21))},
              {"textures/shared/plate.tga", sample::EncodeTGA(Picture(15))},
              {"textures/fx/glow.tga", sample::EncodeTGA(Picture(17))},
              {"textures/fx/glow2.tga", sample::EncodeTGA(Picture(19))},
              {"scripts/gun.shader", TBytes(Script.begin(), Script.end())}});
  TViewerOptions Options;
  Options.Weapon = "GUN";
  TReportCapture Report(Packs());
  Start(Options);
  const TWeapon& Weapon = Scene().Player.Weapon;
  ASSERT_EQ(Weapon.Name, "Gun");
  ASSERT_EQ(Weapon.Model.Meshes.size(), std::size(Cases));
  for (std::size_t I = 0; I < std::size(Cases); ++I) {
    const TMesh& M = Weapon.Model.Meshes[I];
    ASSERT_EQ(CharsToString(M.Header.Name), Cases[I].Mesh);
    const bool White = M.Picture && M.Picture->Width == 1 && M.Picture->Height == 1 &&
                       M.Picture->Pixels == std::vector<std::uint8_t>(4, 255);
    if (Cases[I].Width == 0)
      EXPECT_TRUE(White) << Cases[I].Mesh << ": untextured";
    else
      EXPECT_EQ(M.Picture ? M.Picture->Width : -1, Cases[I].Width) << Cases[I].Mesh;
    EXPECT_TRUE(Report.Has(Mesh + Cases[I].Line)) << Mesh + Cases[I].Line << "\n" << Report.All();
  }
  for (const std::string& Line : std::vector<std::string>{
           "image " + Pak0 + "bare.bmp for \"bare\": found with another extension, 3 x 2, 24 bits",
           "image " + Pak0 + "case.tga for \"CASE.TGA\": found in other case, 5 x 2, 24 bits",
           "image pak0.pk3:textures/fx/glow.tga: 17 x 2, 24 bits",
           "model " + Pak0 + "Gun_Barrel.md3: 1 mesh, 3 vertices, 1 triangle, 1 frame, 0 tags",
           "model " + Folder + "Gun_flash.md3: missing",
           "weapon Gun: the barrel is not drawn, " + Pak0 + "gun.md3 has no tag_barrel"})
    EXPECT_TRUE(Report.Has(Line)) << Line << "\n" << Report.All();
  // A mesh that found no image says so in its own line alone.
  for (const std::string& Line : Report.Lines)
    EXPECT_FALSE(Line.starts_with("image ") && Line.ends_with(": missing")) << Line;

  // The game look: the shader of the record's name where there is one.
  Scene().Look = TLook::Game;
  DrawFrame();
  const std::vector<TMeshLook>& Worn = Scene().GameLook.Meshes[3];
  ASSERT_EQ(Worn.size(), std::size(Cases));
  for (std::size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(Cases[I].Mesh + " in the game look");
    const TMeshLook& Wear = Worn[I];
    ASSERT_TRUE(Wear.Resolved);
    EXPECT_EQ(Wear.Shader ? Wear.Shader->Name : std::string(), Cases[I].Shader);
    ASSERT_FALSE(Wear.Stages.empty());
    const TLookStage& First = Wear.Stages[0];
    const TGLBMP* Image = First.Images.empty() ? nullptr : First.Images[0];
    EXPECT_EQ(Image && Image->TextureID ? Image->Width : 0, Cases[I].GameWidth);
  }
  Scene().Look = TLook::Seed;

  // Untextured is what it says: drawn in the current colour, not in the
  // texture bound before.
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  TGLBMP Red;
  Red.Width = Red.Height = 1;
  Red.Pixels = {255, 0, 0, 255};
  Red.UploadTexture(false);
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 64, 0, 64, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(40, 40, 1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  for (std::size_t I : {0u, 1u}) {  // the mesh without a record, the one whose path finds nothing
    TMD3Model One;
    One.Meshes.push_back(std::move(Scene().Player.Weapon.Model.Meshes[I]));
    Red.Bind();
    glClear(GL_COLOR_BUFFER_BIT);
    DrawMeshFrames(One, 0, 0, 0);
    const std::vector<TRGBA> Pixels = ReadFramebuffer(64, 64);
    EXPECT_EQ(Pixels[std::size_t(4 * 64 + 4)], (TRGBA{255, 255, 255, 255})) << I;
    Scene().Player.Weapon.Model.Meshes[I] = std::move(One.Meshes[0]);
  }
  DeactivateContext();
}
