// Shader scripts: the tokenizer, every keyword family as a table of cases,
// the bounds, the library of a stack's scripts with its order of
// replacement, the load-report lines, and the values of the stages against
// numbers worked out by hand.
#include "SampleWriters.h"
#include "Shader.h"
#include "ShaderEval.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace std::string_literals;

namespace {

// Runs script text, in-memory zip archives and loose folders through the shader reader, the
// library and the value functions, and compares the results with tables of cases. Text goes in
// through Parse, which also checks that the read result, the script's end and its report line
// agree; Summary then flattens a script into one string. One and StageOf wrap a body or a stage's
// lines, so a case spells out just the lines it tests. The library tests pack scripts with Script,
// load them through a TDataFiles stack and look names up. Most value tests get their generators
// and modifiers by parsing script lines as well, so a parser fault can show up there too.
TShaderScript Parse(const std::string& Text, const std::string& Source = "t.shader") {
  TShaderScript Script;
  const TReadResult Read =
      ParseShaderScript(std::span(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()), Source, Script);
  // Read to its end, or cut short with the reason its report line gives.
  EXPECT_FALSE(Read.IsBroken());
  // The result converts to true exactly when the script was read to its end. Since this stands in
  // the shared helper, each case that parses through it checks the agreement without saying so.
  EXPECT_EQ(static_cast<bool>(Read), Script.End == TScriptEnd::Complete);
  if (const std::optional<std::string> Line = ScriptReportLine(Script)) {
    EXPECT_TRUE(Line->ends_with(": " + Read.Reason));
  }
  return Script;
}

// Copies by iterators rather than as a C string, so zero bytes and line ends of the text are kept.
TBytes Bytes(const std::string& Text) { return TBytes(Text.begin(), Text.end()); }

// The separator goes before each item but the first, so one item stands alone and an empty list
// gives an empty string.
std::string Join(const std::vector<std::string>& Items, const char* Separator) {
  std::string Out;
  for (std::size_t I = 0; I < Items.size(); ++I) Out += (I ? Separator : "") + Items[I];
  return Out;
}

// The expected strings rely on %g dropping trailing zeros: 3.0 prints as "3" and 2.5 as "2.5". It
// keeps six significant digits, so the longest output, such as "-1.23457e-308", fits well within
// the 32 bytes.
std::string Number(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%g", Value);
  return Text;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when TScriptEnd grows. The "?" after it is for a value that matches none of the cases.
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
  std::string Out;
  for (const TShader& S : Script.Shaders) {
    // Separates shaders with "; ". It tests the text built so far instead of an index, so the
    // first shader gets no separator.
    if (!Out.empty()) Out += "; ";
    Out += S.Name;
    // Front is the default and prints nothing, which is why "cull back" followed by "cull front"
    // is expected to give a bare "x".
    if (S.Cull != TCull::Front) Out += S.Cull == TCull::Back ? " cull=back" : " cull=none";
    if (S.NoDraw) Out += " nodraw";
    if (S.NoMipmaps) Out += " nomipmaps";
    // Decided by SortGiven and not by the value: "sort opaque" has to show "sort=3" although 3 is
    // also what a shader without the keyword sorts as.
    if (S.SortGiven) Out += " sort=" + Number(S.Sort);
    if (!S.Stages.empty()) Out += " stages=" + std::to_string(S.Stages.size());
    if (!S.Ignored.empty()) Out += " ignored=" + Join(S.Ignored, "|");
  }
  // Printed after the shaders that were kept. "a { }\nx { cull none" gives "a / not closed@2": x
  // is dropped and the 2 is the line of its name. With no shader kept the summary starts with the
  // blank before the slash.
  if (Script.End != TScriptEnd::Complete) Out += " / " + EndName(Script.End) + "@" + std::to_string(Script.Line);
  return Out;
}

// The one shader of "x { BODY }", or a failure.
TShader One(const std::string& Body) {
  const TShaderScript Script = Parse("x {\n" + Body + "\n}\n");
  EXPECT_EQ(Script.End, TScriptEnd::Complete) << Body;
  EXPECT_EQ(Script.Shaders.size(), 1u) << Body;
  // The expectations above record a failure and carry on, so an empty list must not reach front(),
  // which would be undefined behaviour.
  return Script.Shaders.empty() ? TShader{} : Script.Shaders.front();
}

// The one stage of "x { { LINES } }" (a default stage when it was left
// out), and what the shader ignored.
struct TStageResult {
  TShaderStage Stage;
  std::vector<std::string> Ignored;
  // Tells a stage that was parsed from the default one that stands in for it: 0 means the shader
  // kept no stage, as with a lone "map $lightmap".
  std::size_t Stages = 0;
};
// Adds the inner braces and lets One add the outer ones. The settings come from the first stage,
// while Ignored holds the notes of the whole shader, where the notes on stage keywords are
// collected.
TStageResult StageOf(const std::string& Lines) {
  const TShader S = One("{\n" + Lines + "\n}");
  return {S.Stages.empty() ? TShaderStage{} : S.Stages.front(), S.Ignored, S.Stages.size()};
}

using TNotes = std::vector<std::string>;
// The expected notes when each keyword was accepted: an empty list.
const TNotes Clean;
// Builds the exact note for a keyword whose arguments were refused. The keyword has to be spelled
// as in the case's script line, since the note repeats it.
TNotes Bad(const std::string& Keyword) { return {Keyword + " (bad arguments)"}; }

}  // namespace

// ---------------------------------------------------------------- tokens and blocks

TEST(ShaderScript, TokensCommentsQuotesBracesAndLines) {
  // Each text pins one rule through its summary. In "a b { }" the last word before the brace is
  // the name. With the argument on the next line, "cull" has none and "none" becomes a keyword of
  // its own, so both are noted. In the white space case the s suffix keeps the zero byte in the
  // string, and the literal is split after \x1f because the b, a and c of "back" are hexadecimal
  // digits and would be read as part of the escape.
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
  // The trace prints the script text with a failure, since the table's rows carry no names.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(Summary(Parse(C.Text)), C.Expected);
  }
  // Where each shader's name stands.
  const TShaderScript Script = Parse("\n\na\n{\n}\r\n/*\n\n*/ b { }");
  ASSERT_EQ(Script.Shaders.size(), 2u);
  EXPECT_EQ(Script.Shaders[0].Line, 3);
  EXPECT_EQ(Script.Shaders[1].Line, 8);
  EXPECT_EQ(Script.Shaders[1].From, "t.shader");
  const TShaderScript Unclosed = Parse("a { }\n\"b c\" {\n");
  // A shader left open is reported by its name without the quotes. The flag checked next stays
  // false for it and is set for a block with no name, where the report line says "a block"
  // instead.
  EXPECT_EQ(Unclosed.Unclosed, "b c");
  EXPECT_FALSE(Unclosed.UnclosedBlock);
  EXPECT_TRUE(Parse("\n{\n").UnclosedBlock);
}

// ---------------------------------------------------------------- global keywords

