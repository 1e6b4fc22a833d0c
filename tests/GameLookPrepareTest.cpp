// The game look prepared before the frame that needs it, through the
// program's own frame loop (prepare, update, draw): after a skin switch (k),
// a look switch (g) and a reload (F5) the very next frame shows what the
// scene now wears, as a fresh start in that state draws it. The sample
// player in a pack of the test's own, with a second skin whose torso wears
// a shader of a stage image; real GL on Mesa, headless.
#include "GameLook.h"
#include "PlayerFiles.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "glBMP.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string PlayerDir = "models/players/kelvarin/";
const std::string RedShader = PlayerDir + "red_torso";

// A TGA of one colour.
TBytes Solid(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  sample::TPicture Picture{8, 8, {}};
  for (int I = 0; I < 64; ++I) Picture.RGB.insert(Picture.RGB.end(), {R, G, B});
  return sample::EncodeTGA(Picture);
}

// The sample player with its default skin and a skin "red" whose torso
// names RedShader, which draws red.tga as it is; the script holds it.
TBytes Pack() {
  std::vector<sample::TZipEntry> Entries;
  for (const auto& [Name, Data] : SamplePlayerFiles()) {
    Entries.push_back({PlayerDir + Name, Data});
    if (const std::size_t At = Name.find("_default.skin"); At != std::string::npos) {
      std::string Skin(Data.begin(), Data.end());
      if (Name == "upper_default.skin") Skin.replace(Skin.find(PlayerDir + "torso.jpg"), PlayerDir.size() + 9, RedShader + ".tga");
      Entries.push_back({PlayerDir + Name.substr(0, At) + "_red.skin", Bytes(Skin)});
    }
  }
  Entries.push_back({PlayerDir + "red.tga", Solid(255, 0, 0)});
  Entries.push_back({"scripts/kelvarin.shader", Bytes(RedShader + "\n{\n  {\n    map " + PlayerDir + "red.tga\n  }\n}\n")});
  return sample::EncodeZip(Entries);
}

std::size_t RedPixels(const TFrame& F) {
  std::size_t N = 0;
  for (const TRGBA& P : F.Colour) N += P.r > 200 && P.g < 40 && P.b < 40;
  return N;
}

// What the torso's mesh u_torso wears in the game look: its shader's name
// ("" for none found yet, "(implicit)" for an image without one) and
// whether each of its stages' images is a texture of the context.
struct TWorn {
  std::string Shader;
  std::vector<bool> Textures;
};

TWorn TorsoWears() {
  TWorn Worn;
  const std::vector<TMesh>& Meshes = Scene().Player.Upper.Meshes;
  const std::vector<TMeshLook>& Looks = Scene().GameLook.Meshes[1];
  for (std::size_t I = 0; I < Meshes.size() && I < Looks.size(); ++I) {
    if (CharsToString(Meshes[I].Header.Name) != "u_torso" || !Looks[I].Resolved) continue;
    Worn.Shader = Looks[I].Shader ? Looks[I].Shader->Name : "(implicit)";
    ActivateContext(Form1->WindowDC, Form1->RenderContext);
    for (const TLookStage& Stage : Looks[I].Stages)
      for (const TGLBMP* Image : Stage.Images) Worn.Textures.push_back(Image && glIsTexture(Image->TextureID));
    DeactivateContext();
  }
  return Worn;
}

class GameLookPrepare : public ::testing::Test {
protected:
  void SetUp() override {
    Saved = fs::current_path();
    sample::WriteRoomTextures(Dir.Path().string());
    Dir.Write("game/pak0.pk3", Pack());
    fs::current_path(Dir.Path());
    Options.Look = TLook::Game;
    Options.ClientWidth = 320;
    Options.ClientHeight = 240;
    Options.SizeChosen = true;
    Options.TimeHeld = true;  // the same pose in every frame
    Options.Time = 0.25;
  }
  void TearDown() override {
    std::error_code Error;
    fs::current_path(Saved, Error);
  }
  // The program on the pack, built as start-up builds its stack.
  void Start(TLook Look, const std::string& Skin) {
    auto Loading = NewContext(Dir.Path());
    std::string Folder;
    ASSERT_EQ(BuildStack(*Loading, {Dir.File("game/pak0.pk3")}, Folder, "kelvarin"), "");
    TViewerOptions Started = Options;
    Started.PlayerFolder = Folder;
    Started.Look = Look;
    Started.Skin = Skin;
    StartProgram(Dir.Path(), Started, std::move(Loading));
  }
  // The second frame of a fresh start: every frame after the first starts
  // from the state a frame leaves, as the frames after a key do.
  TFrame FreshFrame(TLook Look, const std::string& Skin) {
    Start(Look, Skin);
    LoopFrame();
    return LoopFrame();
  }
  TTempDir Dir;
  fs::path Saved;
  TViewerOptions Options;
};

}  // namespace

