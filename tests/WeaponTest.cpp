// The weapon in the hand: the sample weapon held by the sample player,
// drawn exactly as a reference rendering written here from the rules draws
// it; what weapon meshes wear; the frames they take from the torso; the
// listing of a stack's weapons; the keys n, N and f; the lines that say
// what went wrong and the load report.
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

using sample::TMD3Layout;
using sample::TMD3MeshLayout;

namespace {

namespace fs = std::filesystem;

using TFiles = std::vector<std::pair<std::string, TBytes>>;

// The sample weapon's files by path.
std::map<std::string, TBytes> SampleWeaponFiles() {
  std::map<std::string, TBytes> Files;
  for (auto& [Path, Data] : sample::SampleWeaponFiles()) Files[Path] = Data;
  return Files;
}

const std::string Gun = "models/weapons2/machinegun/";

void WriteArchive(const fs::path& File, const TFiles& Members) {
  std::vector<sample::TZipEntry> Entries;
  for (const auto& [Name, Data] : Members) Entries.push_back({Name, Data});
  fs::create_directories(File.parent_path());
  sample::WriteFile(File.string(), sample::EncodeZip(Entries));
}

// A picture Width pixels wide, so that the width tells which file a mesh got.
sample::TPicture Picture(int Width, std::uint8_t Grey = 90) {
  return sample::TPicture{Width, 2, TBytes(std::size_t(Width) * 2 * 3, Grey)};
}

// A mesh of one triangle wearing the shader records given.
TMD3MeshLayout Triangle(const std::string& Name, std::vector<std::string> Shaders, std::int16_t Y = 0) {
  TMD3MeshLayout M;
  M.Name = Name;
  M.Shaders = std::move(Shaders);
  M.NumFrames = 1;
  M.NumVerts = 3;
  M.Triangles = {{0, 1, 2}};
  M.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  M.Vertices = {{0, Y, 0, {0, 0}}, {640, Y, 0, {0, 0}}, {0, std::int16_t(Y + 640), 0, {0, 0}}};
  return M;
}

// Each test runs in a folder of its own as the working directory (the
// data folder, with the room's textures).
class Weapons : public ::testing::Test {
protected:
  void SetUp() override {
    Saved = fs::current_path();
    fs::current_path(Dir.Path());
    sample::WriteRoomTextures(Dir.Path().string());
  }
  void TearDown() override { fs::current_path(Saved); }
  // game/pak0.pk3: the sample player as models/players/kelvarin/, without
  // animation.cfg (so that it stands still), and the sample weapon but its
  // barrel, which game/pak1.pk3 holds. Upper replaces the player's torso.
  void WritePacks(const TFiles& Extra = {}, const TMD3Layout* Upper = nullptr) {
    TFiles Pak0, Pak1;
    for (auto& [Name, Data] : SamplePlayerFiles())
      if (Name != "animation.cfg") Pak0.push_back({"models/players/kelvarin/" + Name, Data});
    if (Upper)
      for (auto& [Name, Data] : Pak0)
        if (Name == "models/players/kelvarin/upper.md3") Data = sample::EncodeMD3(*Upper);
    for (auto& [Path, Data] : SampleWeaponFiles())
      (Path == Gun + "machinegun_barrel.md3" ? Pak1 : Pak0).push_back({Path, Data});
    Pak0.insert(Pak0.end(), Extra.begin(), Extra.end());
    WriteArchive(Dir.Path() / "game" / "pak0.pk3", Pak0);
    WriteArchive(Dir.Path() / "game" / "pak1.pk3", Pak1);
  }
  // The load context the next start is given, its stack built as the
  // program builds it on "--pack game --player kelvarin".
  TLoadContext& Packs() {
    if (!Next) {
      Next = NewContext(Dir.Path());
      PlayerFolder.clear();
      EXPECT_EQ(BuildStack(*Next, {Dir.File("game")}, PlayerFolder, "kelvarin"), "");
    }
    return *Next;
  }
  // Start-up as the program makes it on "--pack game --player kelvarin".
  void Start(TViewerOptions Options = {}) {
    Packs();
    Options.PlayerFolder = PlayerFolder;
    StartProgram({}, Options, std::move(Next));
    Scene().CurrentTime = 0;
  }
  TTempDir Dir;
  fs::path Saved;
  std::unique_ptr<TLoadContext> Next;
  std::string PlayerFolder;
};

using input::Type;

// ---------------------------------------------------------------- the reference

// A tag of frame 0 placed as the rules say: the stored tag (a still model
// blends nothing), its axes made unit length (an axis already unit within
// single precision kept as stored), column-major as glMultMatrixf reads it.
std::array<GLfloat, 16> UnitTag(const TMD3Layout& Model, const std::string& Name) {
  std::array<GLfloat, 16> M{};
  for (const sample::TMD3TagPose& T : Model.Tags.at(0)) {
    if (T.Name != Name) continue;
    for (int A = 0; A < 3; ++A) {
      const double X = T.Axis[A][0], Y = T.Axis[A][1], Z = T.Axis[A][2];
      const double Length = std::sqrt(X * X + Y * Y + Z * Z);
      const double Scale = std::abs(Length - 1.0) <= 1e-6 ? 1.0 : Length;
      for (int C = 0; C < 3; ++C) M[std::size_t(4 * A + C)] = static_cast<GLfloat>(T.Axis[A][C] / Scale);
    }
    for (int C = 0; C < 3; ++C) M[std::size_t(12 + C)] = T.Origin[C];
    M[15] = 1;
    return M;
  }
  ADD_FAILURE() << "no tag " << Name;
  return M;
}

// The textures the reference draws with, made from the files the meshes
// are to wear, uploaded as every skin image is.
class TReferenceTextures {
public:
  GLuint Of(const std::string& Name, const TBytes& File) {
    auto& Texture = Textures_[Name];
    if (!Texture) {
      Texture = std::make_unique<TGLBMP>();
      EXPECT_TRUE(ReadImage(*Texture, Name, File)) << Name;
      Texture->SetWrap(GL_REPEAT, GL_REPEAT);
      Texture->SetFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
      Texture->UploadTexture(true);
    }
    return Texture->TextureID;
  }

private:
  std::map<std::string, std::unique_ptr<TGLBMP>> Textures_;
};

// A mesh at frame 0 as the seed look draws it: its picture (0: none),
// the alpha test, one triangle after the other, t turned over.
void DrawReferenceMesh(const TMD3MeshLayout& Mesh, GLuint Texture) {
  glBindTexture(GL_TEXTURE_2D, Texture);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.1f);
  const double Step = 2 * std::numbers::pi / 255;
  for (const auto& Triangle : Mesh.Triangles) {
    glBegin(GL_TRIANGLES);
    for (std::int32_t K : Triangle) {
      const TMD3MeshLayout::TVertex& V = Mesh.Vertices[std::size_t(K)];
      const double Lat = V.Normal[0] * Step, Lng = V.Normal[1] * Step;
      glTexCoord2f(Mesh.TexCoords[std::size_t(K)][0], 1.0f - Mesh.TexCoords[std::size_t(K)][1]);
      glNormal3d(std::cos(Lng) * std::sin(Lat), std::sin(Lng) * std::sin(Lat), std::cos(Lat));
      glVertex3f(float(V.X / 64.0), float(V.Y / 64.0), float(V.Z / 64.0));
    }
    glEnd();
  }
  glDisable(GL_ALPHA_TEST);
}

