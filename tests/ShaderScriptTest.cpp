// Shader scripts read: tokens, comments, quotes and blocks, the global keywords, the bounds and the names.
#include "ShaderTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace shadertest;
using namespace std::string_literals;

namespace {

// The separator goes before each item but the first, so an empty list gives an empty string and
// {"a", "b"} with "|" gives "a|b".
std::string Join(const std::vector<std::string>& Items, const char* Separator) {
  std::string Out;
  for (std::size_t I = 0; I < Items.size(); ++I) Out += (I ? Separator : "") + Items[I];
  return Out;
}

// %g drops trailing zeros, so 3.0 reads "3" and 2.5 reads "2.5", which is how the expected texts
// below write them. std::to_string would give "3.000000" and no sort case would match.
std::string Number(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%g", Value);
  return Text;
}

// The switch has no default, which lets a compiler that checks enum switches point out an end
// added later. Until it gets a name here, such an end reads "?".
std::string EndName(TScriptEnd End) {
  switch (End) {
    case TScriptEnd::Complete: return "complete";
    case TScriptEnd::NotClosed: return "not closed";
    case TScriptEnd::LongToken: return "long token";
    case TScriptEnd::TooManyShaders: return "too many shaders";
    case TScriptEnd::TooManyInAll: return "too many in all";
    case TScriptEnd::TooLarge: return "too large";
    case TScriptEnd::Unreadable: return "unreadable";
  }
  return "?";
}

// The shaders of a script, each with what differs from the defaults among
// its global settings, its number of stages and what it ignored; then how
// the reading ended when it ended early.
std::string Summary(const TShaderScript& Script) {
  // The tests compare this text whole, so the order of the parts and their leading spaces are part
  // of every expected string. A setting at its default adds nothing, which is why a plain shader
  // is just its name.
  std::string Out;
  for (const TShader& S : Script.Shaders) {
    if (!Out.empty()) Out += "; ";
    Out += S.Name;
    // Front is the default and stays silent. Whatever is neither Front nor Back is written as
    // none, so a further cull mode would need its own branch to be told apart.
    if (S.Cull != TCull::Front) Out += S.Cull == TCull::Back ? " cull=back" : " cull=none";
    if (S.NoDraw) Out += " nodraw";
    if (S.NoMipmaps) Out += " nomipmaps";
    // Only a sort written in the script shows up: "sort opaque" gives " sort=3", while a shader
    // without the keyword shows no sort at all.
    if (S.SortGiven) Out += " sort=" + Number(S.Sort);
    if (!S.Stages.empty()) Out += " stages=" + std::to_string(S.Stages.size());
    if (!S.Ignored.empty()) Out += " ignored=" + Join(S.Ignored, "|");
  }
  // This part starts with a space even when no shader was kept, so a script that fails at once
  // reads " / not closed@1".
  if (Script.End != TScriptEnd::Complete) Out += " / " + EndName(Script.End) + "@" + std::to_string(Script.Line);
  return Out;
}

}  // namespace

// ---------------------------------------------------------------- tokens and blocks

