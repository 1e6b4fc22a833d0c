// The one line of a run without --verbose: which lines of the load report
// count as problems, each thing once, and what a real loading of a broken
// player counts, through the loaders' own lines.
#include "ImportMD3.h"
#include "LoadContext.h"
#include "LoadSummary.h"
#include "SampleData.h"
#include "Shader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Feeds lines of the load report to a TLoadSummary and compares the one line it makes of them.
// SummaryOf starts an empty summary for every call, so no case of the table test sees what another
// one met. The tests after it keep one summary over several steps, to check leaving things out,
// clearing and the bound on what is kept. The last test feeds in no lines by hand: LoadPlayer
// reads a player from disk and the loaders fill the context's summary.
std::string SummaryOf(const std::vector<std::string>& Lines) {
  TLoadSummary Summary;
  for (const std::string& Line : Lines) Summary.Take(Line);
  return Summary.Line();
}

}  // namespace

TEST(LoadSummary, TheReportsLinesOfProblemsEachThingOnce) {
  // The shader and script lines of the cases are made from these values by the functions that word
  // them, so a new wording which the summary does not recognise fails here.
  TShader Hair;
  Hair.Name = "models/players/x/hair";
  TShaderScript Cut;
  Cut.Name = "pak3.pk3:scripts/x.shader";
  Cut.End = TScriptEnd::NotClosed;
  Cut.Line = 40;
  Cut.Unclosed = "models/players/x/cape";
  // A copy, so both scripts have the same name. The case that uses them expects one cut short and
  // one skipped: a name met under two kinds of problem counts once for each.
  TShaderScript Big = Cut;
  Big.End = TScriptEnd::TooLarge;
  Big.Bytes = 5000000;
  // Lines is one loading's report, Said the summary expected of it. In the case of weapon meshes,
  // twilightflare.tga is named by two lines and counts once, and strap.tga makes the second
  // missing image. Only w_glow and w_cap, whose lines name no image, are left to count as the 2
  // untextured meshes.
  const struct {
    std::vector<std::string> Lines;
    std::string Said;
  } Cases[] = {
      // what goes well, or as it should
      {{"image md3/legs.jpg: 128 x 128, 24 bits", "model md3/lower.md3: 1 mesh, 120 vertices, 60 triangles, 120 frames, 1 tag",
        "skin md3/lower_default.skin, line 1: skipped (a tag)", "legs: 1 of 1 mesh textured",
        "model models/players/kelvarin/upper_1.md3: missing, level 0 (upper.md3) instead",
        "model models/weapons2/gauntlet/gauntlet_flash.md3: missing",
        "model models/weapons2/shotgun/shotgun_barrel.md3: missing",
        "image md3/head.jpg for \"head.tga\": found with another extension, 256 x 256, 24 bits",
        ShaderReportLine(Hair), ShaderStageLine(Hair, 1, "no map, clampMap or animMap, the stage is left out")},
       ""},
      // the room's textures have a line of their own
      {{"image wall.jpg: missing", "image floor.jpg: rejected (cut off)"}, ""},
      {{"image md3/arms.tga: missing", "image md3/arms.tga: missing", "image md3/Arms.TGA: missing"}, "1 image missing"},
      {{"image md3/arms.tga: missing", "image md3/legs.tga: missing"}, "2 images missing"},
      {{"image md3/arms.tga: rejected (colour-mapped TGA)",
        "image md3/Head.TGA for \"head.tga\": found in other case, rejected (cut off)"},
       "2 images unreadable"},
      {{ShaderStageLine(Hair, 1, "image models/players/x/glow.tga is missing, the stage is left out"),
        ShaderStageLine(Hair, 0, "image models/players/x/glow.tga is missing, white is drawn in its place"),
        ShaderStageLine(Hair, 2, "image models/players/x/dark.tga is unreadable, the stage is left out in its turns")},
       "1 image missing, 1 image unreadable"},
      {{"weapon pak0.pk3:models/weapons2/plasma/plasma_flash.md3, mesh Plane: untextured (the first image of shader "
        "models/weapons2/plasma/f_plasmagun3, textures/flares/twilightflare.tga, is missing)",
        ShaderStageLine(Hair, 0, "image textures/flares/twilightflare.tga is missing, white is drawn in its place"),
        "weapon m, mesh w_strap: untextured (no image textures/x/strap.tga or models/weapons2/axe/strap.tga, no shader)",
        "weapon m, mesh w_glow: untextured (shader axe_glow names no image)",
        "weapon m, mesh w_cap: untextured (no shader record)"},
       "2 images missing, 2 weapon meshes untextured"},
      {{"model md3/upper.md3: missing", "model md3/head.md3: rejected (no MD3 file of version 15: ident \"IDP2\", version 15)",
        "model md3/head.md3, mesh h_visor: skipped (triangle 3 names vertex 40, the mesh has 36 vertices)",
        "skin md3/head_default.skin: missing", "skin md3/head_default.skin, line 4: skipped (no mesh named h_hair)",
        "animations md3/animation.cfg: missing"},
       "1 model missing, 1 model unreadable, 1 mesh skipped, 1 skin file missing, 1 skin line naming no mesh, 1 "
       "animation.cfg missing"},
      {{*ScriptReportLine(Cut), *ScriptReportLine(Big)}, "1 script cut short, 1 script skipped"},
      // no player at all: the room alone, as always
      {{"model md3/lower.md3: missing", "model md3/upper.md3: missing", "model md3/head.md3: missing",
        "skin md3/lower_default.skin: missing", "skin md3/upper_default.skin: missing",
        "skin md3/head_default.skin: missing", "animations md3/animation.cfg: missing"},
       ""},
      {{"model md3/lower.md3: missing", "model md3/head.md3: missing", "animations md3/animation.cfg: missing"},
       "2 models missing, 1 animation.cfg missing"},
      // a skin's lines name no mesh of a model that is missing
      {{"model md3/upper.md3: missing", "skin md3/upper_default.skin, line 3: skipped (no mesh named u_torso)",
        "skin md3/upper_default.skin, line 4: skipped (no mesh named u_arms)",
        "skin md3/head_default.skin, line 1: skipped (no mesh named h_haed)"},
       "1 model missing, 1 skin line naming no mesh"},
  };
  for (const auto& Case : Cases) {
    // Names a failing case by its first line. A case therefore needs at least one line, as front()
    // has nothing to give for an empty list.
    SCOPED_TRACE(Case.Lines.front());
    EXPECT_EQ(SummaryOf(Case.Lines), Case.Said);
  }
}

