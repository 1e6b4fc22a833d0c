// The game look of the player. A fixture pack of the test's own (models,
// skins, pictures and shader scripts made here with the tools' writers) is
// drawn by the program in the game look at two --time values, and by a
// reference rendering written here from the look's rules: it computes the
// per-vertex colours and texture coordinates, the order of the meshes and
// which triangles are culled itself, and sends its own GL calls into the
// same frame composition. The two framebuffers are compared pixel for
// pixel. Then a player as users have them, the light and the weapon.
#include "GameLookTestSupport.h"
#include "CommandLine.h"
#include "DataFiles.h"
#include "FuzzTargets.h"
#include "GameLook.h"
#include "GameLookReference.h"
#include "ImageKinds.h"
#include "ImportMD3.h"
#include "LoadReport.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "Shader.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using namespace gamelooktest;

// ---------------------------------------------------------------- the reference

// The fixture drawn by the program in the game look at two times against
// the reference: from the start view, with the player turned about, from
// behind the mirror with the room off, where the reflected drawing shows
// unhidden inside the mirror's frame, and in wireframe.
TEST_F(GameLook, DrawsTheFixturePackAsTheRulesSay) {
  const TFixture F = MakeFixture();
  const TBytes Pack = FixturePack(F);
  struct TView {
    const char* Name;
    float Yaw, Turn;
    bool Room, Wireframe;
  };
  for (const double Time : {0.25, 1.75}) {
    for (const TView& View : {TView{"start", 0, 325, true, false}, TView{"turned", 180, 325, true, false},
                              TView{"behind", 0, 145, false, false}, TView{"wireframe", 0, 325, true, true}}) {
      TViewerOptions Options = PackOptions(Pack);
      Options.TimeHeld = true;
      Options.Time = Time;
      StartProgram(Dir.Path(), Options, PackContext());
      ASSERT_TRUE(Form1->RenderContext);
      Scene().ModelYaw = View.Yaw;
      Scene().SceneRotation.y = View.Turn;
      Scene().ShowRoom = View.Room;
      Scene().Wireframe = View.Wireframe;
      ASSERT_EQ(AnimationTime(Scene()), float(Time));
      // The first frame reads and uploads; the second starts from the
      // state a frame leaves, as the reference's does.
      DrawFrame();
      const TFrame Program = DrawFrame();
      ActivateContext(Form1->WindowDC, Form1->RenderContext);
      TFrame Reference;
      {
        TRefTextures Textures(F.Images);
        Reference = ReferenceFrame(F, Textures, Time);
      }
      DeactivateContext();
      const std::string Name = "game-look-" + std::to_string(int(Time * 100)) + "-" + View.Name;
      SavePicture(Name, Program);
      SavePicture(Name + "-reference", Reference);
      const TDifference D = Compare(Program, Reference);
      EXPECT_EQ(D.Count, 0u) << "time " << Time << ", " << View.Name << ": " << D.Count << " pixels differ, the first at ("
                             << D.X << ", " << D.Y << "): " << D.A << " against the reference's " << D.B;
      // The fixture shows: a frame of the seed look differs widely.
      Scene().Look = TLook::Seed;
      EXPECT_GT(Differing(DrawFrame(), Program), 2000u);
    }
  }
}

// ---------------------------------------------------------------- a player as users have them

namespace {

// A player of one box a part: the legs' picture holds a paint mask in its
// alpha, the torso's skin says "null", and the head's shader names images
// that are not there (the first stage's and a later one's).
TBytes UsersPack(const TFixture& F) {
  const std::string Dir = "models/players/users/";
  sample::TMD3Layout Lower, Upper, Head;
  // The legs are one face, toward the camera (the part's -x), so that what
  // the seed look's alpha test cuts shows the room behind.
  sample::TMD3MeshLayout Face = Box("l_legs", 0, 10);
  Face.Vertices.erase(Face.Vertices.begin(), Face.Vertices.begin() + 4);
  Face.Vertices.resize(4);
  Face.TexCoords.resize(4);
  Face.Triangles = {{0, 2, 1}, {0, 3, 2}};
  Face.NumVerts = 4;
  Lower.Meshes = {Face};
  Lower.Tags = {{TurnedTag("tag_torso", 0)}};
  Upper.Meshes = {Box("u_cape", 0, 10)};
  Upper.Tags = {{TurnedTag("tag_head", 0)}};
  Head.Meshes = {Box("h_visor", 0, 10)};
  const std::string Script = R"(models/players/users/visor
{
	{
		map models/players/users/gone.tga
		rgbGen lightingDiffuse
	}
	{
		map models/players/users/gone_glow.tga
		blendFunc add
	}
})";
  return sample::EncodeZip({
      {Dir + "lower.md3", sample::EncodeMD3(Lower)},
      {Dir + "upper.md3", sample::EncodeMD3(Upper)},
      {Dir + "head.md3", sample::EncodeMD3(Head)},
      {Dir + "lower_default.skin", Bytes("l_legs," + Dir + "legs.tga\r\n")},
      {Dir + "upper_default.skin", Bytes("u_cape,null\r\n")},
      {Dir + "head_default.skin", Bytes("h_visor," + Dir + "visor.tga\r\n")},
      {Dir + "legs.tga", F.Images.at("paint.tga")},
      {Dir + "visor.tga", F.Images.at("glow.tga")},
      {"scripts/users.shader", Bytes(Script)},
  });
}

