// The game-look tests' fixture player: the table of its meshes, what each wears and what the rules draw of it
// (GameLookTestSupport.h).
#include "GameLookTestSupport.h"

#include "GameLookReference.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace gamelooktest {

// Pairs, row by row, an input with its expected result. The skin path and the script go through
// FixturePack into the pack as text, while sort, cull and stages go through ReferenceMeshes
// straight to the reference rendering. Nothing derives one from the other, so a change to a script
// needs the matching change to the stages beside it. Row order counts too: MakeFixture and
// ReferenceMeshes both walk the rows in turn, which settles the order of meshes with equal sorts.
// Part indexes three parts and Column the eight entries of ColumnY, so larger values would run
// past those arrays.
std::vector<TCase> Cases() {
  // FixturePack puts the models, skins and pictures under this same folder, and the raw scripts
  // spell it out in full, so renaming it means changing all of them. The names in Images are bare,
  // without the folder.
  const std::string Dir = "models/players/fix/";
  std::vector<TCase> C;
  // ---- the legs: what a mesh wears
  C.push_back({0, 0, 8, "l_paint", Dir + "paint.tga", "", 3, TRefCull::Front,
               {{.Images = {"paint.tga"}, .Colour = Lit}}});  // the paint mask in its alpha shows nothing
  // An empty stage list means the mesh draws nothing at all. That differs from the next row, whose
  // single stage has no image but is still drawn.
  C.push_back({0, 1, 8, "l_null", "NULL", "", 3, TRefCull::Front, {}});
  // FixturePack writes a skin line only for a path that isn't empty, so this mesh is in the model
  // but not named in the skin.
  C.push_back({0, 2, 8, "l_none", "", "", 3, TRefCull::Front, {{.Images = {}, .Colour = Lit}}});  // no skin line: white, lit
  // Neither a shader (its definition is never closed) nor an image.
  C.push_back({0, 3, 8, "l_nothing", Dir + "unclosed.tga", "", 3, TRefCull::Front, {{.Images = {}, .Colour = Lit}}});
  // The skin path has a leading slash, a capital letter and no extension, and the map line has a
  // leading slash as well. The expected checker.tga holds only if names are matched without regard
  // to these. The remark after cull disable must be skipped, or its words would be read as part of
  // the shader.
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
  // The stage names a picture that exists, so the empty expected list can only come from
  // surfaceparm nodraw. The shader stands on one line, so the closing brace, not a line end, has
  // to finish the map directive.
  C.push_back({0, 5, 8, "l_hidden", Dir + "hidden.tga",
               "models/players/fix/hidden { surfaceparm nodraw { map models/players/fix/checker.tga } }", 3,
               TRefCull::Front, {}});
  // Defined in a script that ends in a shader never closed: the shaders
  // before it stay.
  C.push_back({0, 6, 8, "l_late", Dir + "late.tga", "", 3, TRefCull::Front, {{.Images = {"anim3.bmp"}, .Colour = Lit}}});
  // The expected grey is a constant 0.4, the first number after noise. The amplitude of 1 and the
  // frequency of 1 leave no trace in it, so the colour must not flicker with time.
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
  // The second stage asks for checker.jpg, but the pack holds only checker.tga; the expected image
  // shows that the lookup has to fall back to the other extension. blendFunc filter stands for
  // GL_DST_COLOR GL_ZERO, which multiplies the reflection by the checker.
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
                       // Mirrors PartView about PartN. With N = (1, 0, 0) and a view of (0.6, 0.8,
                       // 0), R is (0.6, -0.8, 0), and the next line makes that S = 0.1 and T =
                       // 0.5.
                       const TV R = 2 * Dot(V.PartN, V.PartView) * V.PartN - V.PartView;
                       return std::array<double, 2>{0.5 + 0.5 * R.Y, 0.5 - 0.5 * R.Z};
                     }},
                {.Images = {"checker.tga"}, .Source = GL_DST_COLOR, .Dest = GL_ZERO, .DepthMask = false,
                 .Coord = [](const TRefVertex& V) {
                   // The mods apply in the script's order, scale first, so the scroll offset is
                   // not scaled. At S = 0.25 and Time = 1 this gives 0.25 * 2 + 0.5 = 1; the other
                   // order would give 1.5.
                   return std::array<double, 2>{V.S * 2 + Frac(0.5 * V.Time), V.T * 0.5 + Frac(0.25 * V.Time)};
                 }}}});
  // The second stage blends but says depthWrite, so its entry leaves DepthMask alone, while the
  // third, which blends without it, sets it false. In the third, scale and transform take 0..1 to
  // -1..2, so two thirds of each axis lie outside the picture and show whether clampMap is kept.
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
                       // The script's 45 is degrees per second and turns the coordinates the
                       // negative way, hence the minus sign. After one second A is about -0.785
                       // radians.
                       const double A = -45 * V.Time * Pi / 180;
                       // Turning about (0.5, 0.5) keeps the picture's middle in place. At Time = 1
                       // the point (1, 0.5) moves to about (0.854, 0.146).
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
                   // A triangle wave with base 0 and amplitude 1 is below zero for half its
                   // period. The clamp makes the stage add nothing during that half.
                   const double X = Clamp01(Wave("triangle", 0, 1, 0.1, 0.5, V.Time));
                   // The wave switches between 1 and 0. Under GL_ONE GL_ONE this alpha does not
                   // weight the colour; it is only added to the framebuffer's own alpha, which
                   // Compare also checks.
                   return std::array<double, 4>{X, X, X, Clamp01(Wave("square", 0.5, 0.5, 0, 1, V.Time))};
                 }}}});
  // Three script stages but two expected ones: the $lightmap stage has no counterpart, and
  // $whiteimage becomes a stage with no image. At 1.5 pictures a second the three pictures take
  // two seconds to come round.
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
                   // Alpha swings between 0.3 and 0.9, so the box is never wholly clear or wholly
                   // opaque and the blend shows at any time.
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
                       // Phase plus frequency times time, counted in whole waves. For a vertex at
                       // the origin the sine's argument is a quarter wave at Time 0, a shift of
                       // +0.1, and three quarters at Time 1, a shift of -0.1.
                       const double Moving = 0.25 + 0.5 * V.Time;
                       // The position divided by 1024 makes the shift vary over the mesh, by X + Z
                       // for S and by Y for T. The base is V.S and V.T although the script says
                       // tcGen lightmap, since an MD3 vertex has only one pair of coordinates.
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
                   // The steps below follow the script's tcMod lines in order: rotate, stretch,
                   // turb, transform. The fifth, scale 9 9, has no step here: only the first four
                   // count. The start comes from the position, not from the mesh's own
                   // coordinates: (8, -62, 20) gives S = -0.84 and T = -0.86.
                   double S = Dot(V.Md3, {0.05, 0.02, 0}), T = Dot(V.Md3, {0, 0.03, 0.05});
                   const double A = -30 * V.Time * Pi / 180;
                   // S1 and T1 are kept apart from S and T because each needs both old values;
                   // writing S in place would feed the turned S into T.
                   const double S1 = 0.5 + (S - 0.5) * std::cos(A) - (T - 0.5) * std::sin(A);
                   const double T1 = 0.5 + (S - 0.5) * std::sin(A) + (T - 0.5) * std::cos(A);
                   // Stretch divides by the wave, so the picture grows as the wave rises. W stays
                   // between 0.8 and 1.2 and cannot reach zero. At Time = 0.5 it is 1.2, and S1 =
                   // 1.1 becomes 0.5 + 0.6 / 1.2 = 1.
                   const double W = Wave("sin", 1, 0.2, 0, 0.5, V.Time);
                   S = (S1 - 0.5) / W + 0.5, T = (T1 - 0.5) / W + 0.5;
                   S += 0.05 * std::sin(2 * Pi * ((V.Md3.X + V.Md3.Z) / 1024 + 0.3 * V.Time));
                   T += 0.05 * std::sin(2 * Pi * (V.Md3.Y / 1024 + 0.3 * V.Time));
                   // The script's six numbers go in by columns: 1 and 0.2 weight S in the two
                   // results, 0.1 and 1 weight T, and 0.05 and 0 are added. S = 1, T = 0.5 gives
                   // (1.1, 0.7).
                   return std::array<double, 2>{S * 1 + T * 0.1 + 0.05, S * 0.2 + T * 1 + 0};
                 }}}});
  // The deformVertexes, polygonOffset, q3map and qer lines leave no mark on the expected row: the
  // box keeps its shape and the stages their order. The stage marked detail is drawn like any
  // other.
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
                   // With GL_SRC_ALPHA GL_ONE the alpha scales the white that is added, so where
                   // Specular is 0 the checker stays as it was.
                   return std::array<double, 4>{1, 1, 1, Specular(V)};
                 }}}});
  {
    // Nine stages: the ninth is not drawn.
    std::string Script = "models/players/fix/nine\n{\n\tsort nearest\n\t{ map models/players/fix/glow.tga }\n";
    // The script text and the expected stages grow side by side in the loop below; the row's
    // Script stays empty until the text is complete.
    TCase Nine{2, 2, 8, "h_nine", Dir + "nine.tga", "", 16, TRefCull::Front, {{.Images = {"glow.tga"}}}};
    for (int I = 1; I < 9; ++I) {
      Script += "\t{\n\t\tmap $whiteimage\n\t\tblendFunc filter\n\t\trgbGen const ( 0.9 0.8 0.95 )\n\t}\n";
      // I = 8 writes the ninth stage into the script but not into the expected list. Drawing it
      // would be plain to see: a red of 231 at the picture's middle falls to about 110 after seven
      // filters and to about 99 after eight, far beyond the difference of 1 that Compare lets
      // pass.
      if (I < 8)
        Nine.Stages.push_back({.Images = {}, .Source = GL_DST_COLOR, .Dest = GL_ZERO, .DepthMask = false,
                               .Colour = [](const TRefVertex&) { return std::array<double, 4>{0.9, 0.8, 0.95, 1}; }});
    }
    Nine.Script = Script + "}";
    // The vector takes a copy, so the script and the stages must be complete by now.
    C.push_back(Nine);
  }
  // The entity's and the vertices' colours count as opaque white: the plain forms give 1, the
  // oneMinus forms 0, and alphaGen portal gives 1. GL_ONE GL_ZERO merely replaces what is there,
  // so the first stage still writes depth and the shader sorts as opaque, 3. The last stage blends
  // by the alpha already in the framebuffer, so the alphas of the stages before it matter even
  // where their colour is black.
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
  // The second stage passes only where its depth equals what the first stage wrote, so both passes
  // must place the vertices in exactly the same way. The half size of 7 keeps the core inside the
  // shell's 9.5 in the same column.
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
  // Braces touch the words and numbers here, so they must split tokens by themselves: "5{map" is a
  // sort of 5 and then a stage. The number 5 equals seeThrough in the row above, which leaves row
  // order to decide; swapping the two rows would change the picture.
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
                   // The blend factors are the reverse of the usual ones: alpha 1 keeps the
                   // background and alpha 0 shows the constant colour. At Time 0 the triangle
                   // stands at 0.8, so alpha is 0.9 and only a tenth of the colour shows.
                   return std::array<double, 4>{0.9, 0.3, 0.6, Clamp01(Wave("triangle", 0.5, 0.5, 0.3, 0.8, V.Time))};
                 }}}});
  // GL_DST_COLOR GL_SRC_COLOR gives twice the product of both colours, so a mid-grey texel leaves
  // the first stage nearly unchanged, a brighter one lightens it and a darker one darkens it.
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
                       // The offset must be wrapped before the turn. A whole extra tile is
                       // invisible on a repeating picture, but not once it is rotated: at Time = 3
                       // the offset is 0.2 rather than 1.2, and an extra 1 in T, turned by 60
                       // degrees, would move S by about -0.87.
                       const double T = Dot(V.Md3, {0, 0.1, 0}) + Frac(0.4 * V.Time);
                       // The script's rotate is -20, and the sign is reversed as in the other
                       // rotations, so the angle grows with time.
                       const double A = 20 * V.Time * Pi / 180;
                       return std::array<double, 2>{0.5 + (S - 0.5) * std::cos(A) - (T - 0.5) * std::sin(A),
                                                    0.5 + (S - 0.5) * std::sin(A) + (T - 0.5) * std::cos(A)};
                     }},
                {.Images = {"glow.tga"}, .Source = GL_DST_COLOR, .Dest = GL_SRC_COLOR, .DepthMask = false}}});
  return C;
}

}  // namespace gamelooktest