TEST(LoadSummary, WhatToLeaveOutAndAFreshStart) {
  TLoadSummary Summary;
  Summary.Take("image models/players/x/buh.tga: missing");
  Summary.Take("image models/players/x/hair.tga: missing");
  // The function answers true for a thing to leave out. It holds for this call alone: the plain
  // Line() after it counts both images again.
  EXPECT_EQ(Summary.Line([](const TLoadSummary::TMet& M) { return M.Name == "models/players/x/buh.tga"; }),
            "1 image missing");
  EXPECT_EQ(Summary.Line(), "2 images missing");
  Summary.Clear();
  EXPECT_EQ(Summary.Line(), "");
  // The same line as at the start. Had Clear kept the names already met, this would pass for a
  // repeat and the summary would stay empty.
  Summary.Take("image models/players/x/buh.tga: missing");
  EXPECT_EQ(Summary.Line(), "1 image missing") << "counted again after a fresh start";
}

TEST(LoadSummary, KeepsAtMostItsBound) {
  TLoadSummary Summary;
  // The names all differ, because repeats are counted once and would never reach the bound. Ten
  // more than it are offered.
  for (std::size_t I = 0; I < TLoadSummary::MostMet + 10; ++I)
    Summary.Take("image md3/i" + std::to_string(I) + ".tga: missing");
  // Equality checks both sides: the summary fills up to its bound, and the ten beyond it are
  // dropped.
  EXPECT_EQ(Summary.Met().size(), TLoadSummary::MostMet);
}

// The loaders' own lines, counted also while the report is off.
TEST(LoadSummary, ALoadingOfABrokenPlayerCountsItsProblemsWithTheReportOff) {
  TGLTestContext GL;  // the skins upload their images
  TTempDir Dir;
  sample::WriteSamplePlayer(Dir.Path().string());
  // Breaks the sample player in two ways once it is written: an image its skin names is gone, and
  // the new head skin has a line for h_hair, a mesh the head lacks. These are the two problems
  // expected below.
  std::filesystem::remove(Dir.Path() / "md3" / "visor.tga");
  Dir.Write("md3/head_default.skin", std::string("h_head,md3/head.jpg\nh_visor,md3/visor.tga\nh_hair,md3/head.jpg\n"));
  const std::unique_ptr<TLoadContext> Loading = NewContext(Dir.Path());
  // The test means something only with the report off, so it stops here if the context starts with
  // it on.
  ASSERT_FALSE(Loading->Report.Enabled);
  Q3Player Player;
  LoadPlayer(*Loading, Player, "md3/", "default");
  EXPECT_EQ(Loading->Summary.Line(), "1 image missing, 1 skin line naming no mesh");

  Loading->Summary.Clear();
  Q3Player Sound;
  const std::unique_ptr<TLoadContext> Whole = NewContext(Dir.Path());
  // Writes the sample again over the broken files, which brings back the image and the skin. This
  // has to come before LoadPlayer reads them. The second context brings a summary of its own, so
  // the earlier problems cannot show in it.
  sample::WriteSamplePlayer(Dir.Path().string());
  LoadPlayer(*Whole, Sound, "md3/", "default");
  EXPECT_EQ(Whole->Summary.Line(), "") << "the sample player meets nothing";
}
