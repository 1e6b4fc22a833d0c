// The values of shader stages against numbers worked out by hand: waves, colours, lighting and texture coordinates.
#include "ShaderEval.h"
#include "ShaderTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace shadertest;

// ---------------------------------------------------------------- values

namespace {

// An absolute bound, fit for expected values of about 1: rounding in a sine or a square root stays
// far below it, while an exact comparison would fail where sin(pi) comes out near 1e-16 instead of
// 0.
constexpr double Tolerance = 1e-12;

}  // namespace

TEST(ShaderValues, FractionsAndWaves) {
  const struct {
    // The value less its floor, so a negative one counts up from the integer below: -0.25 gives
    // 0.75. The result must stay under 1: -1e-20 + 1 rounds to exactly 1 in a double and has to
    // come back as 0. Infinities and NaN give 0.
    double Value, Fraction;
  } Fractions[] = {
      {0.25, 0.25}, {1.75, 0.75}, {-0.25, 0.75}, {3, 0}, {-1e-20, 0}, {1e300, 0},
      {INFINITY, 0}, {-INFINITY, 0}, {NAN, 0},
  };
  // Exact equality holds here because each expected fraction is a binary one.
  for (const auto& C : Fractions) EXPECT_EQ(Fraction(C.Value), C.Fraction) << C.Value;
  // 0.25 + 2 * 1.5 = 3.25, of which the fraction is kept; below, 0.5 - 0.75 = -0.25 wraps up to
  // 0.75.
  EXPECT_NEAR(WavePosition(0.25, 2, 1.5), 0.25, Tolerance);
  EXPECT_NEAR(WavePosition(0.5, -1, 0.75), 0.75, Tolerance);
  EXPECT_EQ(WavePosition(0, 1e308, 1e6), 0);  // the product is infinite

  const struct {
    TWaveFunc Func;
    // X is the position within one period. The triangle starts at 0 like the sine, peaks at a
    // quarter and bottoms at three quarters. The square changes sign exactly at 0.5, and the
    // inverse sawtooth is 1 - x, so it starts at 1.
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

  const struct {
    // The wave's numbers are base, amplitude, phase and frequency, and the value is base +
    // amplitude * shape(x). For the triangle x = 0.25 has shape 1, giving 1 + 2 * 1 = 3. Noise has
    // shape 0, so its amplitude of 5 drops out and the base 0.3 remains.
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
  // Returns a copy, since the stage it is taken from is a temporary that ends with the call.
  auto Rgb = [](const std::string& Line) { return StageOf(Line).Stage.RGBGen; };
  using C3 = std::array<double, 3>;
  const struct {
    // Each line goes through the parser first, so a case covers reading and evaluation together.
    // The empty line is a stage without rgbGen, which must come out white. Results are clamped to
    // 0..1 per component: ( 0.5 -1 2 ) becomes (0.5, 0, 1).
    std::string Line;
    // Diffuse is handed to every case but may show only in lightingDiffuse; elsewhere 0.5 would
    // betray a generator that used it by mistake.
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
    // Set before the line is parsed, so a failure inside StageOf names the line too.
    SCOPED_TRACE(C.Line);
    const C3 Got = RGBGenColour(Rgb(C.Line), C.Time, C.Diffuse);
    for (int I = 0; I < 3; ++I) EXPECT_NEAR(Got[I], C.Colour[I], Tolerance);
  }
  auto Alpha = [](const std::string& Line) { return StageOf(Line).Stage.AlphaGen; };
  const struct {
    std::string Line;
    // Specular plays the part Diffuse has above: only lightingSpecular may return it. Constants
    // and waves are clamped to 0..1 here as well.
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
  // A NaN component makes its comparison false, so it counts as a mismatch.
  auto Near = [](const TVec3& A, const TVec3& B) {
    return std::abs(A.X - B.X) < 1e-9 && std::abs(A.Y - B.Y) < 1e-9 && std::abs(A.Z - B.Z) < 1e-9;
  };
  // Eye straight ahead on z: u = (0, 0, 1), l = (0, 0.5, 1) / sqrt(1.25).
  const double R = std::sqrt(1.25);
  // u runs from the second point to the first, is made a unit vector, gets 0.5 added to its y and
  // is normalised again. L is reused by the diffuse cases below.
  const TVec3 L = LightDirection({3, 2, 10}, {3, 2, 0});
  EXPECT_TRUE(Near(L, {0, 0.5 / R, 1 / R}));
  // Equal points leave u at zero, so only the added (0, 0.5, 0) is normalised.
  EXPECT_TRUE(Near(LightDirection({0, 0, 0}, {0, 0, 0}), {0, 1, 0}));  // no direction to the eye
  EXPECT_TRUE(Near(LightDirection({0, -20, 0}, {0, 0, 0}), {0, -1, 0}));  // u = (0,-1,0), u + (0,0.5,0) = (0,-0.5,0)
  // The points go the other way round from LightDirection: the result runs from the first to the
  // second, (0, 0, 4) made a unit vector.
  EXPECT_TRUE(Near(ViewDirection({1, 1, 1}, {1, 1, 5}), {0, 0, 1}));
  EXPECT_TRUE(Near(Unit({0, 3, 4}), {0, 0.6, 0.8}));
  // Dividing by the infinite length would give NaN, so such a vector becomes zero.
  EXPECT_TRUE(Near(Unit({INFINITY, 0, 0}), {0, 0, 0}));

  const struct {
    TVec3 N;
    // 0.4 + 0.7 * n.l, with a negative n.l counted as 0 and the sum capped at 1. The normal facing
    // away therefore gets the same 0.4 as the one at right angles to the light.
    double Diffuse;
  } Diffuse[] = {
      {{0, 0, 1}, 1},                       // 0.4 + 0.7 * 0.894 > 1
      {{0, 1, 0}, 0.4 + 0.7 * 0.5 / R},
      {{1, 0, 0}, 0.4},
      {{0, 0, -1}, 0.4},
      {{0, -0.6, 0.8}, 0.4 + 0.7 * (-0.3 + 0.8) / R},
  };
  for (const auto& C : Diffuse) EXPECT_NEAR(LightingDiffuse(C.N, L), C.Diffuse, Tolerance) << C.N.Y;

  const struct {
    TVec3 N, L, V;
    // r = 2 (n.l) n - l is the light mirrored about the normal, and the value is (r.v)^8. A
    // negative r.v must become 0 before the power, because the even exponent would turn -0.6 into
    // a positive highlight.
    double Specular;
  } Specular[] = {
      {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, 1},
      {{0, 0, 1}, {0, 0.6, 0.8}, {0, 0, 1}, 0.16777216},  // r = (0, -0.6, 0.8), 0.8^8
      {{0, 0, 1}, {0, 0.6, 0.8}, {0, -0.6, 0.8}, 1},
      {{0, 0, 1}, {0, 0.6, 0.8}, {0, 1, 0}, 0},            // r.v = -0.6
      {{0, 0, 1}, {0, 0.6, 0.8}, {0, 0.6, 0.8}, std::pow(0.28, 8)},  // r.v = -0.36 + 0.64
  };
  for (const auto& C : Specular) EXPECT_NEAR(LightingSpecular(C.N, C.L, C.V), C.Specular, Tolerance);

  const struct {
    TVec3 N, V;
    // With r = 2 (n.v) n - v, S = 0.5 + 0.5 * r.y and T = 0.5 - 0.5 * r.z. In the second case that
    // is 0.5 + 0.3 = 0.8 and 0.5 + 0.4 = 0.9.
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
  // The file's coordinates are divided by 64 here. S is the dot product with the first vector, 64
  // * 0.01; T with the second, 32 * 0.02 + 2 * 0.5 = 1.64, which is not wrapped to 0..1.
  const TTexCoord V = VectorTexCoord(Vector, {64, 32, 2});  // a vertex of the file at (4096, 2048, 128)
  EXPECT_NEAR(V.S, 0.64, Tolerance);
  EXPECT_NEAR(V.T, 1.64, Tolerance);
}

TEST(ShaderValues, TextureCoordinateModifiers) {
  // Checks that the line gave exactly one modifier; the default covers an empty list, where
  // front() would be undefined.
  auto Mod = [](const std::string& Line) {
    const std::vector<TTcMod> Mods = StageOf(Line).Stage.TcMods;
    EXPECT_EQ(Mods.size(), 1u) << Line;
    return Mods.empty() ? TTcMod{} : Mods.front();
  };
  const double Sin120 = std::sqrt(3.0) / 2;
  const struct {
    std::string Line;
    TTexCoord In;
    double Time;
    // Only turb depends on the position: x + z shifts the wave for S and y the one for T, 256
    // units being a quarter period. Its first number, the base, has no effect.
    TVec3 Position;
    // Scroll wraps its shift, not the result. Rotate and stretch work about (0.5, 0.5): with p =
    // 1/2, (1, 0) moves to (0.75, 0.25). Transform gives S = 0.5 * 1 + 2 * 3 + 5 = 11.5 and T =
    // 0.5 * 2 + 2 * 4 + 6 = 15. A coordinate that is not finite becomes 0.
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
  const TTexCoord A = ApplyTcMods(ScaleThenScroll.TcMods, {0.1, 0.1}, 1, {});
  const TTexCoord B = ApplyTcMods(ScrollThenScale.TcMods, {0.1, 0.1}, 1, {});
  // Scaling first gives 0.1 * 2 + 0.5 = 0.7, scrolling first (0.1 + 0.5) * 2 = 1.2; T has no
  // scroll and is 0.2 either way.
  EXPECT_NEAR(A.S, 0.7, Tolerance);
  EXPECT_NEAR(A.T, 0.2, Tolerance);
  EXPECT_NEAR(B.S, 1.2, Tolerance);
  EXPECT_NEAR(B.T, 0.2, Tolerance);
}

TEST(ShaderValues, AnimMapImages) {
  const struct {
    double Frequency, Time;
    // Image is floor(Frequency * Time) modulo Count, wrapped to stay non-negative: -0.5 floors to
    // -1, which is image 2 of 3. The product 1e20 exceeds a 64-bit integer, so the remainder has
    // to be right without such a conversion. A product that is not finite, or a Count of 0, gives
    // image 0.
    std::size_t Count, Image;
  } Cases[] = {
      {1, 0, 8, 0},        {2, 1.6, 3, 0},     {2, 2.4, 3, 1},   {2, 0.49, 3, 0},   {3, 1e6, 7, 3},  // 3e6 = 7 * 428571 + 3
      {-1, 0.5, 3, 2},     {-1, 3, 3, 0},      {-1, 4, 3, 2},    {1e20, 1, 3, 1},   {1e20, 1, 8, 0},  // 10^20 mod 3 = 1
      {1e300, 1e300, 3, 0}, {NAN, 1, 3, 0},    {1, 5, 0, 0},     {1, 5, 1, 0},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(AnimMapImage(C.Frequency, C.Time, C.Count), C.Image) << C.Frequency << " " << C.Time << " " << C.Count;
}
