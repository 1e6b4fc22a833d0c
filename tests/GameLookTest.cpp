// The game look of the player. A fixture pack of the test's own (models,
// skins, pictures and shader scripts made here with the tools' writers) is
// drawn by the program in the game look at two --time values, and by a
// reference rendering written here from the look's rules: it computes the
// per-vertex colours and texture coordinates, the order of the meshes and
// which triangles are culled itself, and sends its own GL calls into the
// same frame composition. The two framebuffers are compared pixel for
// pixel. Then the options and the key, the load report, the bounds, the
// GL state left behind, and a player as users have them.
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

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_ACTIVE_TEXTURE_ARB
#define GL_ACTIVE_TEXTURE_ARB 0x84E0
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace {

namespace fs = std::filesystem;
constexpr double Pi = std::numbers::pi;

using namespace lookref;

// ---------------------------------------------------------------- the fixture player

// Boxes stand in eight columns across each part, in the part's y (the
// room's x), at the part's height 12; the parts hang on tags 26 units up,
// the torso turned 20 degrees and the head -25 degrees about the vertical.
constexpr double ColumnY[8] = {-70, -50, -30, -10, 10, 30, 50, 70};
constexpr double BoxZ = 12;
constexpr double TagTurn[2] = {20, -25};

// A box wound as the games wind their players: clockwise seen from outside.
sample::TMD3MeshLayout Box(const std::string& Name, double Y, double Half) {
  sample::TMD3MeshLayout M;
  M.Name = Name;
  M.NumFrames = 1;
  const TV L{-Half, Y - Half, BoxZ - Half}, H{Half, Y + Half, BoxZ + Half};
  // Each face's corners counter-clockwise seen from outside; the triangles
  // take them the other way round.
  const TV Faces[6][4] = {
      {{H.X, L.Y, L.Z}, {H.X, H.Y, L.Z}, {H.X, H.Y, H.Z}, {H.X, L.Y, H.Z}},
      {{L.X, H.Y, L.Z}, {L.X, L.Y, L.Z}, {L.X, L.Y, H.Z}, {L.X, H.Y, H.Z}},
      {{H.X, H.Y, L.Z}, {L.X, H.Y, L.Z}, {L.X, H.Y, H.Z}, {H.X, H.Y, H.Z}},
      {{L.X, L.Y, L.Z}, {H.X, L.Y, L.Z}, {H.X, L.Y, H.Z}, {L.X, L.Y, H.Z}},
      {{L.X, L.Y, H.Z}, {H.X, L.Y, H.Z}, {H.X, H.Y, H.Z}, {L.X, H.Y, H.Z}},
      {{L.X, H.Y, L.Z}, {H.X, H.Y, L.Z}, {H.X, L.Y, L.Z}, {L.X, L.Y, L.Z}},
  };
  const TV Normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int F = 0; F < 6; ++F) {
    const auto Base = static_cast<std::int32_t>(4 * F);
    const auto Packed = sample::PackNormal(Normals[F].X, Normals[F].Y, Normals[F].Z);
    for (int C = 0; C < 4; ++C) {
      const TV& P = Faces[F][C];
      M.Vertices.push_back({static_cast<std::int16_t>(std::lround(P.X * 64)),
                            static_cast<std::int16_t>(std::lround(P.Y * 64)),
                            static_cast<std::int16_t>(std::lround(P.Z * 64)), {Packed[0], Packed[1]}});
    }
    M.TexCoords.insert(M.TexCoords.end(), {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}});
    M.Triangles.push_back({Base, Base + 2, Base + 1});
    M.Triangles.push_back({Base, Base + 3, Base + 2});
  }
  M.NumVerts = 24;
  return M;
}

sample::TMD3TagPose TurnedTag(const std::string& Name, double Degrees) {
  sample::TMD3TagPose T;
  T.Name = Name;
  T.Origin[2] = 26;
  const float C = static_cast<float>(std::cos(Degrees * Pi / 180)), S = static_cast<float>(std::sin(Degrees * Pi / 180));
  T.Axis[0][0] = C, T.Axis[0][1] = S, T.Axis[0][2] = 0;
  T.Axis[1][0] = -S, T.Axis[1][1] = C, T.Axis[1][2] = 0;
  return T;
}

// One mesh of the table: the part and column it stands in, the half size of
// its box, its skin line's path (empty: none), the shader it names (for the
// scripts) and what the rules draw: its sort, culling and stages (none:
// hidden).
struct TCase {
  int Part, Column;
  double Half;
  std::string Mesh, SkinPath, Script;
  double Sort = 3;
  TRefCull Cull = TRefCull::Front;
  std::vector<TRefStage> Stages;
};