// The sample player holding the sample weapon, as the rules place it: the
// torso at the legs' tag_torso, the head at the torso's tag_head, the gun
// at its tag_weapon, the barrel at the gun's tag_barrel and the flash at
// its tag_flash; each model drawn before what hangs on it, the tags in the
// order of the file. In the seed look each mesh wears its picture; in the
// game look the player's meshes and the gun's wear their pictures with the
// implicit shader (lit, the default culling), and the flash its shader of
// scripts/machinegun.shader (added, both sides drawn, sort 9: last).
class TReferencePlayer {
public:
  bool Weapon = true;
  bool Flash = false;

  void Draw() {
    for (const TPlaced& Part : Parts()) {
      glPushMatrix();
      for (const auto& Tag : Part.Tags) glMultMatrixf(Tag.data());
      for (const TMD3MeshLayout& Mesh : Part.Model->Meshes) DrawReferenceMesh(Mesh, Textures_.Of(Wear(Mesh), File(Mesh)));
      glPopMatrix();
    }
  }

  // One drawing of the game look at the player's placement.
  void DrawGameLook(const TScene& S, bool Reflected) {
    std::vector<lookref::TRefMesh> Meshes;
    std::map<std::string, TBytes> Files;
    for (const TPlaced& Part : Parts())
      for (const TMD3MeshLayout& Mesh : Part.Model->Meshes) {
        lookref::TRefMesh Drawn;
        Drawn.Mesh = Mesh;
        Drawn.Tags = Part.Tags;
        Files[Wear(Mesh)] = File(Mesh);
        if (Mesh.Name == "w_flash") {
          Drawn.Sort = 9;
          Drawn.Cull = lookref::TRefCull::None;
          Drawn.Stages = {{.Images = {Wear(Mesh)}, .Source = GL_ONE, .Dest = GL_ONE, .DepthMask = false}};
        } else {
          Drawn.Stages = lookref::ImplicitStages(Wear(Mesh));
        }
        Meshes.push_back(Drawn);
      }
    const lookref::TV Eye = lookref::EyeOfCamera(S.SceneRotation.y);
    const lookref::TV Stand{S.ModelPos.x, Reflected ? 2.25f : 2.35f, S.ModelPos.z};
    lookref::TRefTextures Textures(std::move(Files));
    lookref::ReferencePlayer(Meshes, Textures, 0, Reflected, Stand, lookref::PlayerTurn(S.ModelYaw),
                             Reflected ? lookref::TV{Eye.X, Eye.Y, -Eye.Z} : Eye);
  }

private:
  // A model and the tags that place it below the legs.
  struct TPlaced {
    const TMD3Layout* Model;
    std::vector<std::array<GLfloat, 16>> Tags;
  };
  std::vector<TPlaced> Parts() const {
    const auto Torso = UnitTag(Player_.Lower, "tag_torso"), Hand = UnitTag(Player_.Upper, "tag_weapon");
    std::vector<TPlaced> P = {{&Player_.Lower, {}},
                              {&Player_.Upper, {Torso}},
                              {&Player_.Head, {Torso, UnitTag(Player_.Upper, "tag_head")}}};
    if (Weapon) {
      P.push_back({&Weapon_.Gun, {Torso, Hand}});
      P.push_back({&Weapon_.Barrel, {Torso, Hand, UnitTag(Weapon_.Gun, "tag_barrel")}});
      if (Flash) P.push_back({&Weapon_.Flash, {Torso, Hand, UnitTag(Weapon_.Gun, "tag_flash")}});
    }
    return P;
  }
  const std::string& Wear(const TMD3MeshLayout& Mesh) const {
    const auto It = Wears_.find(Mesh.Name);
    if (It == Wears_.end()) ADD_FAILURE() << Mesh.Name;
    return It == Wears_.end() ? Mesh.Name : It->second;
  }
  const TBytes& File(const TMD3MeshLayout& Mesh) const {
    const std::string& Name = Wear(Mesh);
    return Name.find(Gun) == 0 ? WeaponFiles_.at(Name) : PlayerFiles_.at(Name);
  }
  const sample::TSamplePlayer Player_ = sample::SamplePlayer();
  const sample::TSampleWeapon Weapon_ = sample::SampleWeapon();
  const std::map<std::string, TBytes> PlayerFiles_ = SamplePlayerFiles();
  const std::map<std::string, TBytes> WeaponFiles_ = SampleWeaponFiles();
  // What each mesh wears: the player's by its skins, the weapon's by the
  // file its first shader record finds (another extension; no extension
  // and another case; as written).
  const std::map<std::string, std::string> Wears_ = {
      {"l_legs", "legs.jpg"},        {"u_torso", "torso.jpg"},         {"u_arms", "torso.jpg"},
      {"h_head", "head.jpg"},        {"h_visor", "visor.tga"},         {"w_gun", Gun + "machinegun.jpg"},
      {"w_mag", Gun + "magazine.bmp"}, {"w_barrel", Gun + "barrel.tga"}, {"w_flash", Gun + "flash.tga"},
  };
  TReferenceTextures Textures_;
};