TEST(ShaderScript, GlobalKeywords) {
  // The keyword and its named values ignore case. A refused line leaves the earlier setting alone:
  // "cull back" then "cull sideways" stays back and adds a note. "sort" takes the listed names or
  // a finite number, so 2.5 and -1 pass and inf does not. An unused surfaceparm is noted together
  // with its argument, while other unused keywords are noted by the keyword alone.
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

// ---------------------------------------------------------------- stage keywords

TEST(ShaderScript, StageImages) {
  using V = std::vector<std::string>;
  // The columns are what the stage should hold after its last accepted image keyword, and that
  // keyword replaces the whole set. After "animMap 1 a.tga b.tga" a "clampMap c.tga" leaves one
  // image, clamping on and the frequency back at 0. One leading slash is dropped from a path, but
  // two start a comment, so "map //models/x/a" has no argument. A path of just "/" has nothing
  // left and is refused.
  const struct {
    std::string Lines;
    TStageImage Image;
    V Images;
    bool Clamp;
    double Frequency;
    std::size_t Stages;
    TNotes Ignored;
  } Cases[] = {
      {"map models/x/a.tga", TStageImage::Image, {"models/x/a.tga"}, false, 0, 1, Clean},
      {"map /models/x/a.tga", TStageImage::Image, {"models/x/a.tga"}, false, 0, 1, Clean},
      // Backslashes, as some scripts write paths, are read as '/'.
      {"map models\\x\\a.tga", TStageImage::Image, {"models/x/a.tga"}, false, 0, 1, Clean},
      {"clampMap \\models\\x/a.tga", TStageImage::Image, {"models/x/a.tga"}, true, 0, 1, Clean},
      {"animMap 1 a\\1.tga \\b.tga", TStageImage::Anim, {"a/1.tga", "b.tga"}, false, 1, 1, Clean},
      {"map models\\..\\a.tga", TStageImage::Image, {"models/../a.tga"}, false, 0, 1, Clean},  // which no lookup finds
      {"map //models/x/a", TStageImage::None, {}, false, 0, 1, Bad("map")},  // a comment
      {"MAP Models/X/A.TGA", TStageImage::Image, {"Models/X/A.TGA"}, false, 0, 1, Clean},
      {"map \"a folder/a.tga\"", TStageImage::Image, {"a folder/a.tga"}, false, 0, 1, Clean},
      {"map $whiteimage", TStageImage::White, {}, false, 0, 1, Clean},
      {"map $WhiteImage", TStageImage::White, {}, false, 0, 1, Clean},
      {"clampMap models/x/a.tga", TStageImage::Image, {"models/x/a.tga"}, true, 0, 1, Clean},
      {"clampmap $whiteimage", TStageImage::White, {}, true, 0, 1, Clean},
      {"animMap 2.5 a.tga b.tga /c.tga", TStageImage::Anim, {"a.tga", "b.tga", "c.tga"}, false, 2.5, 1, Clean},
      {"animMap 10 1 2 3 4 5 6 7 8 9", TStageImage::Anim, {"1", "2", "3", "4", "5", "6", "7", "8"}, false, 10, 1,
       {"animMap (more than 8 images)"}},
      {"animMap 10 1 2 3 4 5 6 7 8", TStageImage::Anim, {"1", "2", "3", "4", "5", "6", "7", "8"}, false, 10, 1, Clean},
      {"animMap 10", TStageImage::None, {}, false, 0, 1, Bad("animMap")},
      {"animMap fast a.tga", TStageImage::None, {}, false, 0, 1, Bad("animMap")},
      {"map", TStageImage::None, {}, false, 0, 1, Bad("map")},
      {"map /", TStageImage::None, {}, false, 0, 1, Bad("map")},
      {"rgbGen identity", TStageImage::None, {}, false, 0, 1, Clean},
      // The last image keyword counts.
      {"clampMap a.tga\nmap b.tga", TStageImage::Image, {"b.tga"}, false, 0, 1, Clean},
      {"animMap 1 a.tga b.tga\nclampMap c.tga", TStageImage::Image, {"c.tga"}, true, 0, 1, Clean},
      {"map a.tga\nanimMap 3 b.tga", TStageImage::Anim, {"b.tga"}, false, 3, 1, Clean},
      {"map a.tga\nmap", TStageImage::Image, {"a.tga"}, false, 0, 1, Bad("map")},
      // A stage that maps the light map is left out.
      {"map $lightmap", TStageImage::None, {}, false, 0, 0, {"map $lightmap (stage left out)"}},
      {"map a.tga\nclampMap $LIGHTMAP", TStageImage::None, {}, false, 0, 0, {"map $lightmap (stage left out)"}},
      {"map $lightmap\nmap a.tga", TStageImage::Image, {"a.tga"}, false, 0, 1, Clean},
      {"map $lightmap\nanimMap 1 a.tga", TStageImage::Anim, {"a.tga"}, false, 1, 1, Clean},
      {"detail\nmap a.tga", TStageImage::Image, {"a.tga"}, false, 0, 1, Clean},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Lines);
    const TStageResult R = StageOf(C.Lines);
    // A stage is left out if the light map is still its image when the block closes. "map
    // $lightmap" followed by "map a.tga" therefore keeps its stage and leaves no note.
    EXPECT_EQ(R.Stages, C.Stages);
    EXPECT_EQ(R.Ignored, C.Ignored);
    // With no stage kept, StageOf returns a default stage, and comparing that would say nothing
    // about the reader.
    if (C.Stages == 0) continue;
    EXPECT_EQ(R.Stage.Image, C.Image);
    EXPECT_EQ(R.Stage.Images, C.Images);
    EXPECT_EQ(R.Stage.Clamp, C.Clamp);
    EXPECT_EQ(R.Stage.AnimFrequency, C.Frequency);
  }
  // The flag is set by the keyword alone; the stage needs no image for it.
  EXPECT_TRUE(StageOf("detail").Stage.Detail);
  EXPECT_FALSE(StageOf("map a.tga").Stage.Detail);
}

TEST(ShaderScript, BlendAlphaTestAndDepth) {
  using F = TBlendFactor;
  // The first row gives the defaults that refused lines fall back to: One and Zero, no alpha test,
  // LEqual. A pair of factors is taken whole or not at all, so after "blendFunc add" the line
  // "GL_ONE GL_TWO" leaves One and One. DepthWrite is just the keyword's flag: it is false for a
  // plain opaque stage, although StageWritesDepth answers true for one.
  const struct {
    std::string Lines;
    F Source, Dest;
    TAlphaFunc Alpha;
    TDepthFunc Depth;
    bool DepthWrite;
    TNotes Ignored;
  } Cases[] = {
      {"", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Clean},
      {"blendFunc add", F::One, F::One, TAlphaFunc::None, TDepthFunc::LEqual, false, Clean},
      {"blendfunc FILTER", F::DstColor, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Clean},
      {"blendFunc blend", F::SrcAlpha, F::OneMinusSrcAlpha, TAlphaFunc::None, TDepthFunc::LEqual, false, Clean},
      {"blendFunc GL_ONE GL_ZERO", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Clean},
      {"blendFunc gl_dst_color gl_one_minus_src_alpha", F::DstColor, F::OneMinusSrcAlpha, TAlphaFunc::None,
       TDepthFunc::LEqual, false, Clean},
      {"blendFunc GL_SRC_ALPHA_SATURATE GL_ONE", F::SrcAlphaSaturate, F::One, TAlphaFunc::None, TDepthFunc::LEqual,
       false, Clean},
      {"blendFunc add\nblendFunc GL_ONE GL_TWO", F::One, F::One, TAlphaFunc::None, TDepthFunc::LEqual, false,
       Bad("blendFunc")},
      {"blendFunc GL_ONE", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Bad("blendFunc")},
      {"blendFunc", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Bad("blendFunc")},
      {"blendFunc ONE ZERO", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Bad("blendFunc")},
      {"blendFunc GL_ONE GL_SRC_ALPHA_SATURATE", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false,
       Bad("blendFunc")},
      {"alphaFunc GT0", F::One, F::Zero, TAlphaFunc::GT0, TDepthFunc::LEqual, false, Clean},
      {"alphaFunc LT128", F::One, F::Zero, TAlphaFunc::LT128, TDepthFunc::LEqual, false, Clean},
      {"alphafunc ge128", F::One, F::Zero, TAlphaFunc::GE128, TDepthFunc::LEqual, false, Clean},
      {"alphaFunc GT128", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Bad("alphaFunc")},
      {"alphaFunc", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Bad("alphaFunc")},
      {"depthFunc equal", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::Equal, false, Clean},
      {"depthFunc EQUAL\ndepthFunc lequal", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Clean},
      {"depthFunc less", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, false, Bad("depthFunc")},
      {"depthWrite", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, true, Clean},
      {"DEPTHWRITE", F::One, F::Zero, TAlphaFunc::None, TDepthFunc::LEqual, true, Clean},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Lines);
    const TStageResult R = StageOf(C.Lines);
    EXPECT_EQ(R.Stage.BlendSource, C.Source);
    EXPECT_EQ(R.Stage.BlendDest, C.Dest);
    EXPECT_EQ(R.Stage.AlphaFunc, C.Alpha);
    EXPECT_EQ(R.Stage.DepthFunc, C.Depth);
    EXPECT_EQ(R.Stage.DepthWrite, C.DepthWrite);
    EXPECT_EQ(R.Ignored, C.Ignored);
  }
  // Every factor name, as source and as destination.
  const std::pair<const char*, F> Names[] = {
      {"GL_ZERO", F::Zero},
      {"GL_ONE", F::One},
      {"GL_DST_COLOR", F::DstColor},
      {"GL_ONE_MINUS_DST_COLOR", F::OneMinusDstColor},
      {"GL_SRC_ALPHA", F::SrcAlpha},
      {"GL_ONE_MINUS_SRC_ALPHA", F::OneMinusSrcAlpha},
      {"GL_DST_ALPHA", F::DstAlpha},
      {"GL_ONE_MINUS_DST_ALPHA", F::OneMinusDstAlpha},
      {"GL_SRC_COLOR", F::SrcColor},
      {"GL_ONE_MINUS_SRC_COLOR", F::OneMinusSrcColor},
      {"GL_SRC_ALPHA_SATURATE", F::SrcAlphaSaturate},
  };
  for (const auto& [Name, Factor] : Names) {
    SCOPED_TRACE(Name);
    // GL_DST_ALPHA is the default of neither side, so a refused line, which leaves One and Zero,
    // cannot pass for an accepted one.
    const TStageResult AsSource = StageOf("blendFunc "s + Name + " GL_DST_ALPHA");
    EXPECT_EQ(AsSource.Stage.BlendSource, Factor);
    EXPECT_EQ(AsSource.Stage.BlendDest, F::DstAlpha);
    const TStageResult AsDest = StageOf("blendFunc GL_DST_ALPHA "s + Name);
    // The saturate factor is valid as a source but not as a destination. There the whole line is
    // refused, so the source stays One instead of becoming DstAlpha, and the destination stays
    // Zero.
    EXPECT_EQ(AsDest.Stage.BlendSource, Factor == F::SrcAlphaSaturate ? F::One : F::DstAlpha);
    EXPECT_EQ(AsDest.Stage.BlendDest, Factor == F::SrcAlphaSaturate ? F::Zero : Factor);
  }
}

TEST(ShaderScript, WhenAStageBlendsAndWritesDepth) {
  // One and Zero together replace what is there, so that pair does not count as blending even when
  // written out. Zero and One does count, although it leaves the target as it was. Depth is
  // written by a stage that does not blend, or by one with depthWrite.
  const struct {
    std::string Lines;
    bool Blends, WritesDepth;
  } Cases[] = {
      {"map a.tga", false, true},
      {"blendFunc GL_ONE GL_ZERO", false, true},
      {"blendFunc GL_ONE GL_ZERO\ndepthWrite", false, true},
      {"blendFunc add", true, false},
      {"blendFunc GL_ZERO GL_ONE", true, false},
      {"blendFunc GL_ONE GL_ONE_MINUS_SRC_ALPHA", true, false},
      {"blendFunc blend\ndepthWrite", true, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Lines);
    const TShaderStage Stage = StageOf(C.Lines).Stage;
    EXPECT_EQ(StageBlends(Stage), C.Blends);
    EXPECT_EQ(StageWritesDepth(Stage), C.WritesDepth);
  }
}