std::vector<TCase> Cases() {
  const std::string Dir = "models/players/fix/";
  std::vector<TCase> C;
  // ---- the legs: what a mesh wears
  C.push_back({0, 0, 8, "l_paint", Dir + "paint.tga", "", 3, TRefCull::Front,
               {{.Images = {"paint.tga"}, .Colour = Lit}}});  // the paint mask in its alpha shows nothing
  C.push_back({0, 1, 8, "l_null", "NULL", "", 3, TRefCull::Front, {}});
  C.push_back({0, 2, 8, "l_none", "", "", 3, TRefCull::Front, {{.Images = {}, .Colour = Lit}}});  // no skin line: white, lit
  // Neither a shader (its definition is never closed) nor an image.
  C.push_back({0, 3, 8, "l_nothing", Dir + "unclosed.tga", "", 3, TRefCull::Front, {{.Images = {}, .Colour = Lit}}});
  C.push_back({0, 4, 8, "l_plain", "/" + Dir + "Plain",
               R"(models/players/fix/plain
{
	cull disable	// both sides
	sort opaque
	{
		map /models/players/fix/checker.tga
		rgbGen identity
	}
})",
               3, TRefCull::None, {{.Images = {"checker.tga"}}}});
  C.push_back({0, 5, 8, "l_hidden", Dir + "hidden.tga",
               "models/players/fix/hidden { surfaceparm nodraw { map models/players/fix/checker.tga } }", 3,
               TRefCull::Front, {}});
  // Defined in a script that ends in a shader never closed: the shaders
  // before it stay.
  C.push_back({0, 6, 8, "l_late", Dir + "late.tga", "", 3, TRefCull::Front, {{.Images = {"anim3.bmp"}, .Colour = Lit}}});
  C.push_back({0, 7, 8, "l_twosided", Dir + "twosided",
               R"(models/players/fix/twosided
{
	cull twosided
	{
		map models/players/fix/glow.tga
		rgbGen wave noise 0.4 1 0 1
	}
})",
               3, TRefCull::None, {{.Images = {"glow.tga"}, .Colour = Grey([](const TRefVertex&) { return 0.4; })}}});

  // ---- the torso: blends, alpha tests, generated colours and coordinates
  // Also defined in an earlier script, with another look: the later wins.
  C.push_back({1, 0, 8, "u_glow", Dir + "GLOW.tga",
               R"(models/players/fix/glow
{
	cull back
	{
		map models/players/fix/checker.tga
		rgbGen lightingDiffuse
	}
	{
		map models/players/fix/glow
		blendFunc add
		rgbGen wave sin 0.5 0.5 0 0.5
	}
})",
               3, TRefCull::Back,
               {{.Images = {"checker.tga"}, .Colour = Lit},
                {.Images = {"glow.tga"}, .Source = GL_ONE, .Dest = GL_ONE, .DepthMask = false,
                 .Colour = Grey([](const TRefVertex& V) { return Wave("sin", 0.5, 0.5, 0, 0.5, V.Time); })}}});
  C.push_back({1, 1, 8, "u_env", Dir + "env.tga",
               R"(models/players/fix/env
{
	{
		map models/players/fix/env.bmp
		tcGen environment
		rgbGen identityLighting
	}
	{
		map models/players/fix/checker.jpg
		blendFunc filter
		tcMod scale 2 0.5
		tcMod scroll 0.5 0.25
	}
})",
               3, TRefCull::Front,
               {{.Images = {"env.bmp"},
                 .Coord =
                     [](const TRefVertex& V) {
                       const TV R = 2 * Dot(V.PartN, V.PartView) * V.PartN - V.PartView;
                       return std::array<double, 2>{0.5 + 0.5 * R.Y, 0.5 - 0.5 * R.Z};
                     }},
                {.Images = {"checker.tga"}, .Source = GL_DST_COLOR, .Dest = GL_ZERO, .DepthMask = false,
                 .Coord = [](const TRefVertex& V) {
                   return std::array<double, 2>{V.S * 2 + Frac(0.5 * V.Time), V.T * 0.5 + Frac(0.25 * V.Time)};
                 }}}});
  C.push_back({1, 2, 8, "u_alpha", Dir + "alpha.tga",
               R"(models/players/fix/alpha
{
	cull none
	{
		map models/players/fix/checker.tga
		alphaFunc GE128
		rgbGen lightingDiffuse
	}
	{
		map models/players/fix/checker.tga
		alphaFunc LT128
		blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA
		depthWrite
		rgbGen const ( 0.2 0.8 0.4 )
		alphaGen const 0.7
		tcMod rotate 45
	}
	{
		clampMap models/players/fix/clamp.tga
		alphaFunc GT0
		blendFunc GL_ONE_MINUS_DST_COLOR GL_ONE_MINUS_SRC_ALPHA
		tcMod scale 3 3
		tcMod transform 1 0 0 1 -1 -1
	}
})",
               3, TRefCull::None,
               {{.Images = {"checker.tga"}, .AlphaFunc = GL_GEQUAL, .AlphaRef = 0.5f, .Colour = Lit},
                {.Images = {"checker.tga"}, .Source = GL_SRC_ALPHA, .Dest = GL_ONE_MINUS_SRC_ALPHA,
                 .AlphaFunc = GL_LESS, .AlphaRef = 0.5f,
                 .Colour = [](const TRefVertex&) { return std::array<double, 4>{0.2, 0.8, 0.4, 0.7}; },
                 .Coord =
                     [](const TRefVertex& V) {
                       const double A = -45 * V.Time * Pi / 180;
                       return std::array<double, 2>{0.5 + (V.S - 0.5) * std::cos(A) - (V.T - 0.5) * std::sin(A),
                                                    0.5 + (V.S - 0.5) * std::sin(A) + (V.T - 0.5) * std::cos(A)};
                     }},
                {.Images = {"clamp.tga"}, .Clamp = true, .Source = GL_ONE_MINUS_DST_COLOR,
                 .Dest = GL_ONE_MINUS_SRC_ALPHA, .AlphaFunc = GL_GREATER, .AlphaRef = 0, .DepthMask = false,
                 .Coord = [](const TRefVertex& V) { return std::array<double, 2>{V.S * 3 - 1, V.T * 3 - 1}; }}}});
  // The first image missing: white in its place; a later one: left out.
  C.push_back({1, 3, 8, "u_missing", Dir + "missing.tga",
               R"(models/players/fix/missing
{
	{
		map models/players/fix/missing.tga
		rgbGen lightingDiffuse
	}
	{
		map models/players/fix/missing2.tga
		blendFunc add
	}
	{
		map models/players/fix/glow.tga
		blendFunc GL_ONE GL_ONE
		rgbGen wave triangle 0 1 0.1 0.5
		alphaGen wave square 0.5 0.5 0 1
	}
})",
               3, TRefCull::Front,
               {{.Images = {}, .Colour = Lit},
                {.Images = {"glow.tga"}, .Source = GL_ONE, .Dest = GL_ONE, .DepthMask = false,
                 .Colour = [](const TRefVertex& V) {
                   const double X = Clamp01(Wave("triangle", 0, 1, 0.1, 0.5, V.Time));
                   return std::array<double, 4>{X, X, X, Clamp01(Wave("square", 0.5, 0.5, 0, 1, V.Time))};
                 }}}});
  C.push_back({1, 4, 8, "u_anim", Dir + "anim.tga",
               R"(models/players/fix/anim
{
	{
		animMap 1.5 models/players/fix/anim1.tga models/players/fix/anim2.tga models/players/fix/anim3.bmp
		rgbGen wave sawtooth 0.2 0.8 0 0.3
	}
	{
		map $lightmap
		blendFunc filter
	}
	{
		map $whiteimage
		blendFunc filter
		rgbGen const ( 0.5 0.75 1 )
	}
})",
               3, TRefCull::Front,
               {{.Images = {"anim1.tga", "anim2.tga", "anim3.bmp"}, .AnimFrequency = 1.5,
                 .Colour = Grey([](const TRefVertex& V) { return Wave("sawtooth", 0.2, 0.8, 0, 0.3, V.Time); })},
                {.Images = {}, .Source = GL_DST_COLOR, .Dest = GL_ZERO, .DepthMask = false,
                 .Colour = [](const TRefVertex&) { return std::array<double, 4>{0.5, 0.75, 1, 1}; }}}});
  // Blending without depthWrite in its first stage: sort 9.
  C.push_back({1, 5, 8, "u_blend", Dir + "blend.tga",
               R"(models/players/fix/blend
{
	nomipmaps
	{
		map models/players/fix/fine.tga
		blendFunc blend
		rgbGen wave inverseSawtooth 0.3 0.7 0.25 0.2
		alphaGen wave sin 0.6 0.3 0 0.4
	}
})",
               9, TRefCull::Front,
               {{.Images = {"fine.tga"}, .Mipmaps = false, .Source = GL_SRC_ALPHA, .Dest = GL_ONE_MINUS_SRC_ALPHA,
                 .DepthMask = false, .Colour = [](const TRefVertex& V) {
                   const double X = Clamp01(Wave("inverseSawtooth", 0.3, 0.7, 0.25, 0.2, V.Time));
                   return std::array<double, 4>{X, X, X, Clamp01(Wave("sin", 0.6, 0.3, 0, 0.4, V.Time))};
                 }}}});

  // Keywords and a stage image in other case; no mipmaps for every stage;
  // the coordinates' other names; the blend factors of the source's colour.
  C.push_back({1, 6, 8, "u_factors", Dir + "factors.tga",
               R"(models/players/fix/factors
{
	NOPICMIP
	sort additive
	{
		MAP models/players/fix/CHECKER.TGA
		tcGen texture
		tcMod entityTranslate
		RGBGEN Identity
		alphaGen identity
		depthFunc lequal
	}
	{
		map models/players/fix/glow.tga
		blendFunc GL_SRC_COLOR GL_ONE_MINUS_SRC_COLOR
		tcGen lightmap
		tcMod turb sin 0 0.1 0.25 0.5
	}
	{
		map models/players/fix/anim2.tga
		blendFunc GL_SRC_ALPHA_SATURATE GL_ONE
		tcGen base
		alphaGen const 0.3
	}
})",
               9, TRefCull::Front,
               {{.Images = {"checker.tga"}, .Mipmaps = false},
                {.Images = {"glow.tga"}, .Mipmaps = false, .Source = GL_SRC_COLOR, .Dest = GL_ONE_MINUS_SRC_COLOR,
                 .DepthMask = false,
                 .Coord =
                     [](const TRefVertex& V) {
                       const double Moving = 0.25 + 0.5 * V.Time;
                       return std::array<double, 2>{
                           V.S + 0.1 * std::sin(2 * Pi * ((V.Md3.X + V.Md3.Z) / 1024 + Moving)),
                           V.T + 0.1 * std::sin(2 * Pi * (V.Md3.Y / 1024 + Moving))};
                     }},
                {.Images = {"anim2.tga"}, .Mipmaps = false, .Source = GL_SRC_ALPHA_SATURATE, .Dest = GL_ONE,
                 .DepthMask = false,
                 .Colour = [](const TRefVertex&) { return std::array<double, 4>{1, 1, 1, 0.3}; }}}});
  // A first stage that blends and says depthWrite: it writes depth; sorted
  // as it says.
  C.push_back({1, 7, 8, "u_decal", Dir + "decal.tga",
               R"(models/players/fix/decal
{
	sort decal
	cull back
	{
		map models/players/fix/anim1.tga
		blendFunc GL_ZERO GL_SRC_COLOR
		depthWrite
		rgbGen wave square 0.2 0.6 0.5 0.7
	}
})",
               4, TRefCull::Back,
               {{.Images = {"anim1.tga"}, .Source = GL_ZERO, .Dest = GL_SRC_COLOR,
                 .Colour = Grey([](const TRefVertex& V) { return Wave("square", 0.2, 0.6, 0.5, 0.7, V.Time); })}}});

  // ---- the head: generated coordinates, lighting, bounds and the order
  C.push_back({2, 0, 8, "h_vector", Dir + "vector.tga",
               R"(models/players/fix/vector
{
	sort sky
	{
		map models/players/fix/env.bmp
		tcGen vector ( 0.05 0.02 0 ) ( 0 0.03 0.05 )
		tcMod rotate 30
		tcMod stretch sin 1 0.2 0 0.5
		tcMod turb 0 0.05 0 0.3
		tcMod transform 1 0.2 0.1 1 0.05 0
		tcMod scale 9 9
		rgbGen vertex
	}
})",
               2, TRefCull::Front,
               {{.Images = {"env.bmp"}, .Coord = [](const TRefVertex& V) {
                   double S = Dot(V.Md3, {0.05, 0.02, 0}), T = Dot(V.Md3, {0, 0.03, 0.05});
                   const double A = -30 * V.Time * Pi / 180;
                   const double S1 = 0.5 + (S - 0.5) * std::cos(A) - (T - 0.5) * std::sin(A);
                   const double T1 = 0.5 + (S - 0.5) * std::sin(A) + (T - 0.5) * std::cos(A);
                   const double W = Wave("sin", 1, 0.2, 0, 0.5, V.Time);
                   S = (S1 - 0.5) / W + 0.5, T = (T1 - 0.5) / W + 0.5;
                   S += 0.05 * std::sin(2 * Pi * ((V.Md3.X + V.Md3.Z) / 1024 + 0.3 * V.Time));
                   T += 0.05 * std::sin(2 * Pi * (V.Md3.Y / 1024 + 0.3 * V.Time));
                   return std::array<double, 2>{S * 1 + T * 0.1 + 0.05, S * 0.2 + T * 1 + 0};
                 }}}});
  C.push_back({2, 1, 8, "h_shine", Dir + "shine.tga",
               R"(models/players/fix/shine
{
	deformVertexes wave 100 sin 0 1 0 1
	polygonOffset
	q3map_surfacelight 100
	qer_editorimage models/players/fix/shine.tga
	{
		map models/players/fix/checker.tga
		rgbGen lightingDiffuse
		detail
	}
	{
		map $whiteimage
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen exactVertex
		alphaGen lightingSpecular
	}
})",
               3, TRefCull::Front,
               {{.Images = {"checker.tga"}, .Colour = Lit},
                {.Images = {}, .Source = GL_SRC_ALPHA, .Dest = GL_ONE, .DepthMask = false, .Colour = [](const TRefVertex& V) {
                   return std::array<double, 4>{1, 1, 1, Specular(V)};
                 }}}});
  {
    // Nine stages: the ninth is not drawn.
    std::string Script = "models/players/fix/nine\n{\n\tsort nearest\n\t{ map models/players/fix/glow.tga }\n";
    TCase Nine{2, 2, 8, "h_nine", Dir + "nine.tga", "", 16, TRefCull::Front, {{.Images = {"glow.tga"}}}};
    for (int I = 1; I < 9; ++I) {
      Script += "\t{\n\t\tmap $whiteimage\n\t\tblendFunc filter\n\t\trgbGen const ( 0.9 0.8 0.95 )\n\t}\n";
      if (I < 8)
        Nine.Stages.push_back({.Images = {}, .Source = GL_DST_COLOR, .Dest = GL_ZERO, .DepthMask = false,
                               .Colour = [](const TRefVertex&) { return std::array<double, 4>{0.9, 0.8, 0.95, 1}; }});
    }
    Nine.Script = Script + "}";
    C.push_back(Nine);
  }
  C.push_back({2, 3, 8, "h_entity", Dir + "entity.tga",
               R"(models/players/fix/entity
{
	cull front
	{
		map models/players/fix/glow.tga
		blendFunc GL_ONE GL_ZERO
		rgbGen entity
		alphaGen oneMinusEntity
	}
	{
		map models/players/fix/anim2.tga
		blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA
		rgbGen oneMinusEntity
		alphaGen portal
	}
	{
		map models/players/fix/anim3.bmp
		blendFunc GL_ONE GL_ONE
		rgbGen oneMinusVertex
		alphaGen vertex
	}
	{
		map models/players/fix/env.bmp
		blendFunc GL_DST_ALPHA GL_ONE_MINUS_DST_ALPHA
		rgbGen identity
		alphaGen entity
	}
})",
               3, TRefCull::Front,
               {{.Images = {"glow.tga"}, .Colour = [](const TRefVertex&) { return std::array<double, 4>{1, 1, 1, 0}; }},
                {.Images = {"anim2.tga"}, .Source = GL_SRC_ALPHA, .Dest = GL_ONE_MINUS_SRC_ALPHA, .DepthMask = false,
                 .Colour = [](const TRefVertex&) { return std::array<double, 4>{0, 0, 0, 1}; }},
                {.Images = {"anim3.bmp"}, .Source = GL_ONE, .Dest = GL_ONE, .DepthMask = false,
                 .Colour = [](const TRefVertex&) { return std::array<double, 4>{0, 0, 0, 1}; }},
                {.Images = {"env.bmp"}, .Source = GL_DST_ALPHA, .Dest = GL_ONE_MINUS_DST_ALPHA, .DepthMask = false}}});
  // The shell comes first in the file and encloses the core, but sorts
  // after it: the core shows through the shell's blend.
  C.push_back({2, 4, 9.5, "h_shell", Dir + "shell.tga",
               R"(models/players/fix/shell
{
	sort banner
	{
		map models/players/fix/glow.tga
		blendFunc blend
		alphaGen const 0.5
		rgbGen identity
	}
})",
               6, TRefCull::Front,
               {{.Images = {"glow.tga"}, .Source = GL_SRC_ALPHA, .Dest = GL_ONE_MINUS_SRC_ALPHA, .DepthMask = false,
                 .Colour = [](const TRefVertex&) { return std::array<double, 4>{1, 1, 1, 0.5}; }}}});
  C.push_back({2, 4, 7, "h_core", Dir + "core.tga",
               R"(models/players/fix/core
{
	{
		map models/players/fix/checker.tga
		rgbGen lightingDiffuse
	}
	{
		map models/players/fix/glow.tga
		depthFunc equal
		blendFunc add
		rgbGen const ( 0.3 0.3 0.3 )
	}
})",
               3, TRefCull::Front,
               {{.Images = {"checker.tga"}, .Colour = Lit},
                {.Images = {"glow.tga"}, .Source = GL_ONE, .Dest = GL_ONE, .DepthFunc = GL_EQUAL, .DepthMask = false,
                 .Colour = [](const TRefVertex&) { return std::array<double, 4>{0.3, 0.3, 0.3, 1}; }}}});
  // Equal sorts keep the file's order: the inner box first, the outer over it.
  C.push_back({2, 5, 8, "h_first", Dir + "first.tga",
               "models/players/fix/first { sort seeThrough { map models/players/fix/anim1.tga\nblendFunc blend\n"
               "alphaGen const 0.6 } }",
               5, TRefCull::Front,
               {{.Images = {"anim1.tga"}, .Source = GL_SRC_ALPHA, .Dest = GL_ONE_MINUS_SRC_ALPHA, .DepthMask = false,
                 .Colour = [](const TRefVertex&) { return std::array<double, 4>{1, 1, 1, 0.6}; }}}});
  C.push_back({2, 5, 9, "h_second", Dir + "second.tga",
               "models/players/fix/second{sort 5{map models/players/fix/anim2.tga\nblendFunc blend\nalphaGen const "
               "0.6}}",
               5, TRefCull::Front,
               {{.Images = {"anim2.tga"}, .Source = GL_SRC_ALPHA, .Dest = GL_ONE_MINUS_SRC_ALPHA, .DepthMask = false,
                 .Colour = [](const TRefVertex&) { return std::array<double, 4>{1, 1, 1, 0.6}; }}}});
  // Sorted first of all: drawn before the opaque meshes, over the room.
  C.push_back({2, 6, 8, "h_portal", Dir + "portal.tga",
               R"(models/players/fix/portal
{
	sort portal
	{
		map $whiteimage
		blendFunc GL_ONE_MINUS_SRC_ALPHA GL_SRC_ALPHA
		rgbGen const ( 0.9 0.3 0.6 )
		alphaGen wave triangle 0.5 0.5 0.3 0.8
	}
})",
               1, TRefCull::Front,
               {{.Images = {}, .Source = GL_ONE_MINUS_SRC_ALPHA, .Dest = GL_SRC_ALPHA, .DepthMask = false,
                 .Colour = [](const TRefVertex& V) {
                   return std::array<double, 4>{0.9, 0.3, 0.6, Clamp01(Wave("triangle", 0.5, 0.5, 0.3, 0.8, V.Time))};
                 }}}});
  C.push_back({2, 7, 8, "h_under", Dir + "under.tga",
               R"(models/players/fix/under
{
	sort underwater
	cull none
	{
		map models/players/fix/env.bmp
		tcGen vector ( 0.1 0 0.02 ) ( 0 0.1 0 )
		tcMod scroll -0.2 0.4
		tcMod rotate -20
	}
	{
		map models/players/fix/glow.tga
		blendFunc GL_DST_COLOR GL_SRC_COLOR
		rgbGen identityLighting
	}
})",
               8, TRefCull::None,
               {{.Images = {"env.bmp"},
                 .Coord =
                     [](const TRefVertex& V) {
                       const double S = Dot(V.Md3, {0.1, 0, 0.02}) + Frac(-0.2 * V.Time);
                       const double T = Dot(V.Md3, {0, 0.1, 0}) + Frac(0.4 * V.Time);
                       const double A = 20 * V.Time * Pi / 180;
                       return std::array<double, 2>{0.5 + (S - 0.5) * std::cos(A) - (T - 0.5) * std::sin(A),
                                                    0.5 + (S - 0.5) * std::sin(A) + (T - 0.5) * std::cos(A)};
                     }},
                {.Images = {"glow.tga"}, .Source = GL_DST_COLOR, .Dest = GL_SRC_COLOR, .DepthMask = false}}});
  return C;
}