// The frame as the rules compose it with the room and the mirror surface
// off: the mirror quad into the stencil buffer, the reflected player inside
// it and behind the mirror plane, then the direct player.
std::vector<TRGBA> ReferenceFrame(const TScene& S, const std::function<void(bool Reflected)>& Player) {
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  lookref::BeginMirrorFrame(S.SceneRotation.y, false);
  auto Place = [&](float Y, float Z, float ScaleZ, bool Reflected) {
    glPushMatrix();
    lookref::PlacePlayer(S.ModelPos.x, Y, Z, ScaleZ, S.ModelYaw);
    glColor4f(1, 1, 1, 1);
    Player(Reflected);
    glPopMatrix();
  };
  Place(2.25f, -S.ModelPos.z, -0.1f, true);
  glDisable(GL_CLIP_PLANE0);
  glDisable(GL_STENCIL_TEST);
  Place(2.35f, S.ModelPos.z, 0.1f, false);
  std::vector<TRGBA> Pixels = ReadFramebuffer(Form1->ClientWidth(), Form1->ClientHeight());
  DeactivateContext();
  return Pixels;
}

std::size_t Differing(const std::vector<TRGBA>& A, const std::vector<TRGBA>& B) {
  std::size_t N = 0;
  for (std::size_t I = 0; I < std::min(A.size(), B.size()); ++I) N += !(A[I] == B[I]);
  return N + (A.size() > B.size() ? A.size() - B.size() : B.size() - A.size());
}

}  // namespace

