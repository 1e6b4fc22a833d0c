// Shader scripts: the language that games of this format use to say how a
// surface is drawn, read from bytes into records, and the library of every
// scripts/*.shader of a data-file stack. Nothing here draws; the records
// say what a drawing would do (ShaderEval.h computes their values).
//
// Reading a script (never raises):
// - Tokens are separated by white space (every byte up to 0x20). "//" to the
//   end of the line and "/* ... */" are comments, also inside a word (a
//   comment never closed runs to the end of the file). A token that starts
//   with '"' is a quoted string, one token without its quotes, ending at its
//   closing quote or at the end of its line. '{' and '}' are tokens of their
//   own, even touching a word. A line ends at "\n", "\r\n" or a lone "\r";
//   a line end inside a comment counts.
// - A shader is NAME '{' global keywords and stages '}'; a stage is '{'
//   keywords '}'. A name not followed by '{' is dropped; a '{' with no name
//   before it opens a block that is read and dropped, a stray '}' is
//   skipped. A '{' inside a stage opens a block that is skipped (reported).
// - Keywords and their word arguments (blend factors, wave names, sort
//   names, "$whiteimage") are compared ignoring ASCII case; names and paths
//   keep theirs. A keyword's arguments are the tokens after it on its line,
//   up to a brace. Arguments beyond those a keyword takes are not looked at.
// - Numbers are decimal as C writes them in the "C" locale: an optional sign,
//   digits with an optional fraction, an optional exponent, and nothing
//   else in the token; infinities, NaNs and out-of-range values are no
//   numbers. In "( R G B )" and "( X Y Z )" the parentheses may stand alone
//   or touch the numbers; they may also be left out.
// - A keyword this program does not use (tool keywords q3map_*, qer_*,
//   surfaceparms other than nodraw, anything unknown, a global keyword in a
//   stage or a stage keyword outside one), deformVertexes and polygonOffset,
//   and a known keyword whose arguments are missing or malformed (a wave
//   with a missing number, an unknown blend factor, GL_SRC_ALPHA_SATURATE
//   as the destination factor) are skipped: nothing of the keyword takes
//   effect, and the shader's Ignored list names it. tcMod turb takes BASE
//   AMP PHASE FREQ, with or without a wave name before them.
// - A stage that maps $lightmap is left out (models have no light map), and
//   named in Ignored. In a stage, map, clampMap and animMap replace each
//   other: the last one counts; a stage with none of them is kept (its image
//   is missing). Leading slashes of paths are dropped, and each '\' of a
//   path is read as '/' (some scripts write "map models\x\y.tga").
// - Bounds: a script of more than MaxScriptBytes is not read at all; a
//   token longer than MaxTokenBytes ends the reading of its file; at most
//   MaxStages stages, MaxAnimImages animMap images and MaxTcMods tcMods are
//   kept (the rest are ignored, with a note in Ignored); at most MaxIgnored
//   notes per shader (the last of them "..." when there were more), each
//   cut to MaxNoteBytes; at most MaxShadersPerScript definitions are read
//   from one file (the reading of the file ends there) and at most
//   MaxLibraryShaders names are held by a library (the first definition of a
//   new name beyond them ends the reading of its file; a later file still
//   replaces names held, up to its first new name). So a shader's record
//   holds at most 8 stages of a few hundred bytes plus its strings, none
//   longer than a token, and reading a script allocates at most
//   MaxScriptRecordBytes.
// - A shader never closed, or a block never closed, ends the reading of its
//   file; the shaders before it stay.
//
// The library reads the scripts of a stack in ASCII order of their
// lower-cased names; a later definition of a name replaces an earlier one.
// Names are compared ignoring ASCII case, with leading slashes dropped and
// '\' read as '/'.
#pragma once