// k in the game look: the frame right after it shows the red skin's shader
// with its stage image, as a start in that skin draws it.
TEST_F(GameLookPrepare, ASkinSwitchShowsTheNewSkinsShaderInTheNextFrame) {
  const TFrame Red = FreshFrame(TLook::Game, "red");
  ASSERT_GT(RedPixels(Red), 100u);
  Start(TLook::Game, "default");
  LoopFrame();
  const TFrame Before = LoopFrame();
  EXPECT_EQ(RedPixels(Before), 0u);
  EXPECT_EQ(TorsoWears().Shader, "(implicit)");
  testing::internal::CaptureStdout();
  input::Type("k");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "skin: red\n");
  const TFrame After = LoopFrame();
  const TWorn Worn = TorsoWears();
  EXPECT_EQ(Worn.Shader, RedShader);
  EXPECT_EQ(Worn.Textures, std::vector<bool>{true});
  EXPECT_EQ(Differing(After, Red), 0u);
  EXPECT_GT(Differing(After, Before), 100u);
}

// g from the seed look: the game look is prepared before the next frame,
// which is drawn in it with its stage textures bound, as a start in the
// game look draws it; and g back draws the seed look's frame again.
TEST_F(GameLookPrepare, ALookSwitchPreparesTheGameLookBeforeTheNextFrame) {
  const TFrame Game = FreshFrame(TLook::Game, "red");
  const TFrame Seed = FreshFrame(TLook::Seed, "red");
  ASSERT_GT(Differing(Game, Seed), 100u);
  EXPECT_FALSE(Scene().GameLook.Loaded) << "the seed look reads no script";
  EXPECT_EQ(Scene().GameLook.ScriptsAhead, nullptr);
  testing::internal::CaptureStdout();
  input::Type("g");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "look: game\n");
  const TFrame After = LoopFrame();
  EXPECT_TRUE(Scene().GameLook.Loaded);
  const TWorn Worn = TorsoWears();
  EXPECT_EQ(Worn.Shader, RedShader);
  EXPECT_EQ(Worn.Textures, std::vector<bool>{true});
  EXPECT_EQ(Differing(After, Game), 0u);
  EXPECT_GT(RedPixels(After), 100u);
  testing::internal::CaptureStdout();
  input::Type("g");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "look: seed\n");
  EXPECT_EQ(Differing(LoopFrame(), Seed), 0u);
}

// The scripts read ahead while the player loads are those of the stack at
// that loading: at start-up in the game look (--keys g twice still ends
// there), and at F5 after a loose script of the data folder changed, the
// next frame wears the script as it is now.
TEST_F(GameLookPrepare, TheScriptsReadAheadAreThoseOfTheLoading) {
  Options.Keys = "gg";
  testing::internal::CaptureStdout();
  Start(TLook::Game, "red");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "look: seed\nlook: game\n");
  ASSERT_NE(Scene().GameLook.ScriptsAhead, nullptr) << "read ahead where the first frame is in the game look";
  const TFrame First = LoopFrame();
  EXPECT_EQ(Scene().GameLook.ScriptsAhead, nullptr) << "taken by the first preparing";
  EXPECT_EQ(TorsoWears().Shader, RedShader);
  EXPECT_GT(RedPixels(First), 100u);
  // A start whose keys end in the seed look reads nothing ahead.
  Options.Keys = "g";
  testing::internal::CaptureStdout();
  Start(TLook::Game, "red");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "look: seed\n");
  EXPECT_EQ(Scene().GameLook.ScriptsAhead, nullptr);
  LoopFrame();
  EXPECT_FALSE(Scene().GameLook.Loaded);

  Options.Keys.clear();
  Start(TLook::Game, "red");
  LoopFrame();
  // The data folder's scripts are loose files at the stack's bottom; a
  // later one names the red torso anew, drawing green.
  Dir.Write(PlayerDir + "green.tga", Solid(0, 255, 0));
  Dir.Write("scripts/zz.shader", RedShader + " { { map " + PlayerDir + "green.tga } }\n");
  testing::internal::CaptureStdout();
  std::uint16_t F5 = VK_F5;
  Form1->FormKeyDown(Form1, F5, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "reload: " + PlayerDir + " (red) read again\n");
  const TFrame Reloaded = LoopFrame();
  ASSERT_NE(Scene().GameLook.Library.Find(RedShader), nullptr);
  EXPECT_EQ(Scene().GameLook.Library.Find(RedShader)->From, "scripts/zz.shader");
  EXPECT_EQ(RedPixels(Reloaded), 0u);
  EXPECT_EQ(Differing(Reloaded, FreshFrame(TLook::Game, "red")), 0u) << "a fresh start reads the same scripts";
}