// The sample weapon in the sample player's hand, its model and its barrel
// in different archives, the player still: in both looks, with and without
// the flash (by the option and by the key), the program's frame is the
// reference's, pixel for pixel, in the reflection and directly. (In the
// game look the sample player shows its insides: its triangles wind the
// other way round from the games' players, and the implicit shader culls
// as the games do; the gun winds as the games' weapons do.)
TEST_F(Weapons, TheHeldWeaponIsDrawnAsTheRulesPlaceIt) {
  WritePacks();
  struct TCase {
    const char* Name;
    TLook Look;
    bool FlashOption;
    std::string Keys;
    bool Flash;
  };
  const TCase Cases[] = {
      {"seed look, without the flash", TLook::Seed, false, "", false},
      {"seed look, with --flash", TLook::Seed, true, "", true},
      {"seed look, the flash on by f", TLook::Seed, false, "f", true},
      {"seed look, the flash off by f", TLook::Seed, true, "f", false},
      {"game look, without the flash", TLook::Game, false, "", false},
      {"game look, with --flash", TLook::Game, true, "", true},
      {"game look, the flash on by f", TLook::Game, false, "f", true},
      {"game look, the flash off by f", TLook::Game, true, "f", false},
  };
  std::vector<TRGBA> Shown[2][2];  // [game look][flash]
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const bool Game = Case.Look == TLook::Game;
    TViewerOptions Options;
    Options.Weapon = "machinegun";
    Options.Flash = Case.FlashOption;
    Options.Look = Case.Look;
    testing::internal::CaptureStdout();
    Start(Options);
    Type(Case.Keys);
    testing::internal::GetCapturedStdout();
    Scene().ShowRoom = Scene().ShowMirrorSurface = false;
    const TWeapon& Weapon = Scene().Player.Weapon;
    ASSERT_EQ(Weapon.Name, "machinegun");
    EXPECT_EQ(Weapon.Model.FileName, "pak0.pk3:" + Gun + "machinegun.md3");
    EXPECT_EQ(Weapon.Barrel.FileName, "pak1.pk3:" + Gun + "machinegun_barrel.md3");
    // The game look's first frame reads the scripts and uploads; the one
    // after it starts from the state a frame leaves, as the reference does.
    if (Game) DrawFrame();
    const TFrame Program = DrawFrame();
    TReferencePlayer Reference;
    Reference.Flash = Case.Flash;
    const std::vector<TRGBA> Expected = ReferenceFrame(Scene(), [&](bool Reflected) {
      if (Game)
        Reference.DrawGameLook(Scene(), Reflected);
      else
        Reference.Draw();
    });
    const std::size_t Differ = Differing(Program.Colour, Expected);
    EXPECT_EQ(Differ, 0u) << "pixels unlike the reference's";
    const std::string Name = std::string(Game ? "game_" : "seed_") + (Case.Flash ? "flash" : "still");
    if (Differ != 0) {
      SavePicture("weapon_program_" + Name, Program);
      SavePicture("weapon_reference_" + Name, TFrame{Program.Width, Program.Height, Expected, {}, {}});
    }
    Shown[Game][Case.Flash] = Program.Colour;
  }
  // The weapon and its flash show: neither frame is the player's alone, and
  // the looks differ.
  for (const bool Game : {false, true}) {
    SCOPED_TRACE(Game ? "game look" : "seed look");
    TReferencePlayer Alone;
    Alone.Weapon = false;
    const std::vector<TRGBA> Unarmed = ReferenceFrame(Scene(), [&](bool Reflected) {
      if (Game)
        Alone.DrawGameLook(Scene(), Reflected);
      else
        Alone.Draw();
    });
    EXPECT_GT(Differing(Shown[Game][0], Unarmed), 300u) << "the gun and its barrel";
    EXPECT_GT(Differing(Shown[Game][1], Shown[Game][0]), 100u) << "the flash";
    SavePicture(std::string("weapon_") + (Game ? "game" : "seed") + "_flash", TFrame{808, 634, Shown[Game][1], {}, {}});
  }
  EXPECT_GT(Differing(Shown[1][1], Shown[0][1]), 1000u) << "the looks";
}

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

