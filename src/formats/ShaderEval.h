// The values of a shader's stages: waves, colours, lighting, generated and
// modified texture coordinates and the animMap image, as plain functions of
// numbers and vectors. Everything is computed in double precision.
//
// - time is the animation clock in seconds (the program's range is 0 to
//   1e6; any finite or non-finite value gives a defined result).
// - A wave is BASE + AMP * F(x), x = PHASE + FREQ * time taken modulo 1
//   into [0, 1): sin(2 pi x); triangle 4x below 0.25, 2 - 4x below 0.75,
//   else 4x - 4; square 1 below 0.5, else -1; sawtooth x; inverseSawtooth
//   1 - x; noise 0. A PHASE + FREQ * time that is not finite gives x = 0,
//   and so does a tiny negative one that would round up to 1.
// - rgbGen and alphaGen: identity, identityLighting, entity, vertex,
//   exactVertex, portal and "not given" give 1; oneMinusEntity and
//   oneMinusVertex 0; const its value and wave its value, both clamped to
//   0..1 (GL clamps the colour it is given in the same way).
// - Angles and the arguments of periodic functions are reduced by their
//   period before the sine or cosine is taken (the same value, exactly
//   where the product is huge).
// - A texture coordinate that a tcMod makes infinite or NaN (stretch by a
//   wave near 0, huge factors) becomes 0.
#pragma once

#include "Shader.h"

#include <array>
#include <cstddef>
#include <vector>

struct TVec3 {
  double X = 0, Y = 0, Z = 0;
};
struct TTexCoord {
  double S = 0, T = 0;  // t is 0 at the top of the image, as in the file
};

double Dot(const TVec3& A, const TVec3& B);
// A / |A|; (0, 0, 0) when the length is 0 or not finite.
TVec3 Unit(const TVec3& A);

// Value - floor(Value), in [0, 1); 0 for a value that is not finite.
double Fraction(double Value);
// x of a wave at Time.
double WavePosition(double Phase, double Frequency, double Time);
// F(x) of the wave's function.
double WaveShape(TWaveFunc Func, double X);
// BASE + AMP * F(x), not clamped.
double WaveValue(const TWave& Wave, double Time);

// rgbGen's colour at Time; Diffuse is the vertex's lightingDiffuse value
// (only lightingDiffuse uses it).
std::array<double, 3> RGBGenColour(const TRGBGen& Gen, double Time, double Diffuse);
// alphaGen's alpha at Time; Specular is the vertex's lightingSpecular value
// (only lightingSpecular uses it).
double AlphaGenValue(const TAlphaGen& Gen, double Time, double Specular);

// The viewer's light: l = unit(u + (0, 0.5, 0)), u = unit(Eye - Centre).
TVec3 LightDirection(const TVec3& Eye, const TVec3& Centre);
// unit(Eye - Vertex): v of lightingSpecular.
TVec3 ViewDirection(const TVec3& Vertex, const TVec3& Eye);
// min(1, 0.4 + 0.7 max(0, n.l)); n and l unit length.
double LightingDiffuse(const TVec3& Normal, const TVec3& Light);
// min(1, max(0, r.v)^8), r = 2(n.l)n - l.
double LightingSpecular(const TVec3& Normal, const TVec3& Light, const TVec3& View);

// tcGen environment, n and v in the part's own coordinates: r = 2(n.v)n - v,
// s = 0.5 + 0.5 r_y, t = 0.5 - 0.5 r_z.
TTexCoord EnvironmentTexCoord(const TVec3& Normal, const TVec3& View);
// tcGen vector: s = p.S, t = p.T, p the vertex in MD3 units (the file's
// value / 64).
TTexCoord VectorTexCoord(const TTcGen& Gen, const TVec3& Position);

// One tcMod on (s, t) at Time; Position is the vertex in MD3 units (turb).
//   scroll S T:  s += frac(S time), t += frac(T time)
//   scale S T:   s *= S, t *= T
//   rotate DEG:  about (0.5, 0.5) by a = -DEG time degrees
//   stretch:     p = 1 / wave (1 when the wave is 0), s' = (s - 0.5)p + 0.5, t alike
//   turb:        s += AMP sin(2 pi ((x + z)/1024 + PHASE + FREQ time)),
//                t += AMP sin(2 pi (y/1024 + PHASE + FREQ time))
//   transform:   s' = s M00 + t M10 + T0, t' = s M01 + t M11 + T1
TTexCoord ApplyTcMod(const TTcMod& Mod, TTexCoord Coord, double Time, const TVec3& Position);
// Every tcMod in order.
TTexCoord ApplyTcMods(const std::vector<TTcMod>& Mods, TTexCoord Coord, double Time, const TVec3& Position);

// The animMap image: floor(Frequency Time) modulo Count, in 0..Count-1
// (a negative product counts back from the last image); 0 when Count is 0
// or the product is not finite.
std::size_t AnimMapImage(double Frequency, double Time, std::size_t Count);