TEST(ShaderScript, TheSortOfAShader) {
  // A sort that was given wins. Otherwise the first kept stage decides: 9 if it blends and does
  // not write depth, else 3. So "blendFunc add" with depthWrite gives 3, and an opaque first stage
  // gives 3 whatever follows it. A shader without stages gives 3 too. In the last row the refused
  // "nonsense" leaves banner's 6 standing.
  const struct {
    std::string Body;
    double Sort;
  } Cases[] = {
      {"", 3},
      {"{ map a.tga }", 3},
      {"{ map a.tga\n blendFunc add }", 9},
      {"{ map a.tga\n blendFunc filter }", 9},
      {"{ map a.tga\n blendFunc add\n depthWrite }", 3},
      {"{ map a.tga }\n{ map b.tga\n blendFunc add }", 3},
      {"{ map a.tga\n blendFunc blend }\n{ map b.tga }", 9},
      {"{ map $lightmap }\n{ map b.tga\n blendFunc blend }", 9},  // the light map's stage is not drawn
      {"{ blendFunc GL_ONE GL_ZERO }", 3},
      {"sort 5\n{ map a.tga\n blendFunc add }", 5},
      {"sort opaque\n{ map a.tga\n blendFunc add }", 3},
      {"sort additive", 9},
      {"sort banner\nsort nonsense", 6},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Body);
    EXPECT_EQ(ShaderSort(One(C.Body)), C.Sort);
  }
}

TEST(ShaderScript, ColourAndAlphaGenerators) {
  using K = TRGBGenKind;
  // Builds the expected generator. The constant defaults to ones, so after "rgbGen const ( 1 0 0
  // )" a later "rgbGen lightingDiffuse" is expected with ones again, not with the red of the
  // replaced line.
  auto Rgb = [](K Kind, std::array<double, 3> Const = {1, 1, 1}, TWave Wave = {}) {
    TRGBGen G;
    G.Kind = Kind;
    G.Const = Const;
    G.Wave = Wave;
    return G;
  };
  // The brackets around a constant are optional and may touch the numbers, but three numbers are
  // required. A wave is a function name and four numbers: base, amplitude, phase and frequency.
  // With one of them lacking the line is refused and the stage keeps the generator it had, as
  // "rgbGen vertex" followed by "rgbGen wave sin 1" shows.
  const struct {
    std::string Lines;
    TRGBGen Expected;
    TNotes Ignored;
  } RGBCases[] = {
      {"", Rgb(K::None), Clean},
      {"rgbGen identity", Rgb(K::Identity), Clean},
      {"rgbGen identityLighting", Rgb(K::IdentityLighting), Clean},
      {"rgbGen lightingDiffuse", Rgb(K::LightingDiffuse), Clean},
      {"RGBGEN LIGHTINGdiffuse", Rgb(K::LightingDiffuse), Clean},
      {"rgbGen entity", Rgb(K::Entity), Clean},
      {"rgbGen vertex", Rgb(K::Vertex), Clean},
      {"rgbGen exactVertex", Rgb(K::ExactVertex), Clean},
      {"rgbGen oneMinusEntity", Rgb(K::OneMinusEntity), Clean},
      {"rgbGen oneMinusVertex", Rgb(K::OneMinusVertex), Clean},
      {"rgbGen const ( 0.5 0.25 1 )", Rgb(K::Const, {0.5, 0.25, 1}), Clean},
      {"rgbGen const (0.5 0.25 1)", Rgb(K::Const, {0.5, 0.25, 1}), Clean},
      {"rgbGen const 0.5 0.25 1", Rgb(K::Const, {0.5, 0.25, 1}), Clean},
      {"rgbGen const ( 0.5 0.25 )", Rgb(K::None), Bad("rgbGen")},
      {"rgbGen const ( 0.5 x 1 )", Rgb(K::None), Bad("rgbGen")},
      {"rgbGen wave sin 0.5 0.5 0 1", Rgb(K::Wave, {1, 1, 1}, {TWaveFunc::Sin, 0.5, 0.5, 0, 1}), Clean},
      {"rgbGen wave triangle 1 -2 .25 3", Rgb(K::Wave, {1, 1, 1}, {TWaveFunc::Triangle, 1, -2, 0.25, 3}), Clean},
      {"rgbGen wave Square 0 1 0 1", Rgb(K::Wave, {1, 1, 1}, {TWaveFunc::Square, 0, 1, 0, 1}), Clean},
      {"rgbGen wave sawtooth 0 1 0 1", Rgb(K::Wave, {1, 1, 1}, {TWaveFunc::Sawtooth, 0, 1, 0, 1}), Clean},
      {"rgbGen wave inverseSawtooth 0 1 0 1", Rgb(K::Wave, {1, 1, 1}, {TWaveFunc::InverseSawtooth, 0, 1, 0, 1}), Clean},
      {"rgbGen wave noise 0 1 0 1", Rgb(K::Wave, {1, 1, 1}, {TWaveFunc::Noise, 0, 1, 0, 1}), Clean},
      {"rgbGen wave sin 0.5 0.5 0", Rgb(K::None), Bad("rgbGen")},
      {"rgbGen wave cosine 0 1 0 1", Rgb(K::None), Bad("rgbGen")},
      {"rgbGen lightingSpecular", Rgb(K::None), Bad("rgbGen")},
      {"rgbGen", Rgb(K::None), Bad("rgbGen")},
      {"rgbGen wave sin 0 1 0 1\nrgbGen identity", Rgb(K::Identity), Clean},
      {"rgbGen const ( 1 0 0 )\nrgbGen lightingDiffuse", Rgb(K::LightingDiffuse), Clean},
      {"rgbGen vertex\nrgbGen wave sin 1", Rgb(K::Vertex), Bad("rgbGen")},
  };
  for (const auto& C : RGBCases) {
    SCOPED_TRACE(C.Lines);
    const TStageResult R = StageOf(C.Lines);
    EXPECT_EQ(R.Stage.RGBGen, C.Expected);
    EXPECT_EQ(R.Ignored, C.Ignored);
  }

  using A = TAlphaGenKind;
  // The alpha counterpart of Rgb, with a single constant that defaults to 1.
  auto Alpha = [](A Kind, double Const = 1, TWave Wave = {}) {
    TAlphaGen G;
    G.Kind = Kind;
    G.Const = Const;
    G.Wave = Wave;
    return G;
  };
  // The two generators do not accept the same words. oneMinusVertex and lightingDiffuse are good
  // for rgbGen but refused here, and lightingSpecular is the other way round. A number after
  // "portal" is accepted without a note and does not change the expected record.
  const struct {
    std::string Lines;
    TAlphaGen Expected;
    TNotes Ignored;
  } AlphaCases[] = {
      {"", Alpha(A::None), Clean},
      {"alphaGen identity", Alpha(A::Identity), Clean},
      {"alphaGen entity", Alpha(A::Entity), Clean},
      {"alphaGen vertex", Alpha(A::Vertex), Clean},
      {"alphaGen portal", Alpha(A::Portal), Clean},
      {"alphaGen portal 256", Alpha(A::Portal), Clean},
      {"alphaGen lightingSpecular", Alpha(A::LightingSpecular), Clean},
      {"alphaGen oneMinusEntity", Alpha(A::OneMinusEntity), Clean},
      {"alphaGen const 0.25", Alpha(A::Const, 0.25), Clean},
      {"alphaGen const ( 0.25 )", Alpha(A::Const, 0.25), Clean},
      {"alphaGen wave sawtooth 0 1 0.5 2", Alpha(A::Wave, 1, {TWaveFunc::Sawtooth, 0, 1, 0.5, 2}), Clean},
      {"alphaGen wave sawtooth 0 1 0.5 x", Alpha(A::None), Bad("alphaGen")},
      {"alphaGen const", Alpha(A::None), Bad("alphaGen")},
      {"alphaGen oneMinusVertex", Alpha(A::None), Bad("alphaGen")},
      {"alphaGen lightingDiffuse", Alpha(A::None), Bad("alphaGen")},
      {"alphaGen const 0.5\nalphaGen vertex", Alpha(A::Vertex), Clean},
  };
  for (const auto& C : AlphaCases) {
    SCOPED_TRACE(C.Lines);
    const TStageResult R = StageOf(C.Lines);
    EXPECT_EQ(R.Stage.AlphaGen, C.Expected);
    EXPECT_EQ(R.Ignored, C.Ignored);
  }
}