// The weapon's models take the torso's frames where they have them.
TEST(WeaponFrames, CarriedModelsFollowTheTorsoWhereTheyHaveItsFrames) {
  struct TCase {
    std::size_t Frames;
    std::int32_t Current, Next;
    std::int32_t WantCurrent, WantNext;
  };
  const TCase Cases[] = {
      {1, 0, 1, 0, 0},    // one frame: always frame 0
      {1, 61, 62, 0, 0},
      {3, 1, 2, 1, 2},    // both frames held: as the torso
      {3, 2, 3, 2, 2},    // the next one not: the current one, unblended
      {3, 5, 6, 0, 0},    // neither: frame 0
      {3, -1, 0, 0, 0},
      {0, 0, 0, 0, 0},    // no frames at all
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(::testing::Message() << Case.Frames << " frames, torso " << Case.Current << " to " << Case.Next);
    TAnimState Torso;
    Torso.CurrentFrame = Case.Current;
    Torso.NextFrame = Case.Next;
    Torso.FPS = 10;
    Torso.Interpolation = 0.05f;
    Torso.LastTime = 3;
    TAnimState Carried;
    Carried.CurrentFrame = 7;
    FollowFrames(Carried, Case.Frames, Torso);
    EXPECT_EQ(Carried.CurrentFrame, Case.WantCurrent);
    EXPECT_EQ(Carried.NextFrame, Case.WantNext);
    EXPECT_DOUBLE_EQ(BlendWeight(Carried), BlendWeight(Torso)) << "blended with the torso's weight";
  }
}

// DrawPlayer gives them those frames after the torso's step.
TEST(WeaponFrames, DrawPlayerStepsTheTorsoThenTheWeapon) {
  TGLTestContext GL;
  Q3Player Player;
  TMD3Layout Three;
  Three.NumFrames = 3;
  Three.Meshes = {Triangle("m", {})};
  Three.Meshes[0].NumFrames = 3;
  Three.Meshes[0].Vertices.resize(9, {0, 0, 0, {0, 0}});
  ParseModel(Player.Upper, sample::EncodeMD3(Three), "upper.md3");
  ParseModel(Player.Weapon.Model, sample::EncodeMD3(Three), "gun.md3");
  TMD3Layout One = Three;
  One.NumFrames = 1;
  One.Meshes[0].NumFrames = 1;
  One.Meshes[0].Vertices.resize(3);
  ParseModel(Player.Weapon.Barrel, sample::EncodeMD3(One), "barrel.md3");
  Player.Upper.Anim.FPS = 10;
  Player.Upper.Anim.StartFrame = 0;
  Player.Upper.Anim.EndFrame = 2;
  Player.Upper.Anim.NextFrame = 1;
  DrawPlayer(Player, 1.0f);  // steps the torso: frame 1, then 2
  ASSERT_EQ(Player.Upper.Anim.CurrentFrame, 1);
  ASSERT_EQ(Player.Upper.Anim.NextFrame, 2);
  EXPECT_EQ(Player.Weapon.Model.Anim.CurrentFrame, 1);
  EXPECT_EQ(Player.Weapon.Model.Anim.NextFrame, 2);
  EXPECT_EQ(Player.Weapon.Barrel.Anim.CurrentFrame, 0);
  EXPECT_EQ(Player.Weapon.Barrel.Anim.NextFrame, 0);
}

