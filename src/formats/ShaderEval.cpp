/*
 * Turns shader records, a time and vertex vectors into colours, alphas, texture coordinates and
 * image indices, keeping no state between calls. A wave runs from position to shape to value, and
 * that value feeds the colour, the alpha and the stretch modifier. The direction helpers supply
 * vectors to the two lighting functions, whose results come back in as the Diffuse and Specular
 * arguments. A generated coordinate then passes through the modifiers one after another.
 */
#include "ShaderEval.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

double Clamp01(double Value) {
  if (!(Value > 0)) return 0;  // NaN too
  return Value < 1 ? Value : 1;
}

double FiniteOr0(double Value) { return std::isfinite(Value) ? Value : 0; }

TVec3 Minus(const TVec3& A, const TVec3& B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }

// 2(n.a)n - a.
TVec3 Reflect(const TVec3& N, const TVec3& A) {
  // The formula mirrors A about N only when N has unit length: N (0, 0, 1) and A (0.6, 0, 0.8)
  // give D = 1.6 and (-0.6, 0, 0.8).
  const double D = 2 * Dot(N, A);
  return {D * N.X - A.X, D * N.Y - A.Y, D * N.Z - A.Z};
}

}  // namespace

double Dot(const TVec3& A, const TVec3& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }

TVec3 Unit(const TVec3& A) {
  const double Length = std::sqrt(Dot(A, A));
  // The negated test also catches a NaN length. Squaring can overflow, so finite components near
  // 1e200 give the zero vector too.
  if (!(Length > 0) || !std::isfinite(Length)) return {};
  return {A.X / Length, A.Y / Length, A.Z / Length};
}

double Fraction(double Value) {
  if (!std::isfinite(Value)) return 0;
  const double F = Value - std::floor(Value);
  // For -1e-20 the floor is -1 and the difference rounds to exactly 1, which would break the
  // half-open range.
  return F < 1 ? F : 0;
}

double WavePosition(double Phase, double Frequency, double Time) { return Fraction(Phase + Frequency * Time); }

double WaveShape(TWaveFunc Func, double X) {
  switch (Func) {
    case TWaveFunc::Sin: return std::sin(TwoPi * X);
    // The pieces meet at 1 for X = 0.25 and at -1 for X = 0.75, so the wave has no jump, even
    // where X wraps.
    case TWaveFunc::Triangle: return X < 0.25 ? 4 * X : X < 0.75 ? 2 - 4 * X : 4 * X - 4;
    case TWaveFunc::Square: return X < 0.5 ? 1 : -1;
    case TWaveFunc::Sawtooth: return X;
    case TWaveFunc::InverseSawtooth: return 1 - X;
    case TWaveFunc::Noise: return 0;
  }
  return 0;
}

double WaveValue(const TWave& Wave, double Time) {
  return Wave.Base + Wave.Amplitude * WaveShape(Wave.Func, WavePosition(Wave.Phase, Wave.Frequency, Time));
}

std::array<double, 3> RGBGenColour(const TRGBGen& Gen, double Time, double Diffuse) {
  switch (Gen.Kind) {
    case TRGBGenKind::Const: return {Clamp01(Gen.Const[0]), Clamp01(Gen.Const[1]), Clamp01(Gen.Const[2])};
    case TRGBGenKind::Wave: {
      const double V = Clamp01(WaveValue(Gen.Wave, Time));
      return {V, V, V};
    }
    case TRGBGenKind::LightingDiffuse: {
      const double V = Clamp01(Diffuse);
      return {V, V, V};
    }
    case TRGBGenKind::OneMinusEntity:
    case TRGBGenKind::OneMinusVertex: return {0, 0, 0};
    case TRGBGenKind::None:
    case TRGBGenKind::Identity:
    case TRGBGenKind::IdentityLighting:
    case TRGBGenKind::Entity:
    case TRGBGenKind::Vertex:
    case TRGBGenKind::ExactVertex: break;
  }
  return {1, 1, 1};
}

double AlphaGenValue(const TAlphaGen& Gen, double Time, double Specular) {
  switch (Gen.Kind) {
    case TAlphaGenKind::Const: return Clamp01(Gen.Const);
    case TAlphaGenKind::Wave: return Clamp01(WaveValue(Gen.Wave, Time));
    case TAlphaGenKind::LightingSpecular: return Clamp01(Specular);
    case TAlphaGenKind::OneMinusEntity: return 0;
    case TAlphaGenKind::None:
    case TAlphaGenKind::Identity:
    case TAlphaGenKind::Entity:
    case TAlphaGenKind::Vertex:
    case TAlphaGenKind::Portal: break;
  }
  return 1;
}

TVec3 LightDirection(const TVec3& Eye, const TVec3& Centre) {
  const TVec3 U = Unit(Minus(Eye, Centre));
  // U has length 1 or 0, so the sum is never zero: an eye at the centre gives (0, 1, 0).
  return Unit({U.X, U.Y + 0.5, U.Z});
}