// The scripts beside the cases': an earlier definition of the glow (read
// first: "early" before "fix" in lower case, though "Fix" sorts before
// "early" in byte order), and a script that ends in a shader never closed.
const char* EarlyScript = "models/players/fix/GLOW { { map models/players/fix/anim1.tga } }\n";
const char* BrokenScript = R"(/* the shader before the broken one stays */
models/players/fix/late
{
	{
		map "models/players/fix/anim3.bmp"
		rgbGen lightingDiffuse
	}
}
models/players/fix/unclosed
{
	{
		map models/players/fix/glow.tga
	}
)";

// ---------------------------------------------------------------- the fixture's pictures

sample::TPicture Pattern(int W, int H, const std::function<std::array<int, 3>(int, int)>& Colour) {
  sample::TPicture P{W, H, TBytes(std::size_t(W) * H * 3)};
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const auto C = Colour(X, Y);
      std::uint8_t* Px = P.At(X, Y);
      Px[0] = std::uint8_t(C[0]), Px[1] = std::uint8_t(C[1]), Px[2] = std::uint8_t(C[2]);
    }
  return P;
}

TBytes Alpha(int W, int H, const std::function<int(int, int)>& Of) {
  TBytes A(std::size_t(W) * H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) A[std::size_t(Y) * W + X] = std::uint8_t(Of(X, Y));
  return A;
}