// While the viewer holds a pose (--time), the clock steps nothing, and the
// weapon still takes the torso's frames and blend, those the pose gave it.
TEST(WeaponFrames, FollowTheTorsoOfAHeldPose) {
  TGLTestContext GL;
  TScene Scene;
  Q3Player& Player = Scene.Player;
  TMD3Layout Three;
  Three.NumFrames = 3;
  Three.Meshes = {Triangle("m", {})};
  Three.Meshes[0].NumFrames = 3;
  Three.Meshes[0].Vertices.resize(9, {0, 0, 0, {0, 0}});
  ParseModel(Player.Upper, sample::EncodeMD3(Three), "upper.md3");
  ParseModel(Player.Weapon.Model, sample::EncodeMD3(Three), "gun.md3");
  Player.Upper.Anim.FPS = 10;
  Player.Upper.Anim.StartFrame = 0;
  Player.Upper.Anim.EndFrame = 2;
  PosePlayerAt(Player, 0.45);  // 4.5 steps: frame 1, halfway to 2
  Scene.Viewer.Paused = Scene.Viewer.PoseHeld = true;
  Scene.Viewer.PausedAt = 0.45f;
  for (float Now : {0.0f, 0.45f, 7.0f}) {
    Scene.CurrentTime = Now;
    StepScenePlayer(Scene);
    for (const TMD3Model* Model : {&Player.Upper, &Player.Weapon.Model}) {
      EXPECT_EQ(Model->Anim.CurrentFrame, 1);
      EXPECT_EQ(Model->Anim.NextFrame, 2);
      EXPECT_NEAR(BlendWeight(Model->Anim), 0.5, 1e-6);
    }
  }
}

// --list-weapons and --weapon's check: the folders of models/weapons2/
// that hold their NAME.md3, with their parts and where the models come
// from.
TEST(WeaponList, EachWeaponOnceWithItsPartsAndSources) {
  TDataFiles Files;
  const TBytes Model = sample::EncodeMD3(TMD3Layout{});
  auto Archive = [&](const std::string& Name, const std::vector<std::string>& Members) {
    std::vector<sample::TZipEntry> Entries;
    for (const std::string& Member : Members) Entries.push_back({Member, Model});
    ASSERT_TRUE(Files.AddArchive(Name, sample::EncodeZip(Entries)));
  };
  EXPECT_EQ(WeaponListLines(Files), std::vector<std::string>{});
  EXPECT_EQ(WeaponChoiceError(Files, "bfg"), "--weapon: no weapon \"bfg\" in the data folder and the packs (weapons: none)");
  Archive("pak0.pk3", {"models/weapons2/machinegun/machinegun.md3", "models/weapons2/machinegun/machinegun_flash.md3",
                       "models/weapons2/machinegun/machinegun_hand.md3", "models/weapons2/Rail/RAIL.md3",
                       "models/weapons2/empty/empty_hand.md3", "models/weapons2/other/gun.md3",
                       "models/weapons2/loose.md3"});
  Archive("pak1.pk3", {"models/weapons2/MachineGun/machinegun_barrel.md3", "models/weapons2/shotgun/shotgun.md3",
                       "models/weapons2/shotgun/shotgun_barrel.md3"});
  EXPECT_EQ(WeaponListLines(Files), (std::vector<std::string>{
                                        "MachineGun  parts: barrel, flash  models: pak0.pk3, pak1.pk3",
                                        "Rail  parts: (none)  models: pak0.pk3",
                                        "shotgun  parts: barrel  models: pak1.pk3",
                                    }));
  for (const char* Name : {"machinegun", "MACHINEGUN", "rail", "Shotgun"}) {
    EXPECT_EQ(WeaponChoiceError(Files, Name), "") << Name;
    EXPECT_TRUE(FindWeapon(Files, Name)) << Name;
  }
  EXPECT_EQ(FindWeapon(Files, "rail")->Name, "Rail");
  for (const char* Name : {"bfg", "empty", "other", "loose", "machinegun_barrel"})
    EXPECT_EQ(WeaponChoiceError(Files, Name), "--weapon: no weapon \"" + std::string(Name) +
                                                  "\" in the data folder and the packs (weapons: MachineGun, Rail, shotgun)");
}

