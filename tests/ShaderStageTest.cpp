// The stage keywords of shader scripts: images, blending, alpha test, depth, colours, numbers, texture coordinates.
#include "ShaderTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace shadertest;
using namespace std::string_literals;

// ---------------------------------------------------------------- stage keywords

TEST(ShaderScript, StageImages) {
  using V = std::vector<std::string>;
  // Each image keyword replaces all that the one before it set: "clampMap a.tga" then "map b.tga"
  // ends without clamping, and a map or clampMap after animMap has no frequency. A keyword that
  // fails leaves the earlier image in place. Whether a stage is dropped for the light map depends
  // on its last image keyword, so "map $lightmap" followed by "map a.tga" keeps the stage and
  // leaves no note.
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
    // StageOf returns the stage together with the number of stages kept and the notes, so a stage
    // that was left out can be told from one that is merely empty.
    const TStageResult R = StageOf(C.Lines);
    EXPECT_EQ(R.Stages, C.Stages);
    EXPECT_EQ(R.Ignored, C.Ignored);
    // A stage that was left out has no settings to compare, so its count and its note are all that
    // is checked.
    if (C.Stages == 0) continue;
    EXPECT_EQ(R.Stage.Image, C.Image);
    EXPECT_EQ(R.Stage.Images, C.Images);
    EXPECT_EQ(R.Stage.Clamp, C.Clamp);
    EXPECT_EQ(R.Stage.AnimFrequency, C.Frequency);
  }
  // Detail is a flag of its own: it needs no image keyword, and an image keyword does not set it.
  EXPECT_TRUE(StageOf("detail").Stage.Detail);
  EXPECT_FALSE(StageOf("map a.tga").Stage.Detail);
}

TEST(ShaderScript, BlendAlphaTestAndDepth) {
  using F = TBlendFactor;
  // Every row states all five settings, so a keyword that disturbs one it does not own fails too.
  // The first row gives the defaults: One and Zero, no alpha test, LEqual. DepthWrite records only
  // whether the keyword was written, so it is false for a plain opaque stage. Both blend factors
  // must be valid before either is stored: after "blendFunc add", the line "GL_ONE GL_TWO" leaves
  // One and One.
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
  // Settings are compared for the refused lines as well, since a bad line must leave a note and
  // also keep what was there before it.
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
  // Each name is tried in both places, because the same word can be valid as a source and refused
  // as a destination.
  for (const auto& [Name, Factor] : Names) {
    SCOPED_TRACE(Name);
    // GL_DST_ALPHA is the partner because it differs from both defaults. If the line were refused,
    // the destination would still be Zero and the check would show it, even for GL_ONE, whose
    // source equals the default. The s suffix makes the literal a std::string, so that a char
    // pointer can be added to it.
    const TStageResult AsSource = StageOf("blendFunc "s + Name + " GL_DST_ALPHA");
    EXPECT_EQ(AsSource.Stage.BlendSource, Factor);
    EXPECT_EQ(AsSource.Stage.BlendDest, F::DstAlpha);
    const TStageResult AsDest = StageOf("blendFunc GL_DST_ALPHA "s + Name);
    // GL_SRC_ALPHA_SATURATE is valid only as a source. As a destination it voids the whole line,
    // so the source goes back to the default One instead of keeping the valid GL_DST_ALPHA.
    EXPECT_EQ(AsDest.Stage.BlendSource, Factor == F::SrcAlphaSaturate ? F::One : F::DstAlpha);
    EXPECT_EQ(AsDest.Stage.BlendDest, Factor == F::SrcAlphaSaturate ? F::Zero : Factor);
  }
}

TEST(ShaderScript, WhenAStageBlendsAndWritesDepth) {
  // One and Zero simply replace what is there, so a stage written that way counts as not blending,
  // just like one with no blendFunc. Other pairs here count as blending, even GL_ZERO GL_ONE,
  // which leaves the picture as it was. A stage that does not blend writes depth without being
  // asked, while a blending one does so only with depthWrite.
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
    // Both answers are worked out from the stage's settings. Stage.DepthWrite alone would be wrong
    // for "map a.tga", where it is false although depth is written.
    EXPECT_EQ(StageBlends(Stage), C.Blends);
    EXPECT_EQ(StageWritesDepth(Stage), C.WritesDepth);
  }
}

TEST(ShaderScript, TheSortOfAShader) {
  // A sort given in the script wins over the stages. Without one, the first kept stage decides: 9,
  // the value of "sort additive", if it blends and does not write depth, otherwise 3, the value of
  // "sort opaque". So a blended stage over an opaque one gives 3, and an opaque stage over a
  // blended one gives 9. An invalid sort line leaves the earlier value: banner stays 6 after "sort
  // nonsense".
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
    // ShaderSort is called on the finished shader, since the stages have to be known before a sort
    // can be derived from them.
    EXPECT_EQ(ShaderSort(One(C.Body)), C.Sort);
  }
}