// The pixels that change when the mesh is left out.
std::vector<std::size_t> CoveredBy(TMesh& Mesh) {
  const TFrame With = DrawFrame();
  Mesh.Valid = false;
  const TFrame Without = DrawFrame();
  Mesh.Valid = true;
  std::vector<std::size_t> Covered;
  for (std::size_t I = 0; I < With.Colour.size(); ++I)
    if (!(With.Colour[I] == Without.Colour[I])) Covered.push_back(I);
  return Covered;
}

}  // namespace

// The faults users met, each in the seed look and in the game look: the
// paint mask cuts the seed look's mesh (its alpha test) and not the game
// look's; "null" leaves the seed look's mesh drawn with the texture bound
// before and hides it in the game look; the stage images that are missing
// make the first stage white (lit, so grey) and leave the later one out.
TEST_F(GameLook, APlayerAsUsersHaveThem) {
  const TFixture F = MakeFixture();
  TViewerOptions Options = PackOptions(UsersPack(F), "users");
  Options.Look = TLook::Seed;
  StartProgram(Dir.Path(), Options, PackContext());
  // Beside the mirror, where nothing of it is reflected.
  Scene().ModelPos.x = 8;
  Q3Player& Player = Scene().Player;
  // The seed look's cape wears the texture bound before it: the legs'.
  const std::size_t SeedCape = CoveredBy(Player.Upper.Meshes[0]).size();
  Player.Upper.Meshes[0].Valid = false;
  const std::size_t SeedLegs = CoveredBy(Player.Lower.Meshes[0]).size();
  Player.Upper.Meshes[0].Valid = true;

  TReportCapture Report(Loading());
  Scene().Look = TLook::Game;
  const std::size_t GameLegs = CoveredBy(Player.Lower.Meshes[0]).size();
  const std::size_t GameCape = CoveredBy(Player.Upper.Meshes[0]).size();
  const std::vector<std::size_t> Visor = CoveredBy(Player.Head.Meshes[0]);
  EXPECT_GT(SeedLegs, 100u);
  EXPECT_GT(GameLegs, SeedLegs * 3 / 2) << "the game look draws the masked half too";
  EXPECT_GT(SeedCape, 100u);
  EXPECT_EQ(GameCape, 0u) << "null hides the mesh";
  ASSERT_GT(Visor.size(), 100u);
  const TFrame Frame = DrawFrame();
  SavePicture("game-look-users", Frame);
  std::size_t Grey = 0;
  for (std::size_t I : Visor) Grey += Frame.Colour[I].r == Frame.Colour[I].g && Frame.Colour[I].g == Frame.Colour[I].b;
  EXPECT_EQ(Grey, Visor.size()) << "white, lit, and nothing added";
  for (const std::string& Line :
       {std::string("shader models/players/users/visor: 2 stages, from pak0.pk3:scripts/users.shader"),
        std::string("shader models/players/users/visor, stage 1: image models/players/users/gone.tga is missing, "
                    "white is drawn in its place"),
        std::string("shader models/players/users/visor, stage 2: image models/players/users/gone_glow.tga is missing, "
                    "the stage is left out")})
    EXPECT_TRUE(Report.Has(Line)) << Line << "\n" << Report.All();
}

// ---------------------------------------------------------------- the light