// The fixture's images by file name.
std::map<std::string, TBytes> Pictures() {
  std::map<std::string, TBytes> P;
  // Stripes, with a paint mask in the alpha: its left half 0.
  const TBytes PaintMask = Alpha(16, 16, [](int X, int) { return X < 8 ? 0 : 255; });
  P["paint.tga"] = sample::EncodeTGA(Pattern(16, 16, [](int X, int) {
                                       return X % 4 < 2 ? std::array{230, 60, 40} : std::array{240, 210, 60};
                                     }),
                                     &PaintMask);
  // Cells of two colours, the four quarters of alpha 0, 90, 170 and 255.
  const TBytes CheckerAlpha = Alpha(16, 16, [](int X, int Y) { return (X < 8 ? 0 : 1) + (Y < 8 ? 0 : 2); });
  TBytes QuarterAlpha(CheckerAlpha.size());
  for (std::size_t I = 0; I < QuarterAlpha.size(); ++I) QuarterAlpha[I] = std::array{0, 90, 170, 255}[CheckerAlpha[I]];
  P["checker.tga"] = sample::EncodeTGA(
      Pattern(16, 16, [](int X, int Y) { return (X / 4 + Y / 4) % 2 ? std::array{220, 60, 60} : std::array{60, 70, 220}; }),
      &QuarterAlpha);
  P["glow.tga"] = sample::EncodeTGA(Pattern(8, 8, [](int X, int Y) {
    const int D = std::abs(2 * X - 7) + std::abs(2 * Y - 7);
    return std::array{255 - 12 * D, 200 - 10 * D, 40 + 5 * D};
  }));
  // Texels of two colours by turns, far finer than the box shows them:
  // without mipmaps they alias.
  P["fine.tga"] = sample::EncodeTGA(
      Pattern(64, 64, [](int X, int Y) { return (X + Y) % 2 ? std::array{250, 250, 250} : std::array{10, 10, 10}; }));
  P["env.bmp"] = sample::EncodeBMP(Pattern(16, 16, [](int X, int Y) { return std::array{X * 16, Y * 16, 128}; }));
  P["anim1.tga"] = sample::EncodeTGA(Pattern(8, 8, [](int X, int) { return std::array{200, 40 + 20 * X, 40}; }));
  P["anim2.tga"] = sample::EncodeTGA(Pattern(8, 8, [](int, int Y) { return std::array{40, 200, 40 + 20 * Y}; }));
  P["anim3.bmp"] = sample::EncodeBMP(Pattern(8, 8, [](int X, int Y) { return std::array{40, 40 + 10 * X, 200 - 10 * Y}; }));
  // A frame of another colour and some clear texels: shows the clamping.
  const TBytes ClampAlpha = Alpha(8, 8, [](int X, int Y) { return (X + Y) % 5 == 0 ? 0 : 255; });
  P["clamp.tga"] = sample::EncodeTGA(Pattern(8, 8, [](int X, int Y) {
                                       const bool Edge = X == 0 || Y == 0 || X == 7 || Y == 7;
                                       return Edge ? std::array{250, 250, 250} : std::array{30, 160, 90};
                                     }),
                                     &ClampAlpha);
  return P;
}