TEST(ShaderScript, NumbersAreCLocaleDecimalsWithNothingElseInTheToken) {
  // alphaGen const is used because it takes a single number, so each token is judged alone. The
  // refused rows include forms the C function strtod would take, such as inf, nan and 0x10, and
  // "1,5", which a locale with a decimal comma would read as 1.5. 1e999 is well formed but too
  // large for a double. A row with an empty value means the token must be refused.
  const struct {
    const char* Text;
    std::optional<double> Value;
  } Cases[] = {
      {"0.5", 0.5},   {"+0.5", 0.5},   {"-.5", -0.5},   {".5", 0.5},        {"5.", 5},          {"1e-1", 0.1},
      {"1E+1", 10},   {"007", 7},      {"-0", 0},       {"1e300", 1e300},   {"inf", {}},        {"-inf", {}},
      {"nan", {}},    {"infinity", {}}, {"0x10", {}},   {"1e999", {}},      {"1,5", {}},        {"--1", {}},
      {"+-1", {}},    {"++1", {}},     {"1.5.2", {}},   {".", {}},          {"-", {}},          {"+", {}},
      {"e5", {}},     {"1e", {}},      {"1f", {}},      {"½", {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    const TStageResult R = StageOf("alphaGen const "s + C.Text);
    if (C.Value) {
      EXPECT_EQ(R.Stage.AlphaGen.Kind, TAlphaGenKind::Const);
      // Compared exactly: "1e-1" has to give the very double that the compiler makes of 0.1. "-0"
      // passes against 0 because negative zero compares equal to zero.
      EXPECT_EQ(R.Stage.AlphaGen.Const, *C.Value);
      EXPECT_EQ(R.Ignored, Clean);
    } else {
      EXPECT_EQ(R.Stage.AlphaGen.Kind, TAlphaGenKind::None);
      EXPECT_EQ(R.Ignored, Bad("alphaGen"));
    }
  }
}

TEST(ShaderScript, TextureCoordinates) {
  // Builds the expected coordinate generator. The two vectors stay zero unless the kind is Vector.
  auto Gen = [](TTcGenKind Kind, std::array<double, 3> S = {0, 0, 0}, std::array<double, 3> T = {0, 0, 0}) {
    TTcGen G;
    G.Kind = Kind;
    G.S = S;
    G.T = T;
    return G;
  };
  // "texture" and "lightmap" are accepted as the base coordinates and leave no note. A vector line
  // needs three numbers in both groups; with two in the second one nothing of the first is kept
  // either.
  const struct {
    std::string Lines;
    TTcGen Expected;
    TNotes Ignored;
  } GenCases[] = {
      {"", Gen(TTcGenKind::Base), Clean},
      {"tcGen base", Gen(TTcGenKind::Base), Clean},
      {"tcGen texture", Gen(TTcGenKind::Base), Clean},
      {"tcGen lightmap", Gen(TTcGenKind::Base), Clean},
      {"tcGen Environment", Gen(TTcGenKind::Environment), Clean},
      {"tcGen vector ( 0.01 0 0 ) ( 0 0.02 -1 )", Gen(TTcGenKind::Vector, {0.01, 0, 0}, {0, 0.02, -1}), Clean},
      {"tcGen vector (1 2 3) (4 5 6)", Gen(TTcGenKind::Vector, {1, 2, 3}, {4, 5, 6}), Clean},
      {"tcGen vector ( 1 2 3 ) ( 4 5 )", Gen(TTcGenKind::Base), Bad("tcGen")},
      {"tcGen sphere", Gen(TTcGenKind::Base), Bad("tcGen")},
      {"tcGen", Gen(TTcGenKind::Base), Bad("tcGen")},
      {"tcGen environment\ntcGen base", Gen(TTcGenKind::Base), Clean},
  };
  for (const auto& C : GenCases) {
    SCOPED_TRACE(C.Lines);
    const TStageResult R = StageOf(C.Lines);
    EXPECT_EQ(R.Stage.TcGen, C.Expected);
    EXPECT_EQ(R.Ignored, C.Ignored);
  }

  // Values has six places and the ones a kind does not use stay 0: rotate fills one, scale and
  // scroll two, transform six. Stretch and turb carry their numbers in the wave instead.
  auto Mod = [](TTcModKind Kind, std::array<double, 6> Values, TWave Wave = {}) {
    TTcMod M;
    M.Kind = Kind;
    M.Values = Values;
    M.Wave = Wave;
    return M;
  };
  using M = std::vector<TTcMod>;
  // The function name after "turb" may be left out and the wave is a sine in both spellings, so
  // the two rows expect the same record. entityTranslate is accepted but adds no record.
  const struct {
    std::string Lines;
    M Expected;
    TNotes Ignored;
  } ModCases[] = {
      {"tcMod scale 2 0.5", {Mod(TTcModKind::Scale, {2, 0.5})}, Clean},
      {"tcMod scroll -1 .25", {Mod(TTcModKind::Scroll, {-1, 0.25})}, Clean},
      {"tcMod rotate 30", {Mod(TTcModKind::Rotate, {30})}, Clean},
      {"tcMod stretch sin 1 0.1 0 2", {Mod(TTcModKind::Stretch, {}, {TWaveFunc::Sin, 1, 0.1, 0, 2})}, Clean},
      {"tcMod turb 0 0.25 0.5 0.1", {Mod(TTcModKind::Turb, {}, {TWaveFunc::Sin, 0, 0.25, 0.5, 0.1})}, Clean},
      {"tcMod turb sin 0 0.25 0.5 0.1", {Mod(TTcModKind::Turb, {}, {TWaveFunc::Sin, 0, 0.25, 0.5, 0.1})}, Clean},
      {"tcMod transform 1 2 3 4 5 6", {Mod(TTcModKind::Transform, {1, 2, 3, 4, 5, 6})}, Clean},
      {"tcMod entityTranslate", {}, Clean},
      {"tcMod scale 1", {}, Bad("tcMod")},
      {"tcMod rotate", {}, Bad("tcMod")},
      {"tcMod stretch sin 1 1 1", {}, Bad("tcMod")},
      {"tcMod transform 1 2 3 4 5", {}, Bad("tcMod")},
      {"tcMod turb 0 0.25 0.5", {}, Bad("tcMod")},
      {"tcMod spin 1", {}, Bad("tcMod")},
      {"tcMod", {}, Bad("tcMod")},
      // In the order written; more than four are ignored, entityTranslate
      // counts for nothing.
      {"tcMod scroll 1 0\ntcMod entityTranslate\ntcMod scale 2 2",
       {Mod(TTcModKind::Scroll, {1, 0}), Mod(TTcModKind::Scale, {2, 2})}, Clean},
      {"tcMod rotate 1\ntcMod rotate 2\ntcMod rotate 3\ntcMod rotate 4\ntcMod entityTranslate\ntcMod rotate 5",
       {Mod(TTcModKind::Rotate, {1}), Mod(TTcModKind::Rotate, {2}), Mod(TTcModKind::Rotate, {3}),
        Mod(TTcModKind::Rotate, {4})},
       {"tcMod (more than 4)"}},
  };
  for (const auto& C : ModCases) {
    SCOPED_TRACE(C.Lines);
    const TStageResult R = StageOf(C.Lines);
    EXPECT_EQ(R.Stage.TcMods, C.Expected);
    EXPECT_EQ(R.Ignored, C.Ignored);
  }
}

// ---------------------------------------------------------------- bounds

TEST(ShaderScript, AtMostEightStages) {
  std::string Body;
  // Ten stages, two more than are kept, each with an image named after its number so that the
  // check below can tell which ones stayed.
  for (int I = 1; I <= 10; ++I) Body += "{ map " + std::to_string(I) + ".tga }\n";
  const TShader S = One(Body);
  ASSERT_EQ(S.Stages.size(), MaxStages);
  for (std::size_t I = 0; I < MaxStages; ++I) EXPECT_EQ(S.Stages[I].Images, std::vector<std::string>{std::to_string(I + 1) + ".tga"});
  // Stages 9 and 10 are both dropped but give one note, since the same note is not repeated within
  // a shader.
  EXPECT_EQ(S.Ignored, TNotes{"stage (more than 8)"});
  // Stages left out for their light map take no place.
  std::string WithLightmaps = "{ map $lightmap }\n";
  // Makes nine light map stages around eight others, 17 blocks in all. If the limit counted blocks
  // instead of stages kept, the later images would be lost and a second note would appear.
  for (int I = 1; I <= 8; ++I) WithLightmaps += "{ map " + std::to_string(I) + ".tga }\n{ map $lightmap }\n";
  const TShader L = One(WithLightmaps);
  EXPECT_EQ(L.Stages.size(), 8u);
  EXPECT_EQ(L.Ignored, TNotes{"map $lightmap (stage left out)"});
}

TEST(ShaderScript, ATokenLongerThan1024BytesEndsTheFile) {
  // Fits has exactly the greatest length allowed and Long is one byte over, so the two sides of
  // the limit are tested.
  const std::string Fits(MaxTokenBytes, 'n'), Long(MaxTokenBytes + 1, 'n');
  // The reading stops at the long token wherever it stands: as a name, in quotes, as an argument,
  // or in a block that is being skipped. The shader being read is lost, the ones before it stay,
  // and those after it are not reached. The line is that of the token and not of the shader's
  // name, so inside b it is 3 and not 2.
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
    // Shortened because most of these texts run to more than a thousand bytes.
    SCOPED_TRACE(C.Text.substr(0, 40));
    EXPECT_EQ(Summary(Parse(C.Text)), C.Expected);
  }
}

TEST(ShaderScript, AtMost4096ShadersAreReadFromOneFile) {
  std::string Text;
  // The loop runs up to and including the limit, so it writes 4097 shaders, s0 to s4096, one on
  // each line.
  for (std::size_t I = 0; I <= MaxShadersPerScript; ++I) Text += "s" + std::to_string(I) + " { }\n";
  const TShaderScript Script = Parse(Text);
  EXPECT_EQ(Script.Shaders.size(), MaxShadersPerScript);
  EXPECT_EQ(Script.Kept, MaxShadersPerScript);
  EXPECT_EQ(Script.Shaders.back().Name, "s4095");
  EXPECT_EQ(Script.End, TScriptEnd::TooManyShaders);
  EXPECT_EQ(Script.Line, 4097);
}

TEST(ShaderScript, AScriptOver4MiBIsNotRead) {
  std::string Text = "a { }";
  // Blanks pad the text to exactly the limit, so its size is the one thing that changes when a
  // single blank is added below.
  Text.resize(MaxScriptBytes, ' ');
  const TShaderScript Fits = Parse(Text);
  EXPECT_EQ(Summary(Fits), "a");
  EXPECT_EQ(Fits.Bytes, MaxScriptBytes);
  Text += ' ';
  const TShaderScript Over = Parse(Text);
  // The line is 0 because the size is judged before anything is read; even the shader at the very
  // start is not kept.
  EXPECT_EQ(Summary(Over), " / too large@0");
  // The true size is recorded although nothing was read, as the report line states it.
  EXPECT_EQ(Over.Bytes, MaxScriptBytes + 1);
}

TEST(ShaderScript, IgnoredNotesAreFewAndShort) {
  std::string Body;
  // Twenty different keywords, since repeated ones would merge into a single note.
  for (int I = 0; I < 20; ++I) Body += "q3map_" + std::to_string(I) + "\n";
  const TShader Many = One(Body);
  ASSERT_EQ(Many.Ignored.size(), MaxIgnored);
  // The last place is given up to "...", so one note fewer than MaxIgnored is real. Counting from
  // 0, index 14 holds q3map_14, the fifteenth note, and the dots take the sixteenth place.
  EXPECT_EQ(Many.Ignored[MaxIgnored - 2], "q3map_14");
  EXPECT_EQ(Many.Ignored.back(), "...");
  const std::string LongKeyword(200, 'k');
  // The cut applies to the finished note. In the surfaceparm row the keyword and the blank use up
  // part of the length, so fewer of the k's remain than in the first row.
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
    std::string Text;
    while (Text.size() + Unit.size() <= MaxScriptBytes) Text += Unit;
    return Text;
  };
  const std::string Path(MaxTokenBytes, 'p');
  std::string Full = "{ animMap 1";
  for (int I = 0; I < 8; ++I) Full += " " + Path;
  // The line breaks matter: arguments end with the line, so without the first one "tcMod" and what
  // follows would count as further images of animMap.
  Full += "\n tcMod scale 1 1\n tcMod scale 1 1\n tcMod scale 1 1\n tcMod scale 1 1\n rgbGen wave sin 0 1 0 1 }";
  // The last unit has 17 different unknown keywords, q1 to q9 and qa to qh, one more than a shader
  // has places for, so its notes are filled up to the dots.
  const std::string Scripts[] = {
      Fill("a{}"),
      Fill("a{{}{}{}{}{}{}{}{}}"),
      Fill("a{" + Full + Full + Full + Full + Full + Full + Full + Full + "}\n"),
      Fill("a{q1\nq2\nq3\nq4\nq5\nq6\nq7\nq8\nq9\nqa\nqb\nqc\nqd\nqe\nqf\nqg\nqh}"),
  };
  for (const std::string& Text : Scripts) {
    SCOPED_TRACE(Text.substr(0, 40));
    // Set up after the texts are built and just before the reading, so that the megabytes of the
    // texts themselves are not counted.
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
  // The name drops leading slashes and the last extension but keeps case and backslashes; the key
  // then lowers the case and turns backslashes into slashes. "hair.tar.gz" loses just ".gz", the
  // dot in the folder "X.Y" is no extension, and a file called ".tga" keeps its whole name, as
  // nothing would be left of it.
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
  // ShaderKey alone does not cut an extension. That is left to ShaderNameOfSkinPath, which a
  // skin's path has to go through first.
  EXPECT_EQ(ShaderKey("/MODELS/x.TGA"), "models/x.tga");
}

// ---------------------------------------------------------------- the library

namespace {

// Makes an archive entry below "scripts/". Method 8 is deflate in the zip format; a test passes
// another number to get an entry that is refused.
sample::TZipEntry Script(const std::string& Name, const std::string& Text, int Method = 8) {
  return {"scripts/" + Name, Bytes(Text), Method};
}

// Gives the names in the order in which the library holds the scripts, which is the order of
// replacement: a later one wins.
std::vector<std::string> ScriptNames(const TShaderLibrary& Library) {
  std::vector<std::string> Names;
  for (const TShaderScript& S : Library.Scripts()) Names.push_back(S.Name);
  return Names;
}

// Returns "(none)" for an unknown name, so a failed lookup shows up as a plain text difference and
// no null pointer is followed.
std::string FromOf(const TShaderLibrary& Library, const std::string& Name) {
  const TShader* S = Library.Find(Name);
  return S ? S->From : "(none)";
}

}  // namespace

TEST(ShaderLibrary, LaterFilesInLowerCasedOrderReplaceEarlierDefinitions) {
  // Lower-cased, "_x" < "a" < "b"; as spelled, "B" < "_x" < "a".
  TDataFiles Files;
  // Three files define models/x/one in different spellings and with different settings, so the one
  // that wins can be recognised. Five entries must not be read: notes.txt, old.shader.bak, two in
  // subfolders of scripts, and one in another folder. UPPER.SHADER must be read, as the extension
  // ignores case.
  ASSERT_TRUE(Files.AddArchive(
      "pak0.pk3",
      sample::EncodeZip({Script("B.shader", "models/x/one { cull back }\nmodels/x/two { }"),
                         Script("_x.shader", "Models/X/One { cull none }\nmodels/x/three { }"),
                         Script("a.shader", "/models/x/one { surfaceparm nodraw }"),
                         Script("notes.txt", "models/x/notes { }"), Script("old.shader.bak", "models/x/bak { }"),
                         Script("sub/c.shader", "models/x/sub { }"), Script("sub.shader/d.txt", "models/x/d { }"),
                         {"shaders/e.shader", Bytes("models/x/e { }"), 8},
                         Script("UPPER.SHADER", "models/x/upper { }")})));
  TShaderLibrary Library;
  Library.Load(Files);
  EXPECT_EQ(ScriptNames(Library), (std::vector<std::string>{"pak0.pk3:scripts/_x.shader", "pak0.pk3:scripts/a.shader",
                                                            "pak0.pk3:scripts/B.shader",
                                                            "pak0.pk3:scripts/UPPER.SHADER"}));
  // Counts names and not definitions: one, two, three and upper make 4, though models/x/one is
  // defined three times.
  EXPECT_EQ(Library.Size(), 4u);
  const TShader* One = Library.Find("models/x/one");
  ASSERT_NE(One, nullptr);
  EXPECT_EQ(One->Name, "models/x/one");
  EXPECT_EQ(One->Cull, TCull::Back);
  // A definition replaces the earlier one as a whole. a.shader set nodraw and B.shader did not, so
  // the flag must not carry over.
  EXPECT_FALSE(One->NoDraw);
  EXPECT_EQ(One->From, "pak0.pk3:scripts/B.shader");
  for (const char* Name : {"MODELS/X/ONE", "/models/x/One", "//models/x/one", "models\\x\\one", "\\Models\\x/one"})
    EXPECT_EQ(Library.Find(Name), One) << Name;
  // Find takes a shader's name as it is and does not cut an extension, so a skin's path goes
  // through ShaderNameOfSkinPath first, as on the next line.
  EXPECT_EQ(Library.Find("models/x/one.tga"), nullptr);
  EXPECT_EQ(Library.Find(ShaderNameOfSkinPath("/models/x/one.tga")), One);
  EXPECT_EQ(FromOf(Library, "models/x/three"), "pak0.pk3:scripts/_x.shader");
  EXPECT_EQ(FromOf(Library, "models/x/upper"), "pak0.pk3:scripts/UPPER.SHADER");
  for (const char* Name : {"models/x/notes", "models/x/bak", "models/x/sub", "models/x/d", "models/x/e"})
    EXPECT_EQ(Library.Find(Name), nullptr) << Name;
  EXPECT_TRUE(Library.ReportLines().empty());

  // A source on top replaces a whole file by its own copy (found in other
  // case), and the names it no longer defines come from the files before.
  TTempDir Dir;
  // Differs from the archive's B.shader in case alone, so it takes that file's place in the order.
  // It defines two but no longer one.
  Dir.Write("top/scripts/b.shader", std::string("models/x/two { cull none }"));
  Files.AddFolder(Dir.File("top"));
  // The second argument makes the name under which a script is listed and reported, in place of
  // "pak0.pk3:scripts/...". The library is filled anew here, so the checks below look names up
  // again and do not reuse the pointer One.
  Library.Load(Files, [](const TDataFile& File) { return "[" + File.Path + "]"; });
  EXPECT_EQ(ScriptNames(Library),
            (std::vector<std::string>{"[scripts/_x.shader]", "[scripts/a.shader]", "[scripts/b.shader]",
                                      "[scripts/UPPER.SHADER]"}));
  ASSERT_NE(Library.Find("models/x/one"), nullptr);
  // With B.shader hidden, the winning definition is the one from a.shader, the next file before
  // it, and that one sets nodraw.
  EXPECT_TRUE(Library.Find("models/x/one")->NoDraw);
  EXPECT_EQ(FromOf(Library, "models/x/one"), "[scripts/a.shader]");
  EXPECT_EQ(Library.Find("models/x/two")->Cull, TCull::None);

  // Loading again holds only what the new stack defines.
  TDataFiles Other;
  // An empty stack has to leave an empty library, which shows that Load clears what it held and
  // does not add to it.
  Library.Load(Other);
  EXPECT_EQ(Library.Size(), 0u);
  EXPECT_TRUE(Library.Scripts().empty());
  EXPECT_EQ(Library.Find("models/x/one"), nullptr);
}

TEST(ShaderLibrary, FilesCutShortOrSkippedGiveOneLineEach) {
  const std::string Long(MaxTokenBytes + 1, 'x');
  TDataFiles Files;
  // One file for each outcome: a shader never closed, a token too long, a text over the size
  // limit, a compression method that is not read, and a file in order. The last one comes after
  // the four others, so finding its shader proves that a bad file does not stop the loading.
  ASSERT_TRUE(Files.AddArchive(
      "pak3.pk3",
      sample::EncodeZip({Script("a.shader", "models/a/kept { }\nmodels/a/open {\n{ map x.tga }\n"),
                         Script("b.shader", "models/b/kept { }\n" + Long + "\nmodels/b/after { }"),
                         Script("c.shader", std::string(5u << 20, ' ')),  // deflates to a few KiB
                         Script("d.shader", "models/d/bz { }", 12),
                         Script("e.shader", "models/e/fine { }")})));
  TShaderLibrary Library;
  // Set up after the archive is encoded, because building it needs the 5 MiB text in memory.
  TAllocationWatch Watch;
  Library.Load(Files);
  // The limit is on the largest single block. 1 MiB is far above what these small scripts need and
  // far below the 5 MiB of c.shader, so inflating that file into one buffer would fail the check.
  EXPECT_LT(Watch.Largest(), std::size_t{1} << 20);  // the 5 MiB file was never inflated
  // The lines come in loading order, and e.shader, read to its end, has none. A file cut short
  // says how many shaders it still gave; a skipped one gives its size or the reason for the
  // refusal.
  EXPECT_EQ(Library.ReportLines(),
            (std::vector<std::string>{
                "script pak3.pk3:scripts/a.shader: cut short at line 2, shader models/a/open is never closed (1 shader "
                "kept before it)",
                "script pak3.pk3:scripts/b.shader: cut short at line 2, a token longer than 1024 bytes (1 shader kept "
                "before it)",
                "script pak3.pk3:scripts/c.shader: skipped, 5242880 bytes is more than 4 MiB",
                "script pak3.pk3:scripts/d.shader: skipped (pak3.pk3:scripts/d.shader: refused, compression method 12 "
                "(only stored and deflated entries are read))",
            }));
  for (const char* Name : {"models/a/kept", "models/b/kept", "models/e/fine"}) EXPECT_NE(Library.Find(Name), nullptr) << Name;
  for (const char* Name : {"models/a/open", "models/b/after", "models/d/bz"}) EXPECT_EQ(Library.Find(Name), nullptr) << Name;

  // A loose file over the bound is skipped too, by its size on disk.
  TTempDir Dir;
  std::string Big = "models/big/x { }";
  // Line ends pad the file to one byte over the limit, 4194305, the number expected in the report
  // below. Its one valid shader must not be found.
  Big.resize(MaxScriptBytes + 1, '\n');
  Dir.Write("data/scripts/big.shader", Big);
  TDataFiles Loose;
  Loose.AddFolder(Dir.File("data"));
  Library.Load(Loose, [](const TDataFile& File) { return File.Path; });
  EXPECT_EQ(Library.ReportLines(), std::vector<std::string>{"script scripts/big.shader: skipped, 4194305 bytes is more than 4 MiB"});
  EXPECT_EQ(Library.Size(), 0u);
}

TEST(ShaderLibrary, AtMost32768ShadersInAll) {
  // Nine files of 4096 new names: the ninth is cut short at its first new
  // name, after a definition that replaces one already held. A tenth file
  // still replaces names, up to its first new one.
  std::vector<sample::TZipEntry> Entries;
  // 32768 / 4096 + 1 = 9: eight files fill the library exactly and the ninth goes beyond it.
  const std::size_t Files = MaxLibraryShaders / MaxShadersPerScript + 1;
  for (std::size_t F = 0; F < Files; ++F) {
    std::string Text = F + 1 == Files ? "n0_0 { cull back }\n" : "";
    // The ninth file writes one generated name fewer, because n0_0 at its top counts towards the
    // 4096 shaders of a file. So it stays within that limit and is cut by the limit of the library
    // instead.
    for (std::size_t I = 0; I < MaxShadersPerScript - (F + 1 == Files); ++I)
      Text += "n" + std::to_string(F) + "_" + std::to_string(I) + " { }\n";
    Entries.push_back(Script("s" + std::to_string(F) + ".shader", Text));
  }
  Entries.push_back(Script("t.shader", "n1_0 { cull none }\nnew { }\nn2_0 { cull none }\n"));
  TDataFiles Stack;
  ASSERT_TRUE(Stack.AddArchive("many.pk3", sample::EncodeZip(Entries)));
  TShaderLibrary Library;
  Library.Load(Stack);
  EXPECT_EQ(Library.Size(), MaxLibraryShaders);
  EXPECT_EQ(Library.Find("n0_0")->Cull, TCull::Back);
  EXPECT_EQ(Library.Find("n1_0")->Cull, TCull::None);
  EXPECT_EQ(Library.Find("n2_0")->Cull, TCull::Front);
  EXPECT_EQ(Library.Find("n8_0"), nullptr);
  EXPECT_EQ(Library.Find("new"), nullptr);
  EXPECT_EQ(Library.ReportLines(),
            (std::vector<std::string>{
                "script many.pk3:scripts/s8.shader: cut short at line 2, more than 32768 shaders in all (1 shader kept "
                "before it)",
                "script many.pk3:scripts/t.shader: cut short at line 2, more than 32768 shaders in all (1 shader kept "
                "before it)",
            }));
}

// ---------------------------------------------------------------- report lines

TEST(ShaderReport, LinesForShadersAndScripts) {
  TDataFiles Files;
  // The first shader mixes notes from outside and inside its stages, which must come out in one
  // line in the order of the text. The other three have one stage, none, and a name with a tab in
  // quotes.
  ASSERT_TRUE(Files.AddArchive(
      "pak3.pk3", sample::EncodeZip({Script("x.shader",
                                            "models/players/x/hair {\n q3map_surfacelight 10\n surfaceparm trans\n"
                                            " deformVertexes wave 1 sin 0 1 0 1\n { map models/players/x/hair.tga }\n"
                                            " { map $whiteimage\n blendFunc add\n tcMod spin }\n}\n"
                                            "models/players/x/eyes { { map models/players/x/eyes.tga } }\n"
                                            "models/players/x/none { }\n"
                                            "\"models/players/x/t\tab\" { polygonOffset }\n")})));
  TShaderLibrary Library;
  Library.Load(Files);
  const struct {
    const char* Name;
    std::string Used;
    std::optional<std::string> Ignored;
  } Cases[] = {
      {"models/players/x/hair", "shader models/players/x/hair: 2 stages, from pak3.pk3:scripts/x.shader",
       "shader models/players/x/hair: ignored q3map_surfacelight, surfaceparm trans, deformVertexes, tcMod (bad "
       "arguments)"},
      {"models/players/x/eyes", "shader models/players/x/eyes: 1 stage, from pak3.pk3:scripts/x.shader", std::nullopt},
      {"models/players/x/none", "shader models/players/x/none: 0 stages, from pak3.pk3:scripts/x.shader", std::nullopt},
      // Control bytes of a quoted name are not printed as they are.
      {"models/players/x/t\tab", "shader models/players/x/t?ab: 0 stages, from pak3.pk3:scripts/x.shader",
       "shader models/players/x/t?ab: ignored polygonOffset"},
  };
  // The shader is found by its real name, tab included; the replacement by "?" happens just in the
  // printed lines. The second line is empty when the shader ignored nothing.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TShader* S = Library.Find(C.Name);
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(ShaderReportLine(*S), C.Used);
    EXPECT_EQ(ShaderIgnoredLine(*S), C.Ignored);
  }
  // A stage's line, counted from 1, its name and its text printable.
  EXPECT_EQ(ShaderStageLine(*Library.Find("models/players/x/hair"), 1, "image x/gl\x7fow.tga is missing"),
            "shader models/players/x/hair, stage 2: image x/gl?ow.tga is missing");
  // A line end at the end of the text becomes "?" as well, so a message cannot break the report
  // into two lines.
  EXPECT_EQ(ShaderStageLine(*Library.Find("models/players/x/t\tab"), 0, "no map\n"),
            "shader models/players/x/t?ab, stage 1: no map?");

  // The lines of the reader's own ends; a script read to its end has none.
  std::string Many;
  // The shaders share one name, and the limit is reached all the same: the reader counts
  // definitions, and replacing equal names is left to the library.
  for (std::size_t I = 0; I <= MaxShadersPerScript; ++I) Many += "s { }\n";
  std::string Big(MaxScriptBytes + 1, ' ');
  // The rows also cover the count's wording: "1 shader" but "0 shaders" and "2 shaders". A text
  // over the size limit is "skipped" without a line number, as no line of it was read.
  const struct {
    std::string Text, Line;
  } Scripts[] = {
      {"a { }\nb {\n", "script t.shader: cut short at line 2, shader b is never closed (1 shader kept before it)"},
      {"\n{\n", "script t.shader: cut short at line 2, a block is never closed (0 shaders kept before it)"},
      {"a { }\nb { }\n\"" + std::string(2000, 'x') + "\"",
       "script t.shader: cut short at line 3, a token longer than 1024 bytes (2 shaders kept before it)"},
      {Many, "script t.shader: cut short at line 4097, more than 4096 shaders in one file (4096 shaders kept before it)"},
      {Big, "script t.shader: skipped, 4194305 bytes is more than 4 MiB"},
      {"\"ctrl\x01\" {", "script t.shader: cut short at line 1, shader ctrl? is never closed (0 shaders kept before it)"},
  };
  for (const auto& C : Scripts) {
    // Traced by the expected line, because some of the texts run to tens of thousands of bytes or
    // to 4 MiB.
    SCOPED_TRACE(C.Line);
    EXPECT_EQ(ScriptReportLine(Parse(C.Text)), C.Line);
  }
  EXPECT_EQ(ScriptReportLine(Parse("a { }")), std::nullopt);
}