// The lighting takes the current key frame's normal, though the pose is
// blended halfway to the next frame, whose normal points elsewhere: one
// face toward the camera, white and lit, from the side where nothing of it
// is reflected.
TEST_F(GameLook, TheLightTakesTheCurrentKeyFramesNormal) {
  const std::string Folder = "models/players/lit/";
  sample::TMD3MeshLayout Face = Box("l_face", 0, 10);
  Face.Vertices.erase(Face.Vertices.begin(), Face.Vertices.begin() + 4);
  Face.Vertices.resize(4);
  Face.TexCoords.resize(4);
  Face.Triangles = {{0, 2, 1}, {0, 3, 2}};
  Face.NumVerts = 4;
  // Frame 1: the same corners, the normal straight down.
  const auto Down = sample::PackNormal(0, 0, -1);
  for (int K = 0; K < 4; ++K) {
    auto V = Face.Vertices[std::size_t(K)];
    V.Normal[0] = Down[0], V.Normal[1] = Down[1];
    Face.Vertices.push_back(V);
  }
  Face.NumFrames = 2;
  sample::TMD3Layout Lower;
  Lower.NumFrames = 2;
  Lower.Meshes = {Face};
  const TBytes Pack = sample::EncodeZip({
      {Folder + "lower.md3", sample::EncodeMD3(Lower)},
      {Folder + "lower_default.skin", Bytes("l_face," + Folder + "face\r\n")},
      {"scripts/lit.shader", Bytes("models/players/lit/face\n{\n\t{\n\t\tmap $whiteimage\n\t\trgbGen lightingDiffuse\n\t}\n}\n")},
  });
  TViewerOptions Options = PackOptions(Pack, "lit");
  Options.TimeHeld = true;
  Options.Time = 1;
  StartProgram(Dir.Path(), Options, PackContext());
  Scene().ModelPos.x = 8;
  // Halfway from frame 0 to frame 1: a tenth of a second of ten frames a
  // second, half gone (the held pose is drawn as it is set).
  TAnimState& Anim = Scene().Player.Lower.Anim;
  Anim = TAnimState{};
  Anim.NextFrame = 1;
  Anim.FPS = 10;
  Anim.LastTime = 0.95f;
  Anim.Interpolation = 0.05f;
  const TRGBA Centre = CentreOf(0);
  EXPECT_NEAR(BlendWeight(Anim), 0.5, 1e-5);
  const TV Eye = EyeOfCamera(Scene().SceneRotation.y);
  const TV Stand{8, 2.35f, 2};
  const TV Light = Unit(Unit(Eye - Stand) + TV{0, 0.5, 0});
  const TRot Turn = PlayerTurn(0);
  auto Lit = [&](const std::array<std::uint8_t, 2>& Packed) {
    const auto& N = NormalTable()[Packed[0]][Packed[1]];
    const TV Room = Unit(Turn * TV{N[0], N[1], N[2]});
    return 255 * std::min(1.0, 0.4 + 0.7 * std::max(0.0, Dot(Room, Light)));
  };
  const auto Toward = sample::PackNormal(-1, 0, 0);
  EXPECT_NEAR(Centre.r, Lit(Toward), 1.0) << Centre;
  EXPECT_EQ(Centre.r, Centre.g);
  EXPECT_EQ(Centre.g, Centre.b);
  EXPECT_GT(std::abs(Lit(Toward) - Lit(Down)), 20) << "the two frames' normals light the face differently";
}

// ---------------------------------------------------------------- the weapon

// The weapon in the hand is part of the player: in the game look its mesh
// wears the shader its first shader record names (here flat green, which
// the seed look, finding no image of that name, draws white), and it hangs
// where the seed look hangs it.
TEST_F(GameLook, TheWeaponWearsTheShaderOfItsShaderRecord) {
  const std::string Player = "models/players/armed/", Gun = "models/weapons2/gun/";
  sample::TMD3Layout Lower, Upper, Head, Weapon;
  Lower.Meshes = {Box("l", 0, 10)};
  Lower.Tags = {{TurnedTag("tag_torso", 0)}};
  Upper.Meshes = {Box("u", 0, 10)};
  sample::TMD3TagPose Hand = TurnedTag("tag_weapon", 0);
  Hand.Origin[1] = -30;
  Upper.Tags = {{TurnedTag("tag_head", 0), Hand}};
  Head.Meshes = {Box("h", 0, 10)};
  sample::TMD3MeshLayout Barrel = Box("w_gun", 0, 8);
  Barrel.Shaders = {Gun + "green"};
  Weapon.Meshes = {Barrel};
  const TBytes Pack = sample::EncodeZip({
      {Player + "lower.md3", sample::EncodeMD3(Lower)},
      {Player + "upper.md3", sample::EncodeMD3(Upper)},
      {Player + "head.md3", sample::EncodeMD3(Head)},
      {Player + "lower_default.skin", Bytes("")},
      {Player + "upper_default.skin", Bytes("")},
      {Player + "head_default.skin", Bytes("")},
      {Gun + "gun.md3", sample::EncodeMD3(Weapon)},
      {"scripts/gun.shader", Bytes("models/weapons2/gun/green\n{\n\t{\n\t\tmap $whiteimage\n\t\trgbGen const ( 0 1 0 )\n\t}\n}\n")},
  });
  TViewerOptions Options = PackOptions(Pack, "armed");
  Options.Weapon = "gun";
  StartProgram(Dir.Path(), Options, PackContext());
  ASSERT_EQ(Scene().Player.Weapon.Name, "gun");
  auto Green = [](const TFrame& F) {
    std::size_t N = 0;
    for (const TRGBA& P : F.Colour) N += P.r == 0 && P.g == 255 && P.b == 0;
    return N;
  };
  DrawFrame();
  const TFrame Game = DrawFrame();
  EXPECT_GT(Green(Game), 300u);
  TMesh& Mesh = Scene().Player.Weapon.Model.Meshes[0];
  Mesh.Valid = false;
  EXPECT_EQ(Green(DrawFrame()), 0u) << "the green is the gun's";
  Mesh.Valid = true;
  Scene().Look = TLook::Seed;
  EXPECT_EQ(Green(DrawFrame()), 0u);
}