// ---------------------------------------------------------------- the fixture pack

struct TFixture {
  std::vector<TCase> Cases = ::Cases();
  sample::TMD3Layout Parts[3];
  std::map<std::string, TBytes> Images = Pictures();
};

TFixture MakeFixture() {
  TFixture F;
  for (int P = 0; P < 3; ++P) F.Parts[P].NumFrames = 1;
  for (const TCase& Case : F.Cases) F.Parts[Case.Part].Meshes.push_back(Box(Case.Mesh, ColumnY[Case.Column], Case.Half));
  F.Parts[0].Tags = {{TurnedTag("tag_torso", TagTurn[0])}};
  F.Parts[1].Tags = {{TurnedTag("tag_head", TagTurn[1])}};
  return F;
}

TBytes Text(const std::string& S) { return TBytes(S.begin(), S.end()); }

// pak0.pk3: the player models/players/fix/ and scripts/.
TBytes FixturePack(const TFixture& F) {
  const std::string Dir = "models/players/fix/";
  std::vector<sample::TZipEntry> Entries;
  const char* Names[3] = {"lower", "upper", "head"};
  std::string Skins[3], Script;
  for (const TCase& Case : F.Cases) {
    if (!Case.SkinPath.empty()) Skins[Case.Part] += Case.Mesh + "," + Case.SkinPath + "\r\n";
    if (!Case.Script.empty()) Script += Case.Script + "\n\n";
  }
  for (int P = 0; P < 3; ++P) {
    Entries.push_back({Dir + Names[P] + ".md3", sample::EncodeMD3(F.Parts[P])});
    Entries.push_back({Dir + Names[P] + "_default.skin", Text("tag_x,\r\n" + Skins[P])});
  }
  for (const auto& [Name, Bytes] : F.Images) Entries.push_back({Dir + Name, Bytes});
  Entries.push_back({"scripts/Fix.shader", Text(Script)});
  Entries.push_back({"scripts/early.shader", Text(EarlyScript)});
  Entries.push_back({"scripts/zz_broken.shader", Text(BrokenScript)});
  return sample::EncodeZip(Entries);
}

// ---------------------------------------------------------------- the reference rendering

// The fixture's meshes as the reference draws them: each part below the
// legs hangs on the tags of the parts above it, as the file holds them.
std::vector<TRefMesh> ReferenceMeshes(const TFixture& F) {
  std::vector<std::array<GLfloat, 16>> Tags[3];
  for (int P = 1; P < 3; ++P) {
    const sample::TMD3TagPose& T = F.Parts[P - 1].Tags[0][0];
    Tags[P] = Tags[P - 1];
    Tags[P].push_back({T.Axis[0][0], T.Axis[0][1], T.Axis[0][2], 0, T.Axis[1][0], T.Axis[1][1], T.Axis[1][2], 0,
                       T.Axis[2][0], T.Axis[2][1], T.Axis[2][2], 0, T.Origin[0], T.Origin[1], T.Origin[2], 1});
  }
  std::vector<TRefMesh> Meshes;
  for (const TCase& Case : F.Cases)
    Meshes.push_back({Box(Case.Mesh, ColumnY[Case.Column], Case.Half), Tags[Case.Part], Case.Sort, Case.Cull,
                      Case.Stages});
  return Meshes;
}

// The frame as RenderScene composes it (the stencil mask, the reflected
// player and room inside it, the mirror surface, the room and the player),
// with the reference's player in place of the program's.
TFrame ReferenceFrame(const TFixture& F, TRefTextures& Textures, double Time) {
  TScene& S = Scene();
  const std::vector<TRefMesh> Meshes = ReferenceMeshes(F);
  TFrame Out;
  Out.Width = Form1->ClientWidth();
  Out.Height = Form1->ClientHeight();
  BeginMirrorFrame(S.SceneRotation.y, S.Wireframe);
  const TV Eye = EyeOfCamera(S.SceneRotation.y);
  const TRot Turn = PlayerTurn(S.ModelYaw);
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  PlacePlayer(S.ModelPos.x, 2.25f, -S.ModelPos.z, -0.1f, S.ModelYaw);
  ReferencePlayer(Meshes, Textures, Time, true, {S.ModelPos.x, 2.25f, S.ModelPos.z}, Turn, {Eye.X, Eye.Y, -Eye.Z});
  glPopMatrix();
  glPushMatrix();
  glScalef(1, 1, -1);
  if (S.ShowRoom) DrawRoom(S);
  glPopMatrix();
  glDisable(GL_CLIP_PLANE0);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 0.45f);
  S.MirrorTexture->Bind();
  MirrorQuad();
  glDisable(GL_BLEND);
  if (S.ShowRoom) DrawRoom(S);
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  PlacePlayer(S.ModelPos.x, 2.35f, S.ModelPos.z, 0.1f, S.ModelYaw);
  ReferencePlayer(Meshes, Textures, Time, false, {S.ModelPos.x, 2.35f, S.ModelPos.z}, Turn, Eye);
  glPopMatrix();
  Out.Colour = ReadFramebuffer(Out.Width, Out.Height);
  return Out;
}

