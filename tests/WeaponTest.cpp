// The weapon in the hand: the sample weapon held by the sample player,
// drawn exactly as a reference rendering written here from the rules draws
// it, and a torso without tag_weapon, which holds nothing.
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

namespace {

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