TEST(ShaderScript, TokensCommentsQuotesBracesAndLines) {
  // Each text is a whole script and its summary must match exactly, so a case also fails when a
  // setting it does not mention moves from its default or when an extra note appears.
  const struct {
    std::string Text, Expected;
  } Cases[] = {
      {"x { }", "x"},
      {"x{cull none}", "x cull=none"},
      {"X { CULL NONE }", "X cull=none"},
      {"x { \"cull\" \"none\" }", "x cull=none"},
      // A keyword's arguments end with its line.
      {"x {\n cull\n none\n}", "x ignored=cull (bad arguments)|none"},
      {"x {\r\n cull\r none\r\n}", "x ignored=cull (bad arguments)|none"},  // a lone CR ends a line
      {"x {\r\n cull none\r\n}", "x cull=none"},
      {"x {\n cull /* a comment \n over lines */ none\n}", "x ignored=cull (bad arguments)|none"},
      {"x { cull /* back */ none }", "x cull=none"},
      {"x { cull none // back\n }", "x cull=none"},
      {"// a { }\nx { }", "x"},
      {"/* a { } */ x { }", "x"},
      {"x// a comment touching the name\n{ }", "x"},
      {"x/**/{ cull/**/back }", "x cull=back"},
      {"x {\n/* never closed }\n}", " / not closed@1"},
      // Every byte up to 0x20 is white space; a vertical tab ends no line.
      {"x\t{\0cull\x1f" "back\v}"s, "x cull=back"},
      // Quoted strings: one token, to the closing quote or the line's end.
      {"\"a b\" { }", "a b"},
      {"\"a{b}//c\" { }", "a{b}//c"},
      {"\"open\n{ }", "open"},
      {"x { \"q3map_a b\" }", "x ignored=q3map_a b"},
      // Braces touching words.
      {"a{b}", "a ignored=b"},
      {"a{{map x.tga}}b{}", "a stages=1; b"},
      // Names without a body, stray braces, blocks without a name.
      {"a b { }", "b"},
      {"} x { } }", "x"},
      {"{ cull none } x { }", "x"},
      {"{ { } } x { }", "x"},
      // Blocks inside a stage are skipped.
      {"x { { { map a.tga } } }", "x stages=1 ignored={ (block in a stage)"},
      {"x { { { { } } map b.tga } }", "x stages=1 ignored={ (block in a stage)"},
      // Every definition is kept by the reader, in order.
      {"a { } b { cull back } A { cull none }", "a; b cull=back; A cull=none"},
      // The same note once, ignoring case.
      {"x { q3map_a 1\n Q3MAP_A 2\n qer_b\n }", "x ignored=q3map_a|qer_b"},
      // Global keywords in a stage and stage keywords outside one.
      {"x { map a.tga }", "x ignored=map"},
      {"x { { cull none } }", "x stages=1 ignored=cull"},
      // Never closed: the shaders before stay.
      {"a { }\nx { cull none", "a / not closed@2"},
      {"a { }\nx {\n{ map b.tga }\n", "a / not closed@2"},
      {"a { }\nx {\n{ map b.tga\n", "a / not closed@2"},
      {"a { }\nx {\n{ { }\n}", "a / not closed@2"},
      {"a { }\n\n{ cull none", "a / not closed@3"},
      {"", ""},
      {"just words\n", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(Summary(Parse(C.Text)), C.Expected);
  }
  // Where each shader's name stands.
  const TShaderScript Script = Parse("\n\na\n{\n}\r\n/*\n\n*/ b { }");
  // An ASSERT, since the lines below index both shaders and must not run on a shorter list.
  ASSERT_EQ(Script.Shaders.size(), 2u);
  EXPECT_EQ(Script.Shaders[0].Line, 3);
  EXPECT_EQ(Script.Shaders[1].Line, 8);
  EXPECT_EQ(Script.Shaders[1].From, "t.shader");
  const TShaderScript Unclosed = Parse("a { }\n\"b c\" {\n");
  // The name of the body left open is kept without its quotes. UnclosedBlock is set for an open
  // block that has no name, so the two fields tell the cases apart.
  EXPECT_EQ(Unclosed.Unclosed, "b c");
  EXPECT_FALSE(Unclosed.UnclosedBlock);
  EXPECT_TRUE(Parse("\n{\n").UnclosedBlock);
}

// ---------------------------------------------------------------- global keywords

TEST(ShaderScript, GlobalKeywords) {
  // Each body is put inside a shader named x. Keywords and their values match in any case, and a
  // later valid line replaces an earlier one. A line with bad arguments leaves a note and changes
  // nothing: after "cull back", "cull sideways" still leaves back. Sort names become numbers,
  // while a number is taken as written, even a negative or fractional one.
  const struct {
    std::string Body, Expected;
  } Cases[] = {
      {"cull front", "x"},
      {"cull back", "x cull=back"},
      {"cull disable", "x cull=none"},
      {"cull none", "x cull=none"},
      {"cull twosided", "x cull=none"},
      {"Cull TwoSided", "x cull=none"},
      {"cull back\ncull front", "x"},
      {"cull", "x ignored=cull (bad arguments)"},
      {"cull sideways", "x ignored=cull (bad arguments)"},
      {"cull back\ncull sideways", "x cull=back ignored=cull (bad arguments)"},
      {"surfaceparm nodraw", "x nodraw"},
      {"surfaceParm NoDraw", "x nodraw"},
      {"surfaceparm trans\nsurfaceparm nonsolid", "x ignored=surfaceparm trans|surfaceparm nonsolid"},
      {"surfaceparm", "x ignored=surfaceparm (bad arguments)"},
      {"nomipmaps", "x nomipmaps"},
      {"NoPicMip", "x nomipmaps"},
      {"sort portal", "x sort=1"},
      {"sort sky", "x sort=2"},
      {"sort opaque", "x sort=3"},
      {"sort decal", "x sort=4"},
      {"sort seeThrough", "x sort=5"},
      {"sort banner", "x sort=6"},
      {"sort underwater", "x sort=8"},
      {"sort additive", "x sort=9"},
      {"sort NEAREST", "x sort=16"},
      {"sort 7", "x sort=7"},
      {"sort 2.5", "x sort=2.5"},
      {"sort -1", "x sort=-1"},
      {"sort", "x ignored=sort (bad arguments)"},
      {"sort lots", "x ignored=sort (bad arguments)"},
      {"sort inf", "x ignored=sort (bad arguments)"},
      {"deformVertexes wave 100 sin 0 1 0 1", "x ignored=deformVertexes"},
      {"polygonOffset", "x ignored=polygonOffset"},
      {"q3map_surfacelight 100", "x ignored=q3map_surfacelight"},
      {"qer_editorimage models/x.tga", "x ignored=qer_editorimage"},
      {"fogparms ( 1 1 1 ) 100", "x ignored=fogparms"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Body);
    EXPECT_EQ(Summary(Parse("x {\n" + C.Body + "\n}")), C.Expected);
  }
}

// ---------------------------------------------------------------- bounds

TEST(ShaderScript, AtMostEightStages) {
  std::string Body;
  // Ten stages, two over the bound, each with its own image name so that the check below can tell
  // which ones were kept.
  for (int I = 1; I <= 10; ++I) Body += "{ map " + std::to_string(I) + ".tga }\n";
  const TShader S = One(Body);
  // This must stop the test on a mismatch, because the loop indexes Stages up to MaxStages.
  ASSERT_EQ(S.Stages.size(), MaxStages);
  // Images 1 to 8 in order show that the first stages stay and the later ones are dropped.
  for (std::size_t I = 0; I < MaxStages; ++I) EXPECT_EQ(S.Stages[I].Images, std::vector<std::string>{std::to_string(I + 1) + ".tga"});
  // Both stage 9 and stage 10 are over the bound, yet the note appears once.
  EXPECT_EQ(S.Ignored, TNotes{"stage (more than 8)"});
  // Stages left out for their light map take no place.
  std::string WithLightmaps = "{ map $lightmap }\n";
  // Light map stages stand before, between and after the eight images, 17 blocks in all. If they
  // took places, the first eight blocks would hold only images 1 to 4.
  for (int I = 1; I <= 8; ++I) WithLightmaps += "{ map " + std::to_string(I) + ".tga }\n{ map $lightmap }\n";
  const TShader L = One(WithLightmaps);
  EXPECT_EQ(L.Stages.size(), 8u);
  // Nine stages were left out for the same reason and share one note. The absence of "stage (more
  // than 8)" shows that the bound was never met.
  EXPECT_EQ(L.Ignored, TNotes{"map $lightmap (stage left out)"});
}

TEST(ShaderScript, ATokenLongerThan1024BytesEndsTheFile) {
  // The bound is inclusive: a token of exactly MaxTokenBytes is read, one byte more ends the
  // reading.
  const std::string Fits(MaxTokenBytes, 'n'), Long(MaxTokenBytes + 1, 'n');
  const struct {
    std::string Text, Expected;
  } Cases[] = {
      {Fits + " { }", Fits},
      {"a { }\n" + Long + " { }\nb { }", "a / long token@2"},
      {"a { }\n\"" + Long + "\" { }\nb { }", "a / long token@2"},
      {"a { }\nb {\n{ map " + Long + " }\n}\nc { }", "a / long token@3"},
      {"a { }\nb {\n{ { " + Long + " } }\n}\nc { }", "a / long token@3"},
      {"a { }\n{ " + Long + " }\nc { }", "a / long token@2"},
      {"a { }\n" + Long, "a / long token@2"},
      // Comments are no tokens, whatever their length.
      {"// " + Long + "\n/* " + Long + " */ a { }", "a"},
      {"a { map " + Fits + " }", "a ignored=map"},
  };
  for (const auto& C : Cases) {
    // The texts run past a thousand bytes, so the trace shows just their start.
    SCOPED_TRACE(C.Text.substr(0, 40));
    EXPECT_EQ(Summary(Parse(C.Text)), C.Expected);
  }
}

TEST(ShaderScript, AtMost4096ShadersAreReadFromOneFile) {
  std::string Text;
  // The <= writes one shader more than the bound, s0 to s4096, each on its own line.
  for (std::size_t I = 0; I <= MaxShadersPerScript; ++I) Text += "s" + std::to_string(I) + " { }\n";
  const TShaderScript Script = Parse(Text);
  EXPECT_EQ(Script.Shaders.size(), MaxShadersPerScript);
  EXPECT_EQ(Script.Kept, MaxShadersPerScript);
  // Counting from s0, the 4096th shader is s4095, so the one dropped is the last.
  EXPECT_EQ(Script.Shaders.back().Name, "s4095");
  EXPECT_EQ(Script.End, TScriptEnd::TooManyShaders);
  EXPECT_EQ(Script.Line, 4097);
}

TEST(ShaderScript, AScriptOver4MiBIsNotRead) {
  std::string Text = "a { }";
  // White space pads the script to exactly the largest size without adding any token, so the size
  // alone decides the result.
  Text.resize(MaxScriptBytes, ' ');
  const TShaderScript Fits = Parse(Text);
  EXPECT_EQ(Summary(Fits), "a");
  EXPECT_EQ(Fits.Bytes, MaxScriptBytes);
  Text += ' ';
  const TShaderScript Over = Parse(Text);
  // The size is judged before any text is read: even the complete shader at the very start is
  // missing, and the line stays 0.
  EXPECT_EQ(Summary(Over), " / too large@0");
  // The full size is reported even though nothing was read.
  EXPECT_EQ(Over.Bytes, MaxScriptBytes + 1);
}

TEST(ShaderScript, IgnoredNotesAreFewAndShort) {
  std::string Body;
  // The keywords all differ, because equal notes would be merged and never reach the bound.
  for (int I = 0; I < 20; ++I) Body += "q3map_" + std::to_string(I) + "\n";
  const TShader Many = One(Body);
  ASSERT_EQ(Many.Ignored.size(), MaxIgnored);
  // The last place is taken by "...", so the 16 places hold the first 15 notes, q3map_0 to
  // q3map_14, and the mark that more followed.
  EXPECT_EQ(Many.Ignored[MaxIgnored - 2], "q3map_14");
  EXPECT_EQ(Many.Ignored.back(), "...");
  // Long enough to be cut as a note, but well below the token bound, so the reading goes on. In a
  // surfaceparm note the 12 bytes of "surfaceparm " count towards the length, leaving that much
  // less of the value.
  const std::string LongKeyword(200, 'k');
  const struct {
    std::string Body, Note;
  } Cases[] = {
      {LongKeyword, std::string(MaxNoteBytes, 'k')},
      {"surfaceparm " + LongKeyword, ("surfaceparm " + LongKeyword).substr(0, MaxNoteBytes)},
      {"{\n" + LongKeyword + " x\n}", std::string(MaxNoteBytes, 'k')},
  };
  for (const auto& C : Cases) {
    const TShader S = One(C.Body);
    EXPECT_EQ(S.Ignored, TNotes{C.Note});
  }
}

TEST(ShaderScript, TheRecordsOfAScriptStayWithinTheirBounds) {
  // The densest scripts of 4 MiB: empty shaders, shaders of eight empty
  // stages, and stages full of the longest paths and tcMods. The reading
  // ends at 4096 shaders in each.
  auto Fill = [](const std::string& Unit) {
    // Only whole units are added, and never past MaxScriptBytes, since a larger text would be
    // refused unread and the test would measure nothing.
    std::string Text;
    while (Text.size() + Unit.size() <= MaxScriptBytes) Text += Unit;
    return Text;
  };
  const std::string Path(MaxTokenBytes, 'p');
  // One stage filled to its limits: eight images of the longest token, a little over 8 KiB of
  // paths, then four tcMods and a wave.
  std::string Full = "{ animMap 1";
  for (int I = 0; I < 8; ++I) Full += " " + Path;
  Full += "\n tcMod scale 1 1\n tcMod scale 1 1\n tcMod scale 1 1\n tcMod scale 1 1\n rgbGen wave sin 0 1 0 1 }";
  // The last unit has 17 different unknown keywords, one more than the notes of a shader can hold.
  const std::string Scripts[] = {
      Fill("a{}"),
      Fill("a{{}{}{}{}{}{}{}{}}"),
      Fill("a{" + Full + Full + Full + Full + Full + Full + Full + Full + "}\n"),
      Fill("a{q1\nq2\nq3\nq4\nq5\nq6\nq7\nq8\nq9\nqa\nqb\nqc\nqd\nqe\nqf\nqg\nqh}"),
  };
  for (const std::string& Text : Scripts) {
    SCOPED_TRACE(Text.substr(0, 40));
    // Created after the scripts were built and just before the reading, so that building the texts
    // is not counted.
    TAllocationWatch Watch;
    const TShaderScript Script = Parse(Text);
    EXPECT_LE(Script.Shaders.size(), MaxShadersPerScript);
    for (const TShader& S : Script.Shaders) {
      EXPECT_LE(S.Stages.size(), MaxStages);
      EXPECT_LE(S.Ignored.size(), MaxIgnored);
      for (const TShaderStage& Stage : S.Stages) {
        EXPECT_LE(Stage.Images.size(), MaxAnimImages);
        EXPECT_LE(Stage.TcMods.size(), MaxTcMods);
      }
    }
    // Everything allocated while reading, freed or not, within what the
    // header promises: a few hundred bytes a stage, the strings of the
    // text, a record a shader.
    EXPECT_LE(Watch.Total(), MaxScriptRecordBytes);
  }
}

// ---------------------------------------------------------------- names

TEST(ShaderNames, KeysAndSkinPaths) {
  // The name keeps the case and the backslashes of the path, while the key is lower case with '/'
  // only. Leading separators go, and so does the last extension, as "hair.tar.gz" becomes
  // "hair.tar". A dot in a folder name is no extension, and a file called just ".tga" keeps its
  // name.
  const struct {
    const char* Path;
    const char* Name;
    const char* Key;
  } Cases[] = {
      {"/models/players/x/hair.tga", "models/players/x/hair", "models/players/x/hair"},
      {"models/players/x/Hair", "models/players/x/Hair", "models/players/x/hair"},
      {"Models/X.Y/hair", "Models/X.Y/hair", "models/x.y/hair"},
      {"models/x/hair.tar.gz", "models/x/hair.tar", "models/x/hair.tar"},
      {"models/x/.tga", "models/x/.tga", "models/x/.tga"},
      {"hair.TGA", "hair", "hair"},
      {"//a/b.c", "a/b", "a/b"},
      {"models\\weapons2\\bfg\\BFGtube", "models\\weapons2\\bfg\\BFGtube", "models/weapons2/bfg/bfgtube"},
      {"\\models\\x.y\\hair.tga", "models\\x.y\\hair", "models/x.y/hair"},
      {"null", "null", "null"},
      {"", "", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Path);
    EXPECT_EQ(ShaderNameOfSkinPath(C.Path), C.Name);
    EXPECT_EQ(ShaderKey(ShaderNameOfSkinPath(C.Path)), C.Key);
  }
  // ShaderKey by itself drops the leading slash and lowers the case but keeps the extension.
  // Removing that is the work of ShaderNameOfSkinPath.
  EXPECT_EQ(ShaderKey("/MODELS/x.TGA"), "models/x.tga");
}

