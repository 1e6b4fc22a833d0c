// The game look's options and key: --look and --time on the command line, the
// key g, the clock --time holds, and the load report of what the look uses.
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

// ---------------------------------------------------------------- the options and the key

TEST(GameLookOptions, LookAndTimeOnTheCommandLine) {
  auto Parsed = [](const std::vector<std::string>& Args) {
    const TCommandLineResult R = ParseCommandLine(Args);
    if (const auto* E = std::get_if<TCommandLineError>(&R)) ADD_FAILURE() << E->Message;
    return std::get_if<TCommandLine>(&R) ? std::get<TCommandLine>(R).Viewer : TViewerOptions{};
  };
  EXPECT_EQ(Parsed({}).Look, TLook::Seed);
  EXPECT_EQ(Parsed({"--look", "game"}).Look, TLook::Game);
  EXPECT_EQ(Parsed({"--look=seed"}).Look, TLook::Seed);
  TTempDir Dir;
  fs::create_directories(Dir.Path() / "game");
  EXPECT_EQ(Parsed({"--pack", Dir.File("game")}).Look, TLook::Game) << "the packs are shown as the games show them";
  EXPECT_EQ(Parsed({"--look", "seed", "--pack", Dir.File("game")}).Look, TLook::Seed);
  EXPECT_FALSE(Parsed({}).TimeHeld);
  for (const auto& [Value, Seconds] : std::vector<std::pair<std::string, double>>{
           {"0", 0}, {"2.5", 2.5}, {"1e6", 1e6}, {"0.125", 0.125}, {"1000000", 1e6}, {"3.", 3}, {".5", 0.5}}) {
    const TViewerOptions V = Parsed({"--time", Value});
    EXPECT_TRUE(V.TimeHeld) << Value;
    EXPECT_EQ(V.Time, Seconds) << Value;
  }
  // One line naming the option and the value; the status is the command
  // line's.
  for (const std::string Bad : {"-1", "-0.5", "1000000.5", "1e7", "abc", "1e", "0x10", "inf", "nan", " 1", "1 ", "+1",
                                  "2s", ".", "1,5"}) {
    const TCommandLineResult R = ParseCommandLine({"--time", Bad});
    const auto* E = std::get_if<TCommandLineError>(&R);
    ASSERT_NE(E, nullptr) << Bad;
    EXPECT_EQ(E->Message, "--time: \"" + Bad + "\" is no number of seconds from 0 to 1e6");
  }
  for (const std::string Bad : {"plain", "Game", "SEED", "games"}) {
    const TCommandLineResult R = ParseCommandLine({"--look", Bad});
    const auto* E = std::get_if<TCommandLineError>(&R);
    ASSERT_NE(E, nullptr) << Bad;
    EXPECT_EQ(E->Message, "--look: \"" + Bad + "\" is not seed or game");
  }
  const TCommandLineResult Twice = ParseCommandLine({"--look", "game", "--look", "seed"});
  ASSERT_TRUE(std::get_if<TCommandLineError>(&Twice));
  EXPECT_EQ(std::get<TCommandLineError>(Twice).Message, "--look: given twice");
  EXPECT_NE(UsageLine().find("[--look LOOK] [--time SECONDS]"), std::string::npos);
  EXPECT_NE(HelpText().find("\n  g                           the player's look: the game look"), std::string::npos);
}

// g switches the look and says so; back in the seed look the frame is the
// seed look's own, byte for byte. (The first seed frame after the game
// look may differ where a seed mesh without a picture wears the texture
// that the frame before left bound: the game look leaves the binding as
// it found it.)
TEST_F(GameLook, TheKeyGSwitchesTheLook) {
  const TFixture F = MakeFixture();
  TViewerOptions Options = PackOptions(FixturePack(F));
  Options.Look = TLook::Seed;
  StartProgram(Dir.Path(), Options, PackContext());
  // Every frame after the first starts from the state a frame leaves.
  DrawFrame();
  const TFrame Seed = DrawFrame();
  testing::internal::CaptureStdout();
  Type("g");
  const std::string First = testing::internal::GetCapturedStdout();
  EXPECT_EQ(First, "look: game\n");
  EXPECT_EQ(Scene().Look, TLook::Game);
  const TFrame Game = DrawFrame();
  EXPECT_GT(Differing(Seed, Game), 2000u);
  testing::internal::CaptureStdout();
  Type("g");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "look: seed\n");
  EXPECT_EQ(Scene().Look, TLook::Seed);
  DrawFrame();
  EXPECT_EQ(Differing(DrawFrame(), Seed), 0u);
  // And a fresh start in the seed look draws that same frame.
  StartProgram(Dir.Path(), Options, PackContext());
  DrawFrame();
  EXPECT_EQ(Differing(DrawFrame(), Seed), 0u);
}