#include "DataFiles.h"
#include "ReadResult.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t MaxScriptBytes = std::size_t{4} << 20;
inline constexpr std::size_t MaxTokenBytes = 1024;
inline constexpr std::size_t MaxStages = 8;
inline constexpr std::size_t MaxAnimImages = 8;
inline constexpr std::size_t MaxTcMods = 4;
inline constexpr std::size_t MaxIgnored = 16;
inline constexpr std::size_t MaxNoteBytes = 64;
inline constexpr std::size_t MaxShadersPerScript = 4096;
inline constexpr std::size_t MaxLibraryShaders = 32768;
// Everything that reading one script allocates, freed or not, stays below
// this (the densest scripts of 4 MiB, 4096 shaders of eight stages each,
// take about 18 MiB).
inline constexpr std::size_t MaxScriptRecordBytes = std::size_t{32} << 20;

// ---------------------------------------------------------------- records

enum class TCull { Front, Back, None };  // cull front (default), back, disable/none/twosided

// The blend factors of blendFunc, named as GL names them (the drawing maps
// them to GL's values).
enum class TBlendFactor {
  Zero, One, DstColor, OneMinusDstColor, SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha, SrcColor,
  OneMinusSrcColor, SrcAlphaSaturate,
};

enum class TAlphaFunc { None, GT0, LT128, GE128 };  // keeps alpha > 0, < 0.5, >= 0.5
enum class TDepthFunc { LEqual, Equal };

enum class TWaveFunc { Sin, Triangle, Square, Sawtooth, InverseSawtooth, Noise };

// FUNC(BASE, AMP, PHASE, FREQ).
struct TWave {
  TWaveFunc Func = TWaveFunc::Sin;
  double Base = 0, Amplitude = 0, Phase = 0, Frequency = 0;
  bool operator==(const TWave&) const = default;
};

// rgbGen. None: not given (1).
enum class TRGBGenKind {
  None, Identity, IdentityLighting, Const, Wave, LightingDiffuse, Entity, Vertex, ExactVertex, OneMinusEntity,
  OneMinusVertex,
};
struct TRGBGen {
  TRGBGenKind Kind = TRGBGenKind::None;
  std::array<double, 3> Const{1, 1, 1};  // const ( R G B )
  TWave Wave;                            // wave FUNC BASE AMP PHASE FREQ
  bool operator==(const TRGBGen&) const = default;
};

// alphaGen. None: not given (1).
enum class TAlphaGenKind { None, Identity, Entity, Vertex, Portal, Const, Wave, LightingSpecular, OneMinusEntity };
struct TAlphaGen {
  TAlphaGenKind Kind = TAlphaGenKind::None;
  double Const = 1;  // const A
  TWave Wave;
  bool operator==(const TAlphaGen&) const = default;
};

// tcGen: base (also texture, lightmap; the default), environment, or
// vector ( SX SY SZ ) ( TX TY TZ ).
enum class TTcGenKind { Base, Environment, Vector };
struct TTcGen {
  TTcGenKind Kind = TTcGenKind::Base;
  std::array<double, 3> S{0, 0, 0}, T{0, 0, 0};
  bool operator==(const TTcGen&) const = default;
};

enum class TTcModKind { Scale, Scroll, Rotate, Stretch, Turb, Transform };
struct TTcMod {
  TTcModKind Kind = TTcModKind::Scale;
  // scale, scroll: S T; rotate: DEG; transform: M00 M01 M10 M11 T0 T1.
  std::array<double, 6> Values{};
  // stretch: its wave; turb: BASE AMP PHASE FREQ (Func unused).
  TWave Wave;
  bool operator==(const TTcMod&) const = default;
};

// What a stage draws with.
enum class TStageImage {
  None,   // no map, clampMap or animMap: drawn as a stage whose image is missing
  Image,  // map or clampMap PATH: Images[0]
  White,  // map $whiteimage
  Anim,   // animMap FREQ PATH...: Images, AnimFrequency
};

struct TShaderStage {
  TStageImage Image = TStageImage::None;
  std::vector<std::string> Images;  // paths as written, leading slashes dropped, '\' read as '/'
  bool Clamp = false;               // clampMap: clamped to the edge on both axes
  double AnimFrequency = 0;
  TBlendFactor BlendSource = TBlendFactor::One, BlendDest = TBlendFactor::Zero;
  TAlphaFunc AlphaFunc = TAlphaFunc::None;
  TDepthFunc DepthFunc = TDepthFunc::LEqual;
  bool DepthWrite = false;  // said depthWrite
  bool Detail = false;      // said detail (drawn as any other stage)
  TRGBGen RGBGen;
  TAlphaGen AlphaGen;
  TTcGen TcGen;
  std::vector<TTcMod> TcMods;  // in the order written, at most MaxTcMods
  bool operator==(const TShaderStage&) const = default;
};