TEST(ShaderScript, ColourAndAlphaGenerators) {
  using K = TRGBGenKind;
  // The default arguments are the values expected in fields that a kind does not use. As whole
  // records are compared, a constant or wave left behind by an earlier rgbGen line makes the case
  // fail.
  auto Rgb = [](K Kind, std::array<double, 3> Const = {1, 1, 1}, TWave Wave = {}) {
    TRGBGen G;
    G.Kind = Kind;
    G.Const = Const;
    G.Wave = Wave;
    return G;
  };
  // The brackets around a constant are optional and may touch the numbers. A wave needs a known
  // function and four numbers, stored in the order written. With one missing, the whole line is
  // refused and the earlier generator stays, as "rgbGen vertex" does before "rgbGen wave sin 1". A
  // later valid line replaces the earlier one completely: after a wave, "rgbGen identity" has the
  // default wave again.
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
  // Built like Rgb above, but an alpha constant is a single number, 1 unless given.
  auto Alpha = [](A Kind, double Const = 1, TWave Wave = {}) {
    TAlphaGen G;
    G.Kind = Kind;
    G.Const = Const;
    G.Wave = Wave;
    return G;
  };
  // The kinds differ from those of rgbGen: lightingSpecular and portal are valid here, while
  // lightingDiffuse and oneMinusVertex are refused. The number after portal is accepted without a
  // note but is not kept, so "portal 256" equals "portal". Brackets are optional around the single
  // constant as well.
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
  // An empty optional marks a text that must be refused. The whole token has to be the number, so
  // "1f", "1,5" and "1.5.2" fail and are not read up to the first odd character. Hexadecimal,
  // infinities and nan are refused, and so is "1e999", which is too large for a double. Leading
  // zeros do not mean octal: "007" is 7.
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
    // alphaGen const takes exactly one number, so the stage shows directly whether that number was
    // read and what it became.
    const TStageResult R = StageOf("alphaGen const "s + C.Text);
    // This asks whether a value is expected, not whether it differs from zero, so "-0" goes
    // through the accepting branch.
    if (C.Value) {
      EXPECT_EQ(R.Stage.AlphaGen.Kind, TAlphaGenKind::Const);
      // Compared exactly, without a tolerance: the reader has to arrive at the same double as the
      // compiler does for the literal, for instance with "1e-1" and 0.1. Negative zero equals zero
      // here, so the sign of "-0" is not tested.
      EXPECT_EQ(R.Stage.AlphaGen.Const, *C.Value);
      EXPECT_EQ(R.Ignored, Clean);
    } else {
      // A refused number must void the whole line. Checking the kind shows that no constant
      // generator was set with some fallback value.
      EXPECT_EQ(R.Stage.AlphaGen.Kind, TAlphaGenKind::None);
      EXPECT_EQ(R.Ignored, Bad("alphaGen"));
    }
  }
}

TEST(ShaderScript, TextureCoordinates) {
  // S and T are expected to be zero for every kind but Vector, and the comparison of whole records
  // checks that too.
  auto Gen = [](TTcGenKind Kind, std::array<double, 3> S = {0, 0, 0}, std::array<double, 3> T = {0, 0, 0}) {
    TTcGen G;
    G.Kind = Kind;
    G.S = S;
    G.T = T;
    return G;
  };
  // "texture" and "lightmap" are read as base and leave no note, whereas an unknown word such as
  // "sphere" leaves one. A vector needs all six numbers: with "( 1 2 3 ) ( 4 5 )" the first three
  // are valid, yet S stays zero and the kind stays Base.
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

  // Values is filled from the front and the rest becomes zero, so {30} for rotate stands for {30,
  // 0, 0, 0, 0, 0}. Only transform uses all six places. The kinds driven by a wave leave Values
  // empty and put their four numbers into Wave.
  auto Mod = [](TTcModKind Kind, std::array<double, 6> Values, TWave Wave = {}) {
    TTcMod M;
    M.Kind = Kind;
    M.Values = Values;
    M.Wave = Wave;
    return M;
  };
  using M = std::vector<TTcMod>;
  // Unlike the other stage keywords, tcMod lines add up instead of replacing one another. For turb
  // the function name may be left out, and both spellings give a Sin wave. entityTranslate is
  // accepted but adds neither an entry nor a note. In the last case four rotates fill the list,
  // entityTranslate passes silently, and the fifth rotate is dropped with the note.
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
    // Comparing the vectors checks the order as well as the contents. The order has to be kept,
    // since scaling and then scrolling differs from scrolling and then scaling.
    EXPECT_EQ(R.Stage.TcMods, C.Expected);
    EXPECT_EQ(R.Ignored, C.Ignored);
  }
}