// --time holds the clock from the start as a pause at that time does: the
// wall clock moves nothing, the shader clock stands (the same frame
// again), another time draws another frame, and Space goes on from it.
TEST_F(GameLook, TimeHoldsTheAnimationAndShaderClock) {
  const TFixture F = MakeFixture();
  const TBytes Pack = FixturePack(F);
  TViewerOptions Options = PackOptions(Pack);
  Options.TimeHeld = true;
  Options.Time = 1.75;
  StartProgram(Dir.Path(), Options, PackContext());
  EXPECT_TRUE(Scene().Viewer.Paused);
  EXPECT_EQ(AnimationTime(Scene()), 1.75f);
  DrawFrame();
  const TFrame Held = DrawFrame();
  Scene().CurrentTime = 40;
  EXPECT_EQ(AnimationTime(Scene()), 1.75f);
  EXPECT_EQ(Differing(DrawFrame(), Held), 0u);
  Options.Time = 0.25;
  StartProgram(Dir.Path(), Options, PackContext());
  DrawFrame();
  EXPECT_GT(Differing(DrawFrame(), Held), 100u) << "the waves stand elsewhere";
  Scene().CurrentTime = 10;
  testing::internal::CaptureStdout();
  Type(" ");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "resumed\n");
  EXPECT_EQ(AnimationTime(Scene()), 0.25f);
  Scene().CurrentTime = 11.5f;
  EXPECT_EQ(AnimationTime(Scene()), 1.75f) << "the clock goes on from the time held";
}

// ---------------------------------------------------------------- the load report

// The lines of what the game look uses, at its first frame, each once: the
// shaders worn (from the script that defined them last), what they ignore,
// the stage images missing and the images read, the scripts cut short.
// The seed look writes none of them.
TEST_F(GameLook, TheLoadReportNamesWhatTheLookUses) {
  const TFixture F = MakeFixture();
  TViewerOptions Options = PackOptions(FixturePack(F));
  Options.Look = TLook::Seed;
  auto Packed = PackContext();
  TReportCapture Report(*Packed);
  StartProgram(Dir.Path(), Options, std::move(Packed));
  DrawFrame();
  const std::size_t SeedLines = Report.Lines.size();
  for (const std::string& Line : Report.Lines) {
    EXPECT_NE(Line.rfind("shader ", 0), 0u) << Line;
    EXPECT_NE(Line.rfind("script ", 0), 0u) << Line;
  }
  EXPECT_TRUE(Report.Has("skin pak0.pk3:models/players/fix/lower_default.skin, line 3: skipped (no '/' in the texture path)"))
      << "the seed look's rule for the skin lines stays\n" << Report.All();
  Scene().Look = TLook::Game;
  DrawFrame();
  const std::vector<std::string> Game(Report.Lines.begin() + std::ptrdiff_t(SeedLines), Report.Lines.end());
  const std::string From = ", from pak0.pk3:scripts/Fix.shader";
  for (const std::string& Line : std::vector<std::string>{
           "script pak0.pk3:scripts/zz_broken.shader: cut short at line 9, shader models/players/fix/unclosed is "
           "never closed (1 shader kept before it)",
           "shader models/players/fix/plain: 1 stage" + From,
           "shader models/players/fix/glow: 2 stages" + From,
           "image pak0.pk3:models/players/fix/glow.tga for \"glow\": found with another extension, 8 x 8, 24 bits",
           "shader models/players/fix/env: 2 stages" + From,
           "image pak0.pk3:models/players/fix/checker.tga for \"checker.jpg\": found with another extension, 16 x 16, "
           "32 bits",
           "shader models/players/fix/late: 1 stage, from pak0.pk3:scripts/zz_broken.shader",
           "shader models/players/fix/hidden: 1 stage" + From,
           "shader models/players/fix/missing, stage 1: image models/players/fix/missing.tga is missing, white is drawn "
           "in its place",
           "shader models/players/fix/missing, stage 2: image models/players/fix/missing2.tga is missing, the stage is "
           "left out",
           "shader models/players/fix/anim: 2 stages" + From,
           "shader models/players/fix/anim: ignored map $lightmap (stage left out)",
           "shader models/players/fix/vector: ignored tcMod (more than 4)",
           "shader models/players/fix/shine: ignored deformVertexes, polygonOffset, q3map_surfacelight, qer_editorimage",
           "shader models/players/fix/nine: 8 stages" + From,
           "shader models/players/fix/nine: ignored stage (more than 8)",
       })
    EXPECT_EQ(std::count(Game.begin(), Game.end(), Line), 1) << Line << "\n" << Report.All();
  // The first frame's lines are all: the next frames add none.
  const std::size_t After = Report.Lines.size();
  DrawFrame();
  testing::internal::CaptureStdout();
  Type("gg");
  testing::internal::GetCapturedStdout();
  DrawFrame();
  EXPECT_EQ(Report.Lines.size(), After);
}