struct TShader {
  std::string Name;  // as written
  std::string From;  // the script it was read from, as the reader was told
  int Line = 0;      // of its name
  TCull Cull = TCull::Front;
  bool NoDraw = false;     // surfaceparm nodraw
  bool NoMipmaps = false;  // nomipmaps, nopicmip
  bool SortGiven = false;
  double Sort = 0;  // as given; see ShaderSort
  std::vector<TShaderStage> Stages;  // at most MaxStages
  // What it ignored, each once: keywords as written ("q3map_lightimage",
  // "surfaceparm trans", "deformVertexes"), "KEYWORD (bad arguments)",
  // "stage (more than 8)", "tcMod (more than 4)", "animMap (more than 8
  // images)", "map $lightmap (stage left out)", "{ (block in a stage)".
  std::vector<std::string> Ignored;
};

// True when the stage blends: its factors are other than (ONE, ZERO).
bool StageBlends(const TShaderStage& Stage);
// A stage writes depth when it does not blend or says depthWrite.
bool StageWritesDepth(const TShaderStage& Stage);
// The shader's sort: as given, else 9 when its first stage blends without
// depthWrite, else 3 (also without stages).
double ShaderSort(const TShader& Shader);

// ---------------------------------------------------------------- reading

// How the reading of a script ended.
enum class TScriptEnd {
  Complete,
  NotClosed,       // a shader or block never closed: the file ends inside it
  LongToken,       // a token of more than MaxTokenBytes
  TooManyShaders,  // more than MaxShadersPerScript definitions
  TooManyInAll,    // the library was full (TShaderLibrary only)
  TooLarge,        // more than MaxScriptBytes: not read
  Unreadable,      // the file could not be read (TShaderLibrary only)
};

struct TShaderScript {
  std::vector<TShader> Shaders;  // every definition read, in the file's order
  std::size_t Kept = 0;          // definitions read (in a library: taken into it)
  TScriptEnd End = TScriptEnd::Complete;
  // When it ended early: the line of the shader or block never closed, of
  // the long token, or of the first definition not taken.
  int Line = 0;
  std::string Unclosed;       // NotClosed: the name of the shader never closed
  bool UnclosedBlock = false; // NotClosed: a block without a name
  std::uint64_t Bytes = 0;    // the file's size
  std::string Name;           // as the reader was told (the source name)
  std::string Error;          // Unreadable: the reason
};

// Reads a script into Script. Source is what each shader's From says, e.g.
// "pak3.pk3:scripts/x.shader". Raises nothing: read when the script was
// read to its end; rejected when it was cut short or not read (End says
// how, the reason as ScriptReportLine gives it), the shaders before the cut
// kept; broken when memory ran out.
TReadResult ParseShaderScript(std::span<const std::uint8_t> Bytes, const std::string& Source, TShaderScript& Script);

// ---------------------------------------------------------------- names

// The key under which a name is looked up: leading slashes dropped, ASCII
// letters lower-cased, '\' read as '/'.
std::string ShaderKey(std::string_view Name);
// The shader name a skin line's path names: leading slashes ('/' or '\')
// dropped, and the extension of its last part (from its last '.', unless that is the
// part's first character) removed. "/models/players/x/hair.tga" gives
// "models/players/x/hair".
std::string ShaderNameOfSkinPath(std::string_view Path);

// ---------------------------------------------------------------- library