// Pixels farther apart than one step in any channel, and where the first is.
struct TDifference {
  std::size_t Count = 0;
  int X = -1, Y = -1;
  TRGBA A{}, B{};
};
TDifference Compare(const TFrame& A, const TFrame& B) {
  TDifference D;
  for (int Y = 0; Y < A.Height; ++Y)
    for (int X = 0; X < A.Width; ++X) {
      const TRGBA &P = A.At(X, Y), &Q = B.At(X, Y);
      const bool Near = std::abs(P.r - Q.r) <= 1 && std::abs(P.g - Q.g) <= 1 && std::abs(P.b - Q.b) <= 1 &&
                        std::abs(P.a - Q.a) <= 1;
      if (Near) continue;
      if (D.Count++ == 0) D.X = X, D.Y = Y, D.A = P, D.B = Q;
    }
  return D;
}

std::size_t Differing(const TFrame& A, const TFrame& B) {
  std::size_t N = 0;
  for (std::size_t I = 0; I < A.Colour.size(); ++I) N += !(A.Colour[I] == B.Colour[I]);
  return N;
}

// Each test runs in a data folder of its own (the room's textures) with the
// fixture pack on the stack, and leaves the working directory as it was.
class GameLook : public ::testing::Test {
protected:
  void SetUp() override {
    Saved = fs::current_path();
    sample::WriteRoomTextures(Dir.Path().string());
    fs::current_path(Dir.Path());
  }
  void TearDown() override {
    std::error_code Error;
    fs::current_path(Saved, Error);
  }
  // The options of a run "--pack pak0.pk3 --player fix --size 480x360"
  // with more of them; PackContext builds its stack as start-up does.
  TViewerOptions PackOptions(const TBytes& Pack, const std::string& Player = "fix") {
    Dir.Write("game/pak0.pk3", Pack);
    PackPlayer = Player;
    std::string Folder;
    EXPECT_EQ(BuildStack(*NewContext(Dir.Path()), {Dir.File("game/pak0.pk3")}, Folder, Player), "");
    TViewerOptions Options;
    Options.PlayerFolder = Folder;
    Options.Look = TLook::Game;
    Options.ClientWidth = 480;
    Options.ClientHeight = 360;
    Options.SizeChosen = true;
    return Options;
  }
  // A load context on the data folder with the pack of PackOptions.
  std::unique_ptr<TLoadContext> PackContext() {
    auto Loading = NewContext(Dir.Path());
    std::string Folder;
    EXPECT_EQ(BuildStack(*Loading, {Dir.File("game/pak0.pk3")}, Folder, PackPlayer), "");
    return Loading;
  }
  TTempDir Dir;
  fs::path Saved;
  std::string PackPlayer;
};

using input::Type;

}  // namespace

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
      {Dir + "lower_default.skin", Text("l_legs," + Dir + "legs.tga\r\n")},
      {Dir + "upper_default.skin", Text("u_cape,null\r\n")},
      {Dir + "head_default.skin", Text("h_visor," + Dir + "visor.tga\r\n")},
      {Dir + "legs.tga", F.Images.at("paint.tga")},
      {Dir + "visor.tga", F.Images.at("glow.tga")},
      {"scripts/users.shader", Text(Script)},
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

// ---------------------------------------------------------------- bounds

namespace {

// A player of one box a part whose meshes wear the shaders named, from
// scripts given by name; the room's pictures flat, the images flat colours.
TBytes BoundsPack(const std::vector<std::pair<std::string, std::string>>& Scripts, const std::string& Legs,
                  const std::string& Torso, const std::string& Head,
                  const std::vector<sample::TZipEntry>& Extra = {}) {
  const std::string Dir = "models/players/bounds/";
  sample::TMD3Layout Lower, Upper, HeadModel;
  Lower.Meshes = {Box("l", 0, 10)};
  Lower.Tags = {{TurnedTag("tag_torso", 0)}};
  Upper.Meshes = {Box("u", 0, 10)};
  Upper.Tags = {{TurnedTag("tag_head", 0)}};
  HeadModel.Meshes = {Box("h", 0, 10)};
  std::vector<sample::TZipEntry> Entries = {
      {Dir + "lower.md3", sample::EncodeMD3(Lower)},
      {Dir + "upper.md3", sample::EncodeMD3(Upper)},
      {Dir + "head.md3", sample::EncodeMD3(HeadModel)},
      {Dir + "lower_default.skin", Text("l," + Legs + "\r\n")},
      {Dir + "upper_default.skin", Text("u," + Torso + "\r\n")},
      {Dir + "head_default.skin", Text("h," + Head + "\r\n")},
  };
  for (int I = 1; I <= 9; ++I)
    Entries.push_back({Dir + "c" + std::to_string(I) + ".tga",
                       sample::EncodeTGA(Pattern(4, 4, [I](int, int) { return std::array{25 * I, 250 - 25 * I, 128}; }))});
  for (const auto& [Name, Script] : Scripts) Entries.push_back({"scripts/" + Name, Text(Script)});
  Entries.insert(Entries.end(), Extra.begin(), Extra.end());
  return sample::EncodeZip(Entries);
}

// The colour the program draws at a box's centre, seen straight on: the
// camera's view of the direct drawing's legs, torso or head.
TRGBA CentreOf(int Part) {
  const TFrame Frame = DrawFrame();
  // Part p's box centre in the room: the player stands at (x, 2.35, z), its
  // boxes at height 12 + 26 p, the nearest face 1 unit before it.
  const TScreenPoint P = Project(Scene().ModelPos.x, 2.35 + 0.1 * (12 + 26 * Part), Scene().ModelPos.z + 1.0);
  return Frame.At(int(P.X), int(P.Y));
}

}  // namespace