// ---------------------------------------------------------------- values

namespace {

// An absolute difference. The values compared with it are around 1, where a double is good to
// about 1e-16, so it allows for rounding and not for a wrong formula.
constexpr double Tolerance = 1e-12;

}  // namespace

TEST(ShaderValues, FractionsAndWaves) {
  // The fraction is the value minus its floor, so -0.25 gives 0.75. For -1e-20 the floor is -1 and
  // the sum rounds to exactly 1, which has to become 0 to keep the result below 1. Infinities and
  // NaN give 0 as well.
  const struct {
    double Value, Fraction;
  } Fractions[] = {
      {0.25, 0.25}, {1.75, 0.75}, {-0.25, 0.75}, {3, 0}, {-1e-20, 0}, {1e300, 0},
      {INFINITY, 0}, {-INFINITY, 0}, {NAN, 0},
  };
  for (const auto& C : Fractions) EXPECT_EQ(Fraction(C.Value), C.Fraction) << C.Value;
  EXPECT_NEAR(WavePosition(0.25, 2, 1.5), 0.25, Tolerance);
  EXPECT_NEAR(WavePosition(0.5, -1, 0.75), 0.75, Tolerance);
  EXPECT_EQ(WavePosition(0, 1e308, 1e6), 0);  // the product is infinite

  // X is the position within one period. The triangle starts at 0, peaks at 0.25 and is lowest at
  // 0.75, like the sine. The square changes sign at exactly 0.5. 1/12 of a period is 30 degrees,
  // whose sine is 0.5. Noise gives 0 at the position tested.
  const struct {
    TWaveFunc Func;
    double X, F;
  } Shapes[] = {
      {TWaveFunc::Sin, 0, 0},
      {TWaveFunc::Sin, 0.25, 1},
      {TWaveFunc::Sin, 0.5, 0},
      {TWaveFunc::Sin, 0.75, -1},
      {TWaveFunc::Sin, 1.0 / 12, 0.5},
      {TWaveFunc::Triangle, 0, 0},
      {TWaveFunc::Triangle, 0.125, 0.5},
      {TWaveFunc::Triangle, 0.25, 1},
      {TWaveFunc::Triangle, 0.5, 0},
      {TWaveFunc::Triangle, 0.625, -0.5},
      {TWaveFunc::Triangle, 0.75, -1},
      {TWaveFunc::Triangle, 0.875, -0.5},
      {TWaveFunc::Square, 0, 1},
      {TWaveFunc::Square, 0.49, 1},
      {TWaveFunc::Square, 0.5, -1},
      {TWaveFunc::Square, 0.99, -1},
      {TWaveFunc::Sawtooth, 0.3, 0.3},
      {TWaveFunc::InverseSawtooth, 0.3, 0.7},
      {TWaveFunc::InverseSawtooth, 0, 1},
      {TWaveFunc::Noise, 0.3, 0},
  };
  for (const auto& C : Shapes) EXPECT_NEAR(WaveShape(C.Func, C.X), C.F, Tolerance) << int(C.Func) << " at " << C.X;

  // The value is base + amplitude * shape at the position. For the sawtooth row 0.5 * 7.5 = 3.75
  // leaves 0.75, and 1 + 2 * 0.75 = 2.5. The noise row comes out as its base, 0.3, since the shape
  // adds nothing.
  const struct {
    TWave Wave;
    double Time, Value;
  } Waves[] = {
      {{TWaveFunc::Sin, 0.5, 0.5, 0, 1}, 0.25, 1},
      {{TWaveFunc::Sin, 0.5, 0.5, 0, 1}, 1.75, 0},
      {{TWaveFunc::Triangle, 1, 2, 0.1, 0.5}, 0.3, 3},      // x = 0.1 + 0.15
      {{TWaveFunc::Square, 0, 3, 0.25, 1}, 0.5, -3},        // x = 0.75
      {{TWaveFunc::Sawtooth, 1, 2, 0, 0.5}, 7.5, 2.5},      // x = frac(3.75)
      {{TWaveFunc::InverseSawtooth, 0, 1, 0.5, -1}, 0.25, 0.75},  // x = 0.25
      {{TWaveFunc::Noise, 0.3, 5, 0, 1}, 0.7, 0.3},
  };
  for (const auto& C : Waves) EXPECT_NEAR(WaveValue(C.Wave, C.Time), C.Value, Tolerance) << C.Time;
}