// n and N walk the weapons of the stack, "no weapon" before the first; f
// switches the flash. Each prints one line.
TEST_F(Weapons, TheKeysChooseTheWeaponAndSwitchTheFlash) {
  TMD3Layout Axe;
  Axe.Meshes = {Triangle("m", {})};
  WritePacks({{"models/weapons2/axe/axe.md3", sample::EncodeMD3(Axe)}});
  Start();
  struct TStep {
    char Key;
    std::string Line, Weapon;
    bool FlashHung;
  };
  const TStep Steps[] = {
      {'f', "flash: on (no weapon is held)", "", false},
      {'f', "flash: off", "", false},
      {'n', "weapon: axe", "axe", false},
      {'f', "flash: on (axe has no flash)", "axe", false},
      {'f', "flash: off", "axe", false},
      {'n', "weapon: machinegun", "machinegun", false},
      {'f', "flash: on", "machinegun", true},
      {'n', "weapon: none", "", false},
      {'N', "weapon: machinegun", "machinegun", true},
      {'f', "flash: off", "machinegun", false},
      {'N', "weapon: axe", "axe", false},
      {'N', "weapon: none", "", false},
      {'N', "weapon: machinegun", "machinegun", false},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(::testing::Message() << "key " << Step.Key << ", " << Step.Line);
    testing::internal::CaptureStdout();
    Type(std::string(1, Step.Key));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Step.Line + "\n");
    const Q3Player& Player = Scene().Player;
    EXPECT_EQ(Player.Weapon.Name, Step.Weapon);
    const bool Held = std::count(Player.Upper.Links.begin(), Player.Upper.Links.end(), &Player.Weapon.Model) == 1;
    EXPECT_EQ(Held, !Step.Weapon.empty()) << "hung at the torso's tag_weapon";
    const auto& Links = Player.Weapon.Model.Links;
    EXPECT_EQ(std::count(Links.begin(), Links.end(), &Player.Weapon.Flash), Step.FlashHung ? 1 : 0);
    if (Step.Weapon == "machinegun") {
      EXPECT_EQ(std::count(Links.begin(), Links.end(), &Player.Weapon.Barrel), 1);
      EXPECT_FALSE(Player.Weapon.Model.Meshes.empty());
    }
  }
}

// A torso without tag_weapon: the weapon is loaded but not drawn, one line
// says so on stdout and in the load report, and the frame is the unarmed
// player's.
TEST_F(Weapons, ATorsoWithoutTagWeaponHoldsNothing) {
  TMD3Layout Upper = sample::SamplePlayer().Upper;
  for (auto& Frame : Upper.Tags)
    std::erase_if(Frame, [](const sample::TMD3TagPose& T) { return T.Name == "tag_weapon"; });
  WritePacks({}, &Upper);
  Start();
  Scene().ShowRoom = Scene().ShowMirrorSurface = false;
  const TFrame Unarmed = DrawFrame();
  TViewerOptions Options;
  Options.Weapon = "machinegun";
  Options.Flash = true;
  TReportCapture Report(Packs());
  testing::internal::CaptureStdout();
  Start(Options);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "weapon: machinegun is not drawn, the torso has no tag_weapon\n");
  EXPECT_TRUE(Report.Has("weapon: machinegun is not drawn, the torso has no tag_weapon")) << Report.All();
  const Q3Player& Player = Scene().Player;
  EXPECT_EQ(Player.Weapon.Name, "machinegun");
  EXPECT_FALSE(Player.Weapon.Model.Meshes.empty());
  EXPECT_EQ(std::count(Player.Upper.Links.begin(), Player.Upper.Links.end(), &Player.Weapon.Model), 0);
  Scene().ShowRoom = Scene().ShowMirrorSurface = false;
  EXPECT_EQ(Differing(DrawFrame().Colour, Unarmed.Colour), 0u);
}