// What a script can ask for beyond the bounds: a script over 4 MiB is
// skipped, a token over 1024 bytes ends its file (the shader before it
// stays), an animMap of nine images keeps eight, a stage's fifth tcMod is
// ignored; each with its line. The meshes whose shaders were lost are
// white and lit.
TEST_F(GameLook, TheBoundsOfTheScripts) {
  std::string Big = "models/players/bounds/big { { map models/players/bounds/c1.tga } }\n";
  Big.resize(MaxScriptBytes + 1, ' ');
  const std::string LongToken = "models/players/bounds/kept { { map models/players/bounds/c2.tga\nrgbGen identity } }\n" +
                                std::string(MaxTokenBytes + 1, 'x') +
                                "\nmodels/players/bounds/lost { { map models/players/bounds/c3.tga } }\n";
  std::string Anim = "models/players/bounds/anim\n{\n\t{\n\t\tanimMap 1";
  for (int I = 1; I <= 9; ++I) Anim += " models/players/bounds/c" + std::to_string(I) + ".tga";
  Anim += "\n\t\ttcMod scale 1 1\n\t\ttcMod scale 1 1\n\t\ttcMod scale 1 1\n\t\ttcMod scale 1 1\n\t\ttcMod scale 0 0\n\t}\n}\n";
  const TBytes Pack = BoundsPack({{"big.shader", Big}, {"long.shader", LongToken}, {"anim.shader", Anim}},
                                 "models/players/bounds/big", "models/players/bounds/kept", "models/players/bounds/anim");
  TViewerOptions Options = PackOptions(Pack, "bounds");
  Options.TimeHeld = true;
  Options.Time = 8.5;  // the animMap's ninth image, were it kept; the eighth kept image's turn is 0
  auto Packed = PackContext();
  TReportCapture Report(*Packed);
  StartProgram(Dir.Path(), Options, std::move(Packed));
  Scene().ShowMirrorSurface = false;
  const TRGBA Legs = CentreOf(0), Torso = CentreOf(1), Head = CentreOf(2);
  for (const std::string& Line : std::vector<std::string>{
           "script pak0.pk3:scripts/big.shader: skipped, " + std::to_string(MaxScriptBytes + 1) +
               " bytes is more than 4 MiB",
           "script pak0.pk3:scripts/long.shader: cut short at line 3, a token longer than 1024 bytes (1 shader kept "
           "before it)",
           "shader models/players/bounds/kept: 1 stage, from pak0.pk3:scripts/long.shader",
           "shader models/players/bounds/anim: ignored animMap (more than 8 images), tcMod (more than 4)"})
    EXPECT_TRUE(Report.Has(Line)) << Line << "\n" << Report.All();
  EXPECT_EQ(Legs.r, Legs.g) << "the big script's shader is not there: white, lit";
  EXPECT_EQ(Legs.g, Legs.b);
  EXPECT_EQ(Torso, (TRGBA{50, 200, 128, 255})) << "c2, identity";
  // floor(1 x 8.5) = 8: of eight images the first (c1), of nine the ninth;
  // the fifth tcMod (scale 0 0) would make it one texel, which is the same
  // flat colour; lit, so r, g and b stay in c1's proportion.
  EXPECT_GT(Head.g, Head.r * 5) << Head;
  EXPECT_TRUE(Scene().Player.Head.Meshes[0].Valid);
}

// The stage images of all three parts are decoded side by side, and read
// in the walk's order with their lines: good ones among a TGA whose reader
// raises (shown as start-up shows a broken file), a JPEG cut in half and a
// missing image; each stage line after its image's, the torso's after the
// legs'. Every texture is the one its file alone gives.
TEST_F(GameLook, StageImagesDecodedAheadAreReportedInTheWalksOrder) {
  const std::string D = "models/players/bounds/";
  TBytes Jpeg = sample::EncodeJPEG(Pattern(16, 8, [](int X, int Y) { return std::array{X * 15, Y * 30, 90}; }), 85);
  const TBytes Half(Jpeg.begin(), Jpeg.begin() + std::ptrdiff_t(Jpeg.size() / 2));
  const std::string Script = D + "legs\n{\n\t{\n\t\tmap " + D + "c1.tga\n\t}\n\t{\n\t\tmap " + D +
                             "short.tga\n\t\tblendFunc add\n\t}\n\t{\n\t\tmap " + D +
                             "photo.jpg\n\t\tblendFunc add\n\t}\n}\n" + D + "torso\n{\n\t{\n\t\tmap " + D +
                             "half.jpg\n\t}\n\t{\n\t\tmap " + D + "none.tga\n\t\tblendFunc add\n\t}\n\t{\n\t\tmap " +
                             D + "c2.tga\n\t\tblendFunc add\n\t}\n}\n";
  const TBytes Pack = BoundsPack({{"ahead.shader", Script}}, D + "legs", D + "torso", D + "c3.tga",
                                 {{D + "short.tga", TBytes(10, 0)}, {D + "photo.jpg", Jpeg}, {D + "half.jpg", Half}});
  TViewerOptions Options = PackOptions(Pack, "bounds");
  auto Packed = PackContext();
  TReportCapture Report(*Packed);
  std::vector<std::string> Shown;
  StartProgram(Dir.Path(), Options, std::move(Packed));
  Application.OnException = [&](TObject*, const std::exception& E) { Shown.push_back(E.what()); };
  const std::size_t Before = Report.Lines.size();
  DrawFrame();
  const std::vector<std::string> Game(Report.Lines.begin() + std::ptrdiff_t(Before), Report.Lines.end());
  const std::string P = "pak0.pk3:" + D;
  const std::vector<std::string> Expected = {
      "shader " + D + "legs: 3 stages, from pak0.pk3:scripts/ahead.shader",
      "image " + P + "c1.tga: 4 x 4, 24 bits",
      "image " + P + "short.tga: failed (Versuch hinter dem Dateiende zu lesen)",
      "shader " + D + "legs, stage 2: image " + D + "short.tga is unreadable, the stage is left out",
      "image " + P + "photo.jpg: 16 x 8, 24 bits",
      "shader " + D + "torso: 3 stages, from pak0.pk3:scripts/ahead.shader",
      "image " + P + "half.jpg: rejected (cut off)",
      "shader " + D + "torso, stage 1: image " + D + "half.jpg is unreadable, white is drawn in its place",
      "shader " + D + "torso, stage 2: image " + D + "none.tga is missing, the stage is left out",
      "image " + P + "c2.tga: 4 x 4, 24 bits",
  };
  EXPECT_EQ(Game, Expected) << Report.All();
  EXPECT_EQ(Shown, std::vector<std::string>{P + "short.tga: Versuch hinter dem Dateiende zu lesen"});
  // Each texture as its file alone gives it.
  const TDataFiles& Files = Loading().Files;
  for (const auto& [Key, Texture] : Scene().GameLook.Textures) {
    if (!Texture) continue;
    const std::string Path = Key.substr(Key.find('|') + 1, Key.find('|', Key.find('|') + 1) - Key.find('|') - 1);
    TPicture Alone;
    const auto Found = Files.Find(Path);
    ASSERT_TRUE(Found) << Key;
    if (Path.find("short") != std::string::npos) {
      EXPECT_TRUE(Texture->Pixels.empty()) << Key;
      continue;
    }
    ReadImage(Alone, Found->Path, Files.Read(*Found));
    EXPECT_EQ(Texture->Width, Alone.Width) << Key;
    EXPECT_EQ(Texture->FailReason, Alone.FailReason) << Key;
    EXPECT_TRUE(Texture->Pixels == Alone.Pixels) << Key;
    EXPECT_EQ(Texture->TextureID != 0, !Alone.Pixels.empty()) << Key;
  }
}