TEST(ShaderValues, ColoursAndAlphas) {
  // Returns the generator by value, so it outlives the temporary result of StageOf. Going through
  // a script line tests the way from text to colour in one go.
  auto Rgb = [](const std::string& Line) { return StageOf(Line).Stage.RGBGen; };
  using C3 = std::array<double, 3>;
  // Diffuse is the light passed in, and just lightingDiffuse returns it. Entity and vertex colours
  // count as white, so their oneMinus forms are black. The result is clamped channel by channel: (
  // 0.5 -1 2 ) becomes 0.5, 0, 1. A wave gives the three channels the same value.
  const struct {
    std::string Line;
    double Time, Diffuse;
    C3 Colour;
  } Colours[] = {
      {"", 0, 0.5, {1, 1, 1}},
      {"rgbGen identity", 0, 0.5, {1, 1, 1}},
      {"rgbGen identityLighting", 0, 0.5, {1, 1, 1}},
      {"rgbGen entity", 0, 0.5, {1, 1, 1}},
      {"rgbGen vertex", 0, 0.5, {1, 1, 1}},
      {"rgbGen exactVertex", 0, 0.5, {1, 1, 1}},
      {"rgbGen oneMinusEntity", 0, 0.5, {0, 0, 0}},
      {"rgbGen oneMinusVertex", 0, 0.5, {0, 0, 0}},
      {"rgbGen lightingDiffuse", 0, 0.7, {0.7, 0.7, 0.7}},
      {"rgbGen const ( 0.5 -1 2 )", 0, 0.5, {0.5, 0, 1}},
      {"rgbGen wave sin 0.5 0.25 0 1", 0.25, 0.5, {0.75, 0.75, 0.75}},
      {"rgbGen wave sin 0.5 1 0 1", 0.25, 0.5, {1, 1, 1}},   // 1.5, clamped
      {"rgbGen wave sin 0.5 1 0 1", 0.75, 0.5, {0, 0, 0}},   // -0.5, clamped
      {"rgbGen wave square 1e308 1e308 0 1", 0, 0.5, {1, 1, 1}},  // overflows to infinity
  };
  for (const auto& C : Colours) {
    SCOPED_TRACE(C.Line);
    const C3 Got = RGBGenColour(Rgb(C.Line), C.Time, C.Diffuse);
    for (int I = 0; I < 3; ++I) EXPECT_NEAR(Got[I], C.Colour[I], Tolerance);
  }
  auto Alpha = [](const std::string& Line) { return StageOf(Line).Stage.AlphaGen; };
  // As with the colours, lightingSpecular is the one row that returns the value passed in.
  // Constants and waves are clamped to 0 and 1, so 3 gives 1, and -3 gives 0.
  const struct {
    std::string Line;
    double Time, Specular, Value;
  } Alphas[] = {
      {"", 0, 0.5, 1},
      {"alphaGen identity", 0, 0.5, 1},
      {"alphaGen entity", 0, 0.5, 1},
      {"alphaGen vertex", 0, 0.5, 1},
      {"alphaGen portal", 0, 0.5, 1},
      {"alphaGen oneMinusEntity", 0, 0.5, 0},
      {"alphaGen lightingSpecular", 0, 0.3, 0.3},
      {"alphaGen const 0.25", 0, 0.5, 0.25},
      {"alphaGen const 3", 0, 0.5, 1},
      {"alphaGen const -3", 0, 0.5, 0},
      {"alphaGen wave triangle 0 1 0 1", 0.125, 0.5, 0.5},
      {"alphaGen wave triangle 0 1 0 1", 0.625, 0.5, 0},  // -0.5, clamped
  };
  for (const auto& C : Alphas) {
    SCOPED_TRACE(C.Line);
    EXPECT_NEAR(AlphaGenValue(Alpha(C.Line), C.Time, C.Specular), C.Value, Tolerance);
  }
}