// The scripts of a stack (those TShaderLibrary::Load reads, in its order)
// read and parsed ahead on worker threads from the moment it is made,
// while the thread that made it goes on with other work (the player's
// models): made on the stack's thread, which fetches the archive entries'
// bytes here (their archives stay on it) and finds the files quietly
// (OnFileFound is not told); the workers inflate and parse them, and read
// the loose files. Only the scripts up to MaxScriptsAheadBytes of stated
// size are fetched here; Load fetches the rest as it goes. Load, given it
// for the same stack, takes what the workers made; whatever they could not
// do through Load does as if nothing had been read ahead. Dropping it
// waits for the scripts a worker is busy with.
class TShaderScriptsAhead {
public:
  explicit TShaderScriptsAhead(const TDataFiles& Files,
                               const std::function<std::string(const TDataFile&)>& NameOf = {});
  ~TShaderScriptsAhead();
  TShaderScriptsAhead(const TShaderScriptsAhead&) = delete;
  TShaderScriptsAhead& operator=(const TShaderScriptsAhead&) = delete;

  // How many scripts it reads ahead (0 once a library took them, or when
  // nothing could be fetched).
  std::size_t Scripts() const;

private:
  friend class TShaderLibrary;
  struct TState;
  std::unique_ptr<TState> State_;
};

inline constexpr std::uint64_t MaxScriptsAheadBytes = std::uint64_t{32} << 20;

class TShaderLibrary {
public:
  // Reads every scripts/*.shader (the extension in any case) of Files, as
  // the stack finds it (each name once, the top source's copy), in ASCII
  // order of the lower-cased names. A later definition replaces an earlier
  // one. NameOf says what From and the report call a file (default:
  // TDataFile::Name(), "pak3.pk3:scripts/x.shader"). Replaces what the
  // library held. A script that cannot be read is skipped and said in
  // ReportLines; only memory running out raises, as ELoadError naming the
  // script. With Ahead (made on Files with the same NameOf), what it read
  // ahead is taken, when the stack is still what it held then (no source
  // added since, TDataFiles::Holding) and lists the very scripts it was
  // made for (the same files of the same sources under the same names);
  // else it is dropped and every script is read here.
  // Either way Ahead is spent. The result and its report are the same.
  void Load(const TDataFiles& Files, const std::function<std::string(const TDataFile&)>& NameOf = {},
            TShaderScriptsAhead* Ahead = nullptr);
  // The shader of a name, ignoring ASCII case and leading slashes, '\' read
  // as '/' (ShaderKey); nullptr when none is defined.
  const TShader* Find(std::string_view Name) const;
  std::size_t Size() const { return Shaders_.size(); }
  // Every script tried, in reading order, without its shaders (the library
  // holds them).
  const std::vector<TShaderScript>& Scripts() const { return Scripts_; }
  // One line for each script cut short or skipped (ScriptReportLine).
  std::vector<std::string> ReportLines() const;

private:
  std::map<std::string, TShader, std::less<>> Shaders_;
  std::vector<TShaderScript> Scripts_;
};

// ---------------------------------------------------------------- load report

// "shader models/players/x/hair: 2 stages, from pak3.pk3:scripts/x.shader"
std::string ShaderReportLine(const TShader& Shader);
// "shader models/players/x/hair: ignored q3map_surfacelight, surfaceparm
// trans, deformVertexes"; nothing when it ignored nothing.
std::optional<std::string> ShaderIgnoredLine(const TShader& Shader);
// "shader models/players/x/hair, stage 2: " and What, for a line about one
// of its stages (Stage counts from 0, the line from 1), e.g. What "image
// models/players/x/glow.tga is missing, the stage is left out". Control
// bytes in the name and in What print as '?'.
std::string ShaderStageLine(const TShader& Shader, std::size_t Stage, std::string_view What);
// Why a script was cut short or skipped, as its report line says it ("cut
// short at line 40, ..."); empty for one read to its end.
std::string ScriptEndReason(const TShaderScript& Script);
// For a script cut short or skipped, e.g. "script pak3.pk3:scripts/x.shader:
// cut short at line 40, shader models/x/y is never closed (3 shaders kept
// before it)" or "script pak3.pk3:scripts/big.shader: skipped, 5000000
// bytes is more than 4 MiB"; nothing for one read to its end.
std::optional<std::string> ScriptReportLine(const TShaderScript& Script);