// A script of thousands of shaders, each with eight stages of images of
// their own: only what the player wears is looked up, uploaded and kept,
// and the drawing's buffers hold one mesh (the frames' allocations
// cannot be counted here: Mesa's shader compiler allocates through the
// same operator new).
TEST_F(GameLook, TheDrawingHoldsOnlyWhatThePlayerWears) {
  std::string Many;
  for (int S = 0; S < 2000; ++S) {
    Many += "models/players/bounds/s" + std::to_string(S) + "\n{\n";
    for (int I = 0; I < 8; ++I)
      Many += "\t{\n\t\tmap models/players/bounds/c" + std::to_string(1 + (S + I) % 9) + ".tga\n\t\tblendFunc add\n\t}\n";
    Many += "}\n";
  }
  const TBytes Pack = BoundsPack({{"many.shader", Many}}, "models/players/bounds/s7", "models/players/bounds/s7.tga",
                                 "models/players/bounds/S8");
  TViewerOptions Options = PackOptions(Pack, "bounds");
  StartProgram(Dir.Path(), Options, PackContext());
  for (int I = 0; I < 3; ++I) DrawFrame();
  const TGameLookState& Look = Scene().GameLook;
  EXPECT_EQ(Look.Library.Size(), 2000u);
  EXPECT_EQ(Look.Reported.size(), 2u);
  EXPECT_LE(Look.Textures.size(), 9u) << "the images of s7 and s8, each once";
  // One box of 24 vertices: 3, 4 and 2 floats a vertex.
  EXPECT_LE(Look.Positions.capacity(), 3u * 24);
  EXPECT_LE(Look.Colours.capacity(), 4u * 24);
  EXPECT_LE(Look.TexCoords.capacity(), 2u * 24);
}

// ---------------------------------------------------------------- the GL state

namespace {

// Every piece of state the drawing of a player may touch, as numbers.
std::vector<double> GLState() {
  std::vector<double> S;
  for (GLenum Cap : {GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_STENCIL_TEST,
                     GL_CLIP_PLANE0, GL_LIGHTING, GL_COLOR_MATERIAL, GL_POLYGON_OFFSET_FILL})
    S.push_back(glIsEnabled(Cap));
  for (GLenum Array : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY})
    S.push_back(glIsEnabled(Array));
  for (GLenum Name : {GL_BLEND_SRC, GL_BLEND_DST, GL_ALPHA_TEST_FUNC, GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK,
                      GL_CULL_FACE_MODE, GL_FRONT_FACE, GL_TEXTURE_BINDING_2D, GL_MATRIX_MODE, GL_STENCIL_FUNC,
                      GL_SHADE_MODEL, GL_VERTEX_ARRAY_SIZE, GL_COLOR_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_SIZE,
                      GL_ACTIVE_TEXTURE_ARB}) {
    GLint V = 0;
    glGetIntegerv(Name, &V);
    S.push_back(V);
  }
  GLint Mode[2] = {};
  glGetIntegerv(GL_POLYGON_MODE, Mode);
  S.insert(S.end(), {double(Mode[0]), double(Mode[1])});
  GLint EnvMode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &EnvMode);
  S.push_back(EnvMode);
  for (GLenum Name : {GL_CURRENT_COLOR, GL_CURRENT_TEXTURE_COORDS, GL_CURRENT_NORMAL, GL_ALPHA_TEST_REF,
                      GL_COLOR_WRITEMASK, GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX}) {
    GLdouble V[16] = {};
    glGetDoublev(Name, V);
    S.insert(S.end(), V, V + 16);
  }
  GLint Errors = 0;
  while (glGetError() != GL_NO_ERROR) ++Errors;
  S.push_back(Errors);
  return S;
}

}  // namespace

// After the player is drawn in the game look (its first frame, which loads
// and uploads, and a later one), every piece of state is as it was, from
// state set otherwise than the frame sets it.
TEST_F(GameLook, TheDrawingLeavesTheGLStateAsItFoundIt) {
  const TFixture F = MakeFixture();
  const TViewerOptions Options = PackOptions(FixturePack(F));
  StartProgram(Dir.Path(), Options, PackContext());
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  // The second texture unit active: the drawing takes the first, and gives
  // the second back.
  ASSERT_NE(OpenGL12::glActiveTextureARB, nullptr);
  OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB + 1);
  GLuint Other = 0;
  glGenTextures(1, &Other);
  glBindTexture(GL_TEXTURE_2D, Other);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_NOTEQUAL, 0.3f);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_FALSE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT_AND_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_TEXTURE_2D);
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  glTexCoord2f(0.5f, 0.6f);
  glNormal3f(0, 0.6f, 0.8f);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  static const GLfloat Normals[3] = {0, 0, 1};
  glNormalPointer(GL_FLOAT, 0, Normals);
  glEnableClientState(GL_NORMAL_ARRAY);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, -4, -25);
  glGetDoublev(GL_MODELVIEW_MATRIX, Scene().GameLook.View.data());  // the update step's note of the camera
  glTranslatef(0, 2.35f, 2);
  glScalef(0.1f, 0.1f, 0.1f);
  for (int Frame = 0; Frame < 2; ++Frame)
    for (bool Reflected : {true, false}) {
      const std::vector<double> Before = GLState();
      PrepareGameLook(Scene(), Loading(), ShowLoadFailure);
      StepScenePlayer(Scene());
      DrawScenePlayer(Scene(), Reflected);
      EXPECT_EQ(GLState(), Before) << "frame " << Frame << (Reflected ? ", reflected" : ", direct");
    }
  EXPECT_FALSE(Scene().GameLook.Textures.empty()) << "the first preparing uploaded the stages' images";
  glDisableClientState(GL_NORMAL_ARRAY);
  glDeleteTextures(1, &Other);
  OpenGL12::glActiveTextureARB(GL_TEXTURE0_ARB);
  DeactivateContext();
}

// The look fuzz target is only as deep as its seeds reach: the committed
// script's shaders are worn (five defined; the hidden one and the empty one
// count, as their meshes resolve to them), and the harness finds nothing.
TEST(GameLookFuzzTarget, WearsTheShadersOfItsSeed) {
  TGLTestContext Context;
  const fs::path Seed = fs::path(KELVARIN_FUZZ_DIR) / "seeds" / "look" / "player.shader";
  const TBytes Bytes = sample::ReadFile(Seed.string());
  ASSERT_FALSE(Bytes.empty()) << Seed;
  const fuzz::TOutcome Outcome = fuzz::RunLook(Bytes);
  EXPECT_FALSE(Outcome.Raised) << Outcome.Message;
  for (const std::string& V : Outcome.Violations) ADD_FAILURE() << V;
  EXPECT_GE(Outcome.Pictures, 5);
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
      {Folder + "lower_default.skin", Text("l_face," + Folder + "face\r\n")},
      {"scripts/lit.shader", Text("models/players/lit/face\n{\n\t{\n\t\tmap $whiteimage\n\t\trgbGen lightingDiffuse\n\t}\n}\n")},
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
      {Player + "lower_default.skin", Text("")},
      {Player + "upper_default.skin", Text("")},
      {Player + "head_default.skin", Text("")},
      {Gun + "gun.md3", sample::EncodeMD3(Weapon)},
      {"scripts/gun.shader", Text("models/weapons2/gun/green\n{\n\t{\n\t\tmap $whiteimage\n\t\trgbGen const ( 0 1 0 )\n\t}\n}\n")},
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