TEST(ShaderValues, LightingAndEnvironment) {
  // Compares component by component. A NaN makes the comparison false, so it fails the test and
  // cannot slip through.
  auto Near = [](const TVec3& A, const TVec3& B) {
    return std::abs(A.X - B.X) < 1e-9 && std::abs(A.Y - B.Y) < 1e-9 && std::abs(A.Z - B.Z) < 1e-9;
  };
  // Eye straight ahead on z: u = (0, 0, 1), l = (0, 0.5, 1) / sqrt(1.25).
  const double R = std::sqrt(1.25);
  const TVec3 L = LightDirection({3, 2, 10}, {3, 2, 0});
  EXPECT_TRUE(Near(L, {0, 0.5 / R, 1 / R}));
  // With the eye on the point there is nothing to normalise, so u stays zero. The half unit added
  // upwards is then all that is left, and its direction is straight up.
  EXPECT_TRUE(Near(LightDirection({0, 0, 0}, {0, 0, 0}), {0, 1, 0}));  // no direction to the eye
  EXPECT_TRUE(Near(LightDirection({0, -20, 0}, {0, 0, 0}), {0, -1, 0}));  // u = (0,-1,0), u + (0,0.5,0) = (0,-0.5,0)
  // This is the second argument minus the first, the other way round from LightDirection above, so
  // swapping the two here would turn the vector about.
  EXPECT_TRUE(Near(ViewDirection({1, 1, 1}, {1, 1, 5}), {0, 0, 1}));
  EXPECT_TRUE(Near(Unit({0, 3, 4}), {0, 0.6, 0.8}));
  // Dividing infinity by an infinite length would give NaN. The expected answer is the zero
  // vector.
  EXPECT_TRUE(Near(Unit({INFINITY, 0, 0}), {0, 0, 0}));

  // 0.4 is the light a surface gets at least, and 0.7 is scaled by the cosine between normal and
  // light. A negative cosine counts as 0, so the normal facing away still gives 0.4, and the sum
  // is capped at 1. In the last row (-0.3 + 0.8) / R is about 0.447, which gives about 0.713.
  const struct {
    TVec3 N;
    double Diffuse;
  } Diffuse[] = {
      {{0, 0, 1}, 1},                       // 0.4 + 0.7 * 0.894 > 1
      {{0, 1, 0}, 0.4 + 0.7 * 0.5 / R},
      {{1, 0, 0}, 0.4},
      {{0, 0, -1}, 0.4},
      {{0, -0.6, 0.8}, 0.4 + 0.7 * (-0.3 + 0.8) / R},
  };
  for (const auto& C : Diffuse) EXPECT_NEAR(LightingDiffuse(C.N, L), C.Diffuse, Tolerance) << C.N.Y;

  // The light is mirrored about the normal, r = 2 (n.l) n - l, and the result is r.v to the eighth
  // power. A negative r.v has to be cut to 0 before the power: the exponent is even, so -0.6 would
  // otherwise give a highlight of about 0.017 on the wrong side.
  const struct {
    TVec3 N, L, V;
    double Specular;
  } Specular[] = {
      {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, 1},
      {{0, 0, 1}, {0, 0.6, 0.8}, {0, 0, 1}, 0.16777216},  // r = (0, -0.6, 0.8), 0.8^8
      {{0, 0, 1}, {0, 0.6, 0.8}, {0, -0.6, 0.8}, 1},
      {{0, 0, 1}, {0, 0.6, 0.8}, {0, 1, 0}, 0},            // r.v = -0.6
      {{0, 0, 1}, {0, 0.6, 0.8}, {0, 0.6, 0.8}, std::pow(0.28, 8)},  // r.v = -0.36 + 0.64
  };
  for (const auto& C : Specular) EXPECT_NEAR(LightingSpecular(C.N, C.L, C.V), C.Specular, Tolerance);

  // Here the view direction is mirrored about the normal, r = 2 (n.v) n - v. Then S = 0.5 + 0.5
  // r.y and T = 0.5 - 0.5 r.z. In the second row n.v = 0.6, so r = (0, 0.6, -0.8), S = 0.8 and T =
  // 0.9.
  const struct {
    TVec3 N, V;
    double S, T;
  } Environment[] = {
      {{0, 0, 1}, {0, 0, 1}, 0.5, 0},      // r = (0, 0, 1)
      {{0, 1, 0}, {0, 0.6, 0.8}, 0.8, 0.9},  // r = (0, 0.6, -0.8)
      {{1, 0, 0}, {0, 1, 0}, 0, 0.5},      // r = (0, -1, 0)
  };
  for (const auto& C : Environment) {
    const TTexCoord Got = EnvironmentTexCoord(C.N, C.V);
    EXPECT_NEAR(Got.S, C.S, Tolerance);
    EXPECT_NEAR(Got.T, C.T, Tolerance);
  }

  const TTcGen Vector = StageOf("tcGen vector ( 0.01 0 0 ) ( 0 0.02 0.5 )").Stage.TcGen;
  // The coordinates are dot products with the two vectors: 64 * 0.01 = 0.64, and 32 * 0.02 + 2 *
  // 0.5 = 1.64. The third number of a group is multiplied by z and is not an offset.
  const TTexCoord V = VectorTexCoord(Vector, {64, 32, 2});  // a vertex of the file at (4096, 2048, 128)
  EXPECT_NEAR(V.S, 0.64, Tolerance);
  EXPECT_NEAR(V.T, 1.64, Tolerance);
}