TVec3 ViewDirection(const TVec3& Vertex, const TVec3& Eye) { return Unit(Minus(Eye, Vertex)); }

double LightingDiffuse(const TVec3& Normal, const TVec3& Light) {
  const double D = Dot(Normal, Light);
  // A surface turned away keeps 0.4; the cap is reached at D of about 0.857.
  return std::min(1.0, 0.4 + 0.7 * (D > 0 ? D : 0));
}

double LightingSpecular(const TVec3& Normal, const TVec3& Light, const TVec3& View) {
  const double D = Dot(Reflect(Normal, Light), View);
  // This must come before the even power, which would turn D = -1 into a full highlight of 1.
  if (!(D > 0)) return 0;
  const double D2 = D * D, D4 = D2 * D2;
  return std::min(1.0, D4 * D4);
}

TTexCoord EnvironmentTexCoord(const TVec3& Normal, const TVec3& View) {
  const TVec3 R = Reflect(Normal, View);
  return {0.5 + 0.5 * R.Y, 0.5 - 0.5 * R.Z};
}

TTexCoord VectorTexCoord(const TTcGen& Gen, const TVec3& Position) {
  return {Position.X * Gen.S[0] + Position.Y * Gen.S[1] + Position.Z * Gen.S[2],
          Position.X * Gen.T[0] + Position.Y * Gen.T[1] + Position.Z * Gen.T[2]};
}

TTexCoord ApplyTcMod(const TTcMod& Mod, TTexCoord C, double Time, const TVec3& Position) {
  const auto& V = Mod.Values;
  // Results go to Out while C stays unchanged, because the T formulas of rotate and transform
  // still need the old S.
  TTexCoord Out = C;
  switch (Mod.Kind) {
    case TTcModKind::Scroll:
      // Only the offset is wrapped, not the sum: speed -0.25 at time 1 adds 0.75.
      Out.S = C.S + Fraction(V[0] * Time);
      Out.T = C.T + Fraction(V[1] * Time);
      break;
    case TTcModKind::Scale:
      Out.S = C.S * V[0];
      Out.T = C.T * V[1];
      break;
    case TTcModKind::Rotate: {
      // A product that overflows makes fmod return NaN, which becomes no rotation.
      const double Degrees = FiniteOr0(std::fmod(-V[0] * Time, 360.0));
      const double A = Degrees * std::numbers::pi / 180, Cos = std::cos(A), Sin = std::sin(A);
      Out.S = 0.5 + (C.S - 0.5) * Cos - (C.T - 0.5) * Sin;
      Out.T = 0.5 + (C.S - 0.5) * Sin + (C.T - 0.5) * Cos;
      break;
    }
    case TTcModKind::Stretch: {
      const double W = WaveValue(Mod.Wave, Time);
      // A wave of 2 halves distances from the centre, so 0..1 becomes 0.25..0.75.
      const double P = W == 0 ? 1 : 1 / W;
      Out.S = (C.S - 0.5) * P + 0.5;
      Out.T = (C.T - 0.5) * P + 0.5;
      break;
    }
    case TTcModKind::Turb: {
      const double Moving = Fraction(Mod.Wave.Phase + Mod.Wave.Frequency * Time);
      Out.S = C.S + Mod.Wave.Amplitude * std::sin(TwoPi * Fraction((Position.X + Position.Z) / 1024 + Moving));
      Out.T = C.T + Mod.Wave.Amplitude * std::sin(TwoPi * Fraction(Position.Y / 1024 + Moving));
      break;
    }
    case TTcModKind::Transform:
      Out.S = C.S * V[0] + C.T * V[2] + V[4];
      Out.T = C.S * V[1] + C.T * V[3] + V[5];
      break;
  }
  return {FiniteOr0(Out.S), FiniteOr0(Out.T)};
}

TTexCoord ApplyTcMods(const std::vector<TTcMod>& Mods, TTexCoord Coord, double Time, const TVec3& Position) {
  // Order matters: from 0.5, scale 2 then an offset of 0.25 gives 1.25, the reverse 1.5.
  for (const TTcMod& Mod : Mods) Coord = ApplyTcMod(Mod, Coord, Time, Position);
  return Coord;
}

std::size_t AnimMapImage(double Frequency, double Time, std::size_t Count) {
  const double Step = std::floor(Frequency * Time);
  // Both checks must precede the conversion to an integer, which is undefined for NaN.
  if (Count == 0 || !std::isfinite(Step)) return 0;
  double Index = std::fmod(Step, static_cast<double>(Count));
  // fmod keeps the sign of Step: -1 with 4 images becomes 3.
  if (Index < 0) Index += static_cast<double>(Count);
  const auto I = static_cast<std::size_t>(Index);
  return I < Count ? I : 0;
}