TEST(ShaderValues, TextureCoordinateModifiers) {
  // Expects exactly one modifier, so a refused line is reported here by its text and not just as a
  // wrong coordinate further on.
  auto Mod = [](const std::string& Line) {
    const std::vector<TTcMod> Mods = StageOf(Line).Stage.TcMods;
    EXPECT_EQ(Mods.size(), 1u) << Line;
    return Mods.empty() ? TTcMod{} : Mods.front();
  };
  const double Sin120 = std::sqrt(3.0) / 2;
  // Rotation and stretch work about the centre (0.5, 0.5), and the stretch factor p is 1 over the
  // wave. The shift of turb has no base in it, so the 5 of the second turb row changes nothing: S
  // uses (x + z) / 1024 and T uses y / 1024, each added to phase and frequency * time. Transform
  // gives S = 1 * 0.5 + 3 * 2 + 5 = 11.5 and T = 2 * 0.5 + 4 * 2 + 6 = 15. A result that is not
  // finite becomes 0.
  const struct {
    std::string Line;
    TTexCoord In;
    double Time;
    TVec3 Position;
    TTexCoord Out;
  } Cases[] = {
      {"tcMod scroll 0.5 -0.25", {0.1, 0.2}, 3, {}, {0.6, 0.45}},   // + frac(1.5), + frac(-0.75)
      {"tcMod scroll 0.5 -0.25", {0.1, 0.2}, 0, {}, {0.1, 0.2}},
      {"tcMod scale 2 3", {0.1, 0.2}, 9, {}, {0.2, 0.6}},
      {"tcMod rotate 90", {1, 0.5}, 1, {}, {0.5, 0}},               // a = -90 degrees
      {"tcMod rotate 90", {0.5, 1}, 1, {}, {1, 0.5}},
      {"tcMod rotate -90", {1, 0.5}, 1, {}, {0.5, 1}},
      {"tcMod rotate 30", {1, 0.5}, 1e6, {}, {0.25, 0.5 - 0.5 * Sin120}},  // -3e7 degrees = -120 + 360 k
      {"tcMod stretch sin 2 0 0 1", {1, 0}, 5, {}, {0.75, 0.25}},        // p = 1/2
      {"tcMod stretch sin 0 0 0 1", {1, 0}, 5, {}, {1, 0}},              // the wave is 0: p = 1
      {"tcMod stretch square 0 0.5 0 1", {0.75, 0.5}, 0.75, {}, {0, 0.5}},  // p = -2
      {"tcMod stretch sin 0 1e-300 0 1e-20", {0.5, 0.75}, 1, {}, {0, 0}},   // p infinite: 0
      {"tcMod turb 0 0.25 0 1", {0.1, 0.2}, 0.25, {}, {0.35, 0.45}},
      {"tcMod turb 5 0.25 0 1", {0.1, 0.2}, 0.25, {256, 512, 0}, {0.1, -0.05}},  // sin(pi), sin(3 pi / 2)
      {"tcMod turb 0 0.25 0.25 0", {0.1, 0.2}, 7, {0, 0, 256}, {0.1, 0.2 + 0.25}},  // sin(pi), sin(pi / 2)
      {"tcMod transform 1 2 3 4 5 6", {0.5, 2}, 0, {}, {11.5, 15}},
      {"tcMod scale 1e308 1e308", {10, -10}, 0, {}, {0, 0}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line + " at " + std::to_string(C.Time));
    const TTexCoord Got = ApplyTcMod(Mod(C.Line), C.In, C.Time, C.Position);
    EXPECT_NEAR(Got.S, C.Out.S, 1e-9);
    EXPECT_NEAR(Got.T, C.Out.T, 1e-9);
  }
  // In the order written.
  const TShaderStage ScaleThenScroll = StageOf("tcMod scale 2 2\ntcMod scroll 0.5 0").Stage;
  const TShaderStage ScrollThenScale = StageOf("tcMod scroll 0.5 0\ntcMod scale 2 2").Stage;
  // At time 1, scaling first gives 0.1 * 2 + 0.5 = 0.7, while scrolling first gives (0.1 + 0.5) *
  // 2 = 1.2. T is 0.2 in both orders because nothing scrolls it, so S is what tells them apart.
  const TTexCoord A = ApplyTcMods(ScaleThenScroll.TcMods, {0.1, 0.1}, 1, {});
  const TTexCoord B = ApplyTcMods(ScrollThenScale.TcMods, {0.1, 0.1}, 1, {});
  EXPECT_NEAR(A.S, 0.7, Tolerance);
  EXPECT_NEAR(A.T, 0.2, Tolerance);
  EXPECT_NEAR(B.S, 1.2, Tolerance);
  EXPECT_NEAR(B.T, 0.2, Tolerance);
}

TEST(ShaderValues, AnimMapImages) {
  // The image is floor(frequency * time) modulo the count, brought into 0 to count - 1 for
  // negative products too: -0.5 has floor -1, which is image 2 of 3. 1e20 does not fit a 64-bit
  // integer, so the remainder cannot be taken by converting the product to one first. A NaN or
  // infinite product gives image 0, and so does a count of 0, where a plain remainder would have
  // no value.
  const struct {
    double Frequency, Time;
    std::size_t Count, Image;
  } Cases[] = {
      {1, 0, 8, 0},        {2, 1.6, 3, 0},     {2, 2.4, 3, 1},   {2, 0.49, 3, 0},   {3, 1e6, 7, 3},  // 3e6 = 7 * 428571 + 3
      {-1, 0.5, 3, 2},     {-1, 3, 3, 0},      {-1, 4, 3, 2},    {1e20, 1, 3, 1},   {1e20, 1, 8, 0},  // 10^20 mod 3 = 1
      {1e300, 1e300, 3, 0}, {NAN, 1, 3, 0},    {1, 5, 0, 0},     {1, 5, 1, 0},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(AnimMapImage(C.Frequency, C.Time, C.Count), C.Image) << C.Frequency << " " << C.Time << " " << C.Count;
}
