// The reader of shader scripts: tokens, words and numbers, the keywords
// and their arguments, as Shader.h states the rules.
#include "Shader.h"

#include "RunTime.h"
#include "ShaderReader.h"
#include "ShaderTokens.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

using namespace ShaderTokens;

namespace {

// ---------------------------------------------------------------- words and numbers

bool Same(std::string_view A, std::string_view B) {
  // Only ASCII letters are folded, whatever the locale, and other bytes must match exactly. An
  // empty text equals only another empty text, so a missing argument matches no keyword.
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; };
    if (Lower(A[I]) != Lower(B[I])) return false;
  }
  return true;
}

// A decimal number as C writes it, the whole token, finite.
std::optional<double> Number(std::string_view Text) {
  // from_chars takes no leading '+', so a single one is dropped: "+5" is read as "5". "+-5" keeps
  // its plus and is refused below, as is "+" alone.
  if (Text.size() > 1 && Text[0] == '+' && Text[1] != '-' && Text[1] != '+') Text.remove_prefix(1);
  if (Text.empty()) return std::nullopt;
  // from_chars would take "inf" and "nan"; a number starts with a digit,
  // a point or a sign.
  const char First = Text[0] == '-' && Text.size() > 1 ? Text[1] : Text[0];
  // The character after a minus is the one tested: "-.5" passes on its point, while "-inf" fails
  // on its 'i'. A lone "." passes here and fails in from_chars.
  if (!(First >= '0' && First <= '9') && First != '.') return std::nullopt;
  double Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, std::chars_format::general);
  // The number must reach the end of the token: "1.5f" stops at the 'f' and gives nothing. "1e999"
  // is out of range and gives nothing either.
  if (Error != std::errc() || End != Text.data() + Text.size() || !std::isfinite(Value)) return std::nullopt;
  return Value;
}

// Either slash: the games' files write some paths with '\'.
std::string_view DropLeadingSlashes(std::string_view Path) {
  while (!Path.empty() && (Path.front() == '/' || Path.front() == '\\')) Path.remove_prefix(1);
  return Path;
}

// ---------------------------------------------------------------- arguments

// The arguments of a keyword: the tokens after it on its line, up to a
// brace. More than any keyword takes are counted, not kept.
struct TArgs {
  // The longest fixed form, a tcGen vector with its parentheses standing alone, "vector ( 1 0 0 )
  // ( 0 1 0 )", takes 11 places. An animMap has room for its frequency and 15 images.
  static constexpr std::size_t Kept = 16;
  // These are views into the script's text, valid only while that text lives.
  std::array<std::string_view, Kept> Items;
  std::size_t Count = 0;  // kept
  std::size_t Total = 0;  // on the line
  // A missing argument reads as empty, which Same matches to no name and Number refuses. Callers
  // therefore index without checking Count first.
  std::string_view operator[](std::size_t I) const { return I < Count ? Items[I] : std::string_view(); }
};

// Peek leaves the token that ends the arguments for the caller's loop. In "map a.tga }" the brace
// still closes the stage, and a token too long still ends the reading there.
TArgs ReadArgs(TTokenizer& Tokens, int Line) {
  TArgs Args;
  while (Tokens.Peek().Kind == TTokenKind::Word && Tokens.Peek().Line == Line) {
    const TToken T = Tokens.Next();
    if (Args.Count < TArgs::Kept) Args.Items[Args.Count++] = T.Text;
    ++Args.Total;
  }
  return Args;
}

// The arguments from First on, split at parentheses, which are dropped:
// "( 1 0.5 0 )", "(1 0.5 0)" and "1 0.5 0" give the same three numbers.
std::optional<std::vector<double>> Numbers(const TArgs& Args, std::size_t First, std::size_t Count) {
  // Reading stops once Count numbers are found, so whatever follows them on the line is not looked
  // at, even when it is no number.
  std::vector<double> Values;
  for (std::size_t I = First; I < Args.Count && Values.size() < Count; ++I) {
    std::string_view Rest = Args[I];
    // One token can hold several numbers: "(1)(2)" gives 1 and then 2. The inner loop goes on
    // until the token is used up or enough numbers are found.
    while (!Rest.empty() && Values.size() < Count) {
      const std::size_t Start = Rest.find_first_not_of("()");
      // Only parentheses are left, as in a token "(" standing alone; it adds no number and is no
      // error.
      if (Start == std::string_view::npos) break;
      Rest.remove_prefix(Start);
      // Without a further parenthesis the search gives npos, which min turns into the rest of the
      // token. For "0.5)" Stop is 3, so "0.5" is parsed and ")" stays in Rest.
      const std::size_t Stop = std::min(Rest.find_first_of("()"), Rest.size());
      const auto Value = Number(Rest.substr(0, Stop));
      if (!Value) return std::nullopt;
      Values.push_back(*Value);
      Rest.remove_prefix(Stop);
    }
  }
  if (Values.size() < Count) return std::nullopt;
  return Values;
}

std::optional<TWaveFunc> WaveFuncOf(std::string_view Name) {
  static const std::pair<const char*, TWaveFunc> Names[] = {
      {"sin", TWaveFunc::Sin},           {"triangle", TWaveFunc::Triangle},
      {"square", TWaveFunc::Square},     {"sawtooth", TWaveFunc::Sawtooth},
      {"inversesawtooth", TWaveFunc::InverseSawtooth}, {"noise", TWaveFunc::Noise},
  };
  for (const auto& [Text, Func] : Names)
    if (Same(Name, Text)) return Func;
  return std::nullopt;
}

// FUNC BASE AMP PHASE FREQ from argument First on.
std::optional<TWave> WaveOf(const TArgs& Args, std::size_t First) {
  // A missing function name is empty and matches none, so a bare "wave" fails here.
  const auto Func = WaveFuncOf(Args[First]);
  if (!Func) return std::nullopt;
  TWave Wave;
  Wave.Func = *Func;
  // The order of these pointers is the order of the arguments in the script. With First = 1, "wave
  // sin 0.5 0.5 0 1" puts arguments 2 to 5 into Base, Amplitude, Phase and Frequency.
  double* Fields[] = {&Wave.Base, &Wave.Amplitude, &Wave.Phase, &Wave.Frequency};
  for (std::size_t I = 0; I < 4; ++I) {
    // Unlike Numbers, this does not split at parentheses, so a wave written inside them is
    // refused.
    const auto Value = Number(Args[First + 1 + I]);
    if (!Value) return std::nullopt;
    *Fields[I] = *Value;
  }
  return Wave;
}

std::optional<TBlendFactor> BlendFactorOf(std::string_view Name) {
  static const std::pair<const char*, TBlendFactor> Names[] = {
      {"GL_ZERO", TBlendFactor::Zero},
      {"GL_ONE", TBlendFactor::One},
      {"GL_DST_COLOR", TBlendFactor::DstColor},
      {"GL_ONE_MINUS_DST_COLOR", TBlendFactor::OneMinusDstColor},
      {"GL_SRC_ALPHA", TBlendFactor::SrcAlpha},
      {"GL_ONE_MINUS_SRC_ALPHA", TBlendFactor::OneMinusSrcAlpha},
      {"GL_DST_ALPHA", TBlendFactor::DstAlpha},
      {"GL_ONE_MINUS_DST_ALPHA", TBlendFactor::OneMinusDstAlpha},
      {"GL_SRC_COLOR", TBlendFactor::SrcColor},
      {"GL_ONE_MINUS_SRC_COLOR", TBlendFactor::OneMinusSrcColor},
      {"GL_SRC_ALPHA_SATURATE", TBlendFactor::SrcAlphaSaturate},
  };
  for (const auto& [Text, Factor] : Names)
    if (Same(Name, Text)) return Factor;
  return std::nullopt;
}

// ---------------------------------------------------------------- the reader

std::string Note(std::string_view Text) {
  // A quoted empty word would leave a blank note, so it is shown as its two quotation marks.
  if (Text.empty()) return "\"\"";
  return std::string(Text.substr(0, MaxNoteBytes));
}

void AddIgnored(TShader& Shader, std::string Text) {
  // The cut comes before the comparison, so long notes that differ only past the limit count as
  // one, and a note already cut is found again.
  if (Text.size() > MaxNoteBytes) Text.resize(MaxNoteBytes);
  for (const std::string& Known : Shader.Ignored)
    if (Same(Known, Text)) return;
  // The last place is held for "...": were MaxIgnored 10, nine notes would be stored, the tenth
  // different one would add "...", and later ones would add nothing.
  if (Shader.Ignored.size() + 1 < MaxIgnored) Shader.Ignored.push_back(std::move(Text));
  else if (Shader.Ignored.size() + 1 == MaxIgnored) Shader.Ignored.push_back("...");
}

// The callers change no setting before they report bad arguments, so what an earlier valid keyword
// set stays in force.
void BadArguments(TShader& Shader, std::string_view Keyword) {
  // The suffix is 16 bytes long. Cutting the keyword by that much keeps the suffix whole when
  // AddIgnored applies its limit.
  AddIgnored(Shader, Note(Keyword.substr(0, MaxNoteBytes - 16)) + " (bad arguments)");
}

// Walks the tokens by nesting: Run for the top level, ReadShader inside a shader, ReadStage inside
// a stage. Each inner method starts after its '{' has been taken and consumes its own '}'. When
// ReadShader or ReadStage returns false, the ending is already recorded in Script and the whole
// reading stops.
class TReader {
public:
  TReader(std::span<const std::uint8_t> Bytes, const std::string& Source)
      : Tokens_(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size())), Source_(Source) {}

  void Run(TShaderScript& Script) {
    // The last word at the top level: the name of the shader that a '{'
    // opens.
    TToken Name;
    bool Named = false;
    for (;;) {
      const TToken T = Tokens_.Next();
      switch (T.Kind) {
        case TTokenKind::End: return;
        case TTokenKind::TooLong: return Stop(Script, TScriptEnd::LongToken, T.Line);
        // A stray '}' also forgets the word before it, so in "a } {" the block counts as unnamed.
        case TTokenKind::Close: Named = false; break;
        case TTokenKind::Word:
          // A later word replaces an earlier one: "a b {" opens a shader named b, reported at b's
          // line.
          Name = T;
          Named = true;
          break;
        case TTokenKind::Open: {
          if (!Named) {
            // A block without a name is passed over with everything nested in it, and reading goes
            // on after its '}'.
            if (!SkipBlock(Script, T.Line, true)) return;
            break;
          }
          // The limit is tested only when another named block opens, so a script with exactly
          // MaxShadersPerScript shaders still ends normally.
          if (Script.Shaders.size() >= MaxShadersPerScript) return Stop(Script, TScriptEnd::TooManyShaders, Name.Line);
          TShader Shader;
          Shader.Name = std::string(Name.Text);
          Shader.From = Source_;
          Shader.Line = Name.Line;
          // The name is used up here; a second '{' straight after this shader's '}' opens an
          // unnamed block.
          Named = false;
          // A shader that is not read to its '}' is dropped whole, while those before it stay in
          // Script.
          if (!ReadShader(Script, Shader)) return;
          Script.Shaders.push_back(std::move(Shader));
          // Updated after each push, so the count is right however the reading ends later.
          Script.Kept = Script.Shaders.size();
          break;
        }
      }
    }
  }

private:
  void Stop(TShaderScript& Script, TScriptEnd End, int Line) {
    Script.End = End;
    Script.Line = Line;
  }

  // After a '{' at OpenLine: reads to its '}'. False when the file ends
  // first (never closed) or a long token ends it.
  bool SkipBlock(TShaderScript& Script, int OpenLine, bool Unnamed) {
    // The caller has already taken the opening brace. For "{ a { b } c }" Depth goes 1, 2, 1, 0
    // and the last brace returns true.
    std::size_t Depth = 1;
    for (;;) {
      const TToken T = Tokens_.Next();
      if (T.Kind == TTokenKind::End) {
        // For a block inside a stage nothing is recorded at the end of the file: ReadStage then
        // reports the enclosing shader as the one not closed.
        if (Unnamed) {
          Stop(Script, TScriptEnd::NotClosed, OpenLine);
          Script.UnclosedBlock = true;
        }
        return false;
      }
      if (T.Kind == TTokenKind::TooLong) {
        Stop(Script, TScriptEnd::LongToken, T.Line);
        return false;
      }
      if (T.Kind == TTokenKind::Open) ++Depth;
      if (T.Kind == TTokenKind::Close && --Depth == 0) return true;
    }
  }

  bool Unclosed(TShaderScript& Script, const TShader& Shader) {
    // The place given is the shader's name, not the end of the file, since the missing brace could
    // belong anywhere after it. Returning false lets callers pass the result straight on.
    Stop(Script, TScriptEnd::NotClosed, Shader.Line);
    Script.Unclosed = Shader.Name;
    return false;
  }

  bool ReadShader(TShaderScript& Script, TShader& Shader) {
    for (;;) {
      const TToken T = Tokens_.Next();
      switch (T.Kind) {
        case TTokenKind::End: return Unclosed(Script, Shader);
        case TTokenKind::TooLong: Stop(Script, TScriptEnd::LongToken, T.Line); return false;
        case TTokenKind::Close: return true;
        case TTokenKind::Open:
          if (!ReadStage(Script, Shader)) return false;
          break;
        // The arguments are taken off the line before the keyword is looked at, so those of an
        // unknown keyword are not mistaken for keywords themselves.
        case TTokenKind::Word: Global(Shader, T.Text, ReadArgs(Tokens_, T.Line)); break;
      }
    }
  }

  bool ReadStage(TShaderScript& Script, TShader& Shader) {
    // The stage is built apart and joins the shader only after its '}', so Shader never holds half
    // a stage.
    TShaderStage Stage;
    // Follows the last valid map, clampMap or animMap: "map $lightmap" and then "map a.tga" in one
    // stage keeps the stage.
    bool Lightmap = false;
    for (;;) {
      const TToken T = Tokens_.Next();
      if (T.Kind == TTokenKind::End) return Unclosed(Script, Shader);
      if (T.Kind == TTokenKind::TooLong) {
        Stop(Script, TScriptEnd::LongToken, T.Line);
        return false;
      }
      if (T.Kind == TTokenKind::Close) break;
      if (T.Kind == TTokenKind::Open) {
        // SkipBlock has recorded the ending itself for a long token. Its other failure is the end
        // of the file, which Unclosed has to record, so the two are told apart by Script.End.
        if (!SkipBlock(Script, T.Line, false)) return Script.End == TScriptEnd::LongToken ? false : Unclosed(Script, Shader);
        AddIgnored(Shader, "{ (block in a stage)");
        continue;
      }
      StageKeyword(Shader, Stage, Lightmap, T.Text, ReadArgs(Tokens_, T.Line));
    }
    // Tested before the limit, so a lightmap stage takes no place among the MaxStages stages and
    // is noted for what it is.
    if (Lightmap) AddIgnored(Shader, "map $lightmap (stage left out)");
    else if (Shader.Stages.size() >= MaxStages) AddIgnored(Shader, "stage (more than " + std::to_string(MaxStages) + ")");
    else Shader.Stages.push_back(std::move(Stage));
    return true;
  }

  // ---------------------------------------------------------------- global keywords

  static void Global(TShader& Shader, std::string_view Keyword, const TArgs& Args) {
    // A word that is not known leaves Cull as it was, and so does "cull" without an argument.
    if (Same(Keyword, "cull")) {
      if (Same(Args[0], "front")) Shader.Cull = TCull::Front;
      else if (Same(Args[0], "back")) Shader.Cull = TCull::Back;
      else if (Same(Args[0], "disable") || Same(Args[0], "none") || Same(Args[0], "twosided")) Shader.Cull = TCull::None;
      else BadArguments(Shader, Keyword);
    } else if (Same(Keyword, "surfaceparm")) {
      if (Args.Count == 0) BadArguments(Shader, Keyword);
      else if (Same(Args[0], "nodraw")) Shader.NoDraw = true;
      else AddIgnored(Shader, std::string(Keyword) + " " + Note(Args[0]));
    } else if (Same(Keyword, "sort")) {
      static const std::pair<const char*, double> Names[] = {
          {"portal", 1},     {"sky", 2},    {"opaque", 3},     {"decal", 4},    {"seeThrough", 5},
          {"banner", 6},     {"underwater", 8}, {"additive", 9}, {"nearest", 16},
      };
      // The argument may be a number or a name: "sort 9" and "sort additive" both give 9. No name
      // reads as a number, so the two ways cannot clash.
      std::optional<double> Value = Number(Args[0]);
      for (const auto& [Name, Sort] : Names)
        if (Same(Args[0], Name)) Value = Sort;
      if (!Value) return BadArguments(Shader, Keyword);
      Shader.Sort = *Value;
      Shader.SortGiven = true;
    } else if (Same(Keyword, "nomipmaps") || Same(Keyword, "nopicmip")) {
      Shader.NoMipmaps = true;
    } else {
      // deformVertexes, polygonOffset, the tools' keywords and everything
      // unknown.
      AddIgnored(Shader, Note(Keyword));
    }
  }

  // ---------------------------------------------------------------- stage keywords

  static void StageKeyword(TShader& Shader, TShaderStage& Stage, bool& Lightmap, std::string_view Keyword,
                           const TArgs& Args) {
    if (Same(Keyword, "map") || Same(Keyword, "clampMap")) {
      const std::string_view Path = DropLeadingSlashes(Args[0]);
      // Tested before the stage is touched, so a map without a path, or with slashes alone, leaves
      // an earlier image in place.
      if (Path.empty()) return BadArguments(Shader, Keyword);
      // A later image keyword replaces an earlier one entirely; without this, the images of an
      // animMap before it would stay in the list.
      Stage.Images.clear();
      Stage.AnimFrequency = 0;
      Stage.Clamp = Same(Keyword, "clampMap");
      // Compared after the leading slashes are gone, so "/$lightmap" counts too. The name is still
      // stored as an image below, which does no harm because ReadStage leaves the stage out unless
      // a later keyword replaces it.
      Lightmap = Same(Path, "$lightmap");
      if (Same(Path, "$whiteimage")) {
        Stage.Image = TStageImage::White;
      } else {
        Stage.Image = TStageImage::Image;
        Stage.Images.push_back(ForwardSlashes(Path));
      }
    } else if (Same(Keyword, "animMap")) {
      const auto Frequency = Number(Args[0]);
      std::vector<std::string> Images;
      for (std::size_t I = 1; I < Args.Count && Images.size() < MaxAnimImages; ++I) {
        const std::string_view Path = DropLeadingSlashes(Args[I]);
        // A path made of slashes alone is passed over and uses up none of the MaxAnimImages
        // places.
        if (!Path.empty()) Images.push_back(ForwardSlashes(Path));
      }
      if (!Frequency || Images.empty()) return BadArguments(Shader, Keyword);
      // A valid frequency means Total is at least 1, so the subtraction cannot wrap. Total is used
      // rather than Count because ReadArgs stops keeping arguments at its own limit.
      if (Args.Total - 1 > MaxAnimImages)
        AddIgnored(Shader, "animMap (more than " + std::to_string(MaxAnimImages) + " images)");
      Stage.Image = TStageImage::Anim;
      Stage.Images = std::move(Images);
      Stage.AnimFrequency = *Frequency;
      Stage.Clamp = false;
      Lightmap = false;
    } else if (Same(Keyword, "blendFunc")) {
      if (Same(Args[0], "add")) {
        Stage.BlendSource = TBlendFactor::One, Stage.BlendDest = TBlendFactor::One;
      } else if (Same(Args[0], "filter")) {
        Stage.BlendSource = TBlendFactor::DstColor, Stage.BlendDest = TBlendFactor::Zero;
      } else if (Same(Args[0], "blend")) {
        Stage.BlendSource = TBlendFactor::SrcAlpha, Stage.BlendDest = TBlendFactor::OneMinusSrcAlpha;
      } else {
        // Both factors are needed: "blendFunc GL_ONE" alone leaves the second empty and is
        // refused, with neither factor changed.
        const auto Source = BlendFactorOf(Args[0]), Dest = BlendFactorOf(Args[1]);
        // SRC_ALPHA_SATURATE is a source factor only.
        if (!Source || !Dest || *Dest == TBlendFactor::SrcAlphaSaturate) return BadArguments(Shader, Keyword);
        Stage.BlendSource = *Source, Stage.BlendDest = *Dest;
      }
    } else if (Same(Keyword, "alphaFunc")) {
      if (Same(Args[0], "GT0")) Stage.AlphaFunc = TAlphaFunc::GT0;
      else if (Same(Args[0], "LT128")) Stage.AlphaFunc = TAlphaFunc::LT128;
      else if (Same(Args[0], "GE128")) Stage.AlphaFunc = TAlphaFunc::GE128;
      else BadArguments(Shader, Keyword);
    } else if (Same(Keyword, "depthFunc")) {
      if (Same(Args[0], "lequal")) Stage.DepthFunc = TDepthFunc::LEqual;
      else if (Same(Args[0], "equal")) Stage.DepthFunc = TDepthFunc::Equal;
      else BadArguments(Shader, Keyword);
    } else if (Same(Keyword, "depthWrite")) {
      Stage.DepthWrite = true;
    } else if (Same(Keyword, "detail")) {
      Stage.Detail = true;
    } else if (Same(Keyword, "rgbGen")) {
      if (!RGBGen(Stage.RGBGen, Args)) BadArguments(Shader, Keyword);
    } else if (Same(Keyword, "alphaGen")) {
      if (!AlphaGen(Stage.AlphaGen, Args)) BadArguments(Shader, Keyword);
    } else if (Same(Keyword, "tcGen")) {
      if (!TcGen(Stage.TcGen, Args)) BadArguments(Shader, Keyword);
    } else if (Same(Keyword, "tcMod")) {
      if (Same(Args[0], "entityTranslate")) return;  // does nothing on a model
      // The arguments are checked before the limit, so a faulty tcMod is noted as such even when
      // the list is full.
      const auto Mod = TcMod(Args);
      if (!Mod) return BadArguments(Shader, Keyword);
      if (Stage.TcMods.size() >= MaxTcMods)
        return AddIgnored(Shader, std::string(Keyword) + " (more than " + std::to_string(MaxTcMods) + ")");
      // The order in the script is kept, because it changes the result: scaling 0.5 by 2 and then
      // adding 0.25 gives 1.25, the other way round 1.5.
      Stage.TcMods.push_back(*Mod);
    } else {
      AddIgnored(Shader, Note(Keyword));
    }
  }

  // Returns false without touching Gen. On success Gen is reset first, so a constant or wave from
  // an earlier rgbGen in the stage does not linger.
  static bool RGBGen(TRGBGen& Gen, const TArgs& Args) {
    static const std::pair<const char*, TRGBGenKind> Plain[] = {
        {"identity", TRGBGenKind::Identity},
        {"identityLighting", TRGBGenKind::IdentityLighting},
        {"lightingDiffuse", TRGBGenKind::LightingDiffuse},
        {"entity", TRGBGenKind::Entity},
        {"vertex", TRGBGenKind::Vertex},
        {"exactVertex", TRGBGenKind::ExactVertex},
        {"oneMinusEntity", TRGBGenKind::OneMinusEntity},
        {"oneMinusVertex", TRGBGenKind::OneMinusVertex},
    };
    for (const auto& [Name, Kind] : Plain)
      if (Same(Args[0], Name)) {
        Gen = TRGBGen{};
        Gen.Kind = Kind;
        return true;
      }
    if (Same(Args[0], "const")) {
      // "const ( 1 0.5 0 )" gives red 1, green 0.5 and blue 0. Values outside 0 to 1 are stored as
      // written.
      const auto Values = Numbers(Args, 1, 3);
      if (!Values) return false;
      Gen = TRGBGen{};
      Gen.Kind = TRGBGenKind::Const;
      std::copy_n(Values->begin(), 3, Gen.Const.begin());
      return true;
    }
    if (Same(Args[0], "wave")) {
      const auto Wave = WaveOf(Args, 1);
      if (!Wave) return false;
      Gen = TRGBGen{};
      Gen.Kind = TRGBGenKind::Wave;
      Gen.Wave = *Wave;
      return true;
    }
    return false;
  }

  static bool AlphaGen(TAlphaGen& Gen, const TArgs& Args) {
    static const std::pair<const char*, TAlphaGenKind> Plain[] = {
        {"identity", TAlphaGenKind::Identity},
        {"entity", TAlphaGenKind::Entity},
        {"vertex", TAlphaGenKind::Vertex},
        {"portal", TAlphaGenKind::Portal},
        {"lightingSpecular", TAlphaGenKind::LightingSpecular},
        {"oneMinusEntity", TAlphaGenKind::OneMinusEntity},
    };
    for (const auto& [Name, Kind] : Plain)
      if (Same(Args[0], Name)) {
        Gen = TAlphaGen{};
        Gen.Kind = Kind;
        return true;
      }
    if (Same(Args[0], "const")) {
      // Numbers rather than Number is used even for a single value, so "const ( 0.5 )" works like
      // "const 0.5".
      const auto Values = Numbers(Args, 1, 1);
      if (!Values) return false;
      Gen = TAlphaGen{};
      Gen.Kind = TAlphaGenKind::Const;
      Gen.Const = (*Values)[0];
      return true;
    }
    if (Same(Args[0], "wave")) {
      const auto Wave = WaveOf(Args, 1);
      if (!Wave) return false;
      Gen = TAlphaGen{};
      Gen.Kind = TAlphaGenKind::Wave;
      Gen.Wave = *Wave;
      return true;
    }
    return false;
  }

  static bool TcGen(TTcGen& Gen, const TArgs& Args) {
    if (Same(Args[0], "base") || Same(Args[0], "texture") || Same(Args[0], "lightmap")) {
      // All three names give the same default, which also undoes an earlier tcGen in the stage.
      Gen = TTcGen{};
      return true;
    }
    if (Same(Args[0], "environment")) {
      Gen = TTcGen{};
      Gen.Kind = TTcGenKind::Environment;
      return true;
    }
    if (Same(Args[0], "vector")) {
      // The six numbers are one run in which parentheses do not matter: "( 1 0 0 ) ( 0 1 0 )"
      // gives S = 1 0 0 and T = 0 1 0.
      const auto Values = Numbers(Args, 1, 6);
      if (!Values) return false;
      Gen.Kind = TTcGenKind::Vector;
      std::copy_n(Values->begin(), 3, Gen.S.begin());
      std::copy_n(Values->begin() + 3, 3, Gen.T.begin());
      return true;
    }
    return false;
  }

  static std::optional<TTcMod> TcMod(const TArgs& Args) {
    TTcMod Mod;
    // Fills Values from argument 1 on, after the kind's name. A failure can leave some of them
    // set, but Mod is then discarded.
    auto Take = [&](std::size_t Count) {
      for (std::size_t I = 0; I < Count; ++I) {
        const auto Value = Number(Args[1 + I]);
        if (!Value) return false;
        Mod.Values[I] = *Value;
      }
      return true;
    };
    if (Same(Args[0], "scale") || Same(Args[0], "scroll")) {
      Mod.Kind = Same(Args[0], "scale") ? TTcModKind::Scale : TTcModKind::Scroll;
      if (!Take(2)) return std::nullopt;
    } else if (Same(Args[0], "rotate")) {
      Mod.Kind = TTcModKind::Rotate;
      if (!Take(1)) return std::nullopt;
    } else if (Same(Args[0], "transform")) {
      Mod.Kind = TTcModKind::Transform;
      if (!Take(6)) return std::nullopt;
    } else if (Same(Args[0], "stretch")) {
      Mod.Kind = TTcModKind::Stretch;
      const auto Wave = WaveOf(Args, 1);
      if (!Wave) return std::nullopt;
      Mod.Wave = *Wave;
    } else if (Same(Args[0], "turb")) {
      // BASE AMP PHASE FREQ; a wave name before them is passed over.
      Mod.Kind = TTcModKind::Turb;
      // "turb 0 0.1 0 1" starts at argument 1 and "turb sin 0 0.1 0 1" at argument 2; both store
      // the same four numbers. The name itself is not stored.
      const std::size_t First = WaveFuncOf(Args[1]) ? 2 : 1;
      double* Fields[] = {&Mod.Wave.Base, &Mod.Wave.Amplitude, &Mod.Wave.Phase, &Mod.Wave.Frequency};
      for (std::size_t I = 0; I < 4; ++I) {
        const auto Value = Number(Args[First + I]);
        if (!Value) return std::nullopt;
        *Fields[I] = *Value;
      }
    } else {
      return std::nullopt;
    }
    return Mod;
  }

  TTokenizer Tokens_;
  // Held by reference, so the caller's string must outlive the reader.
  const std::string& Source_;
};

}  // namespace

void ReadShaderText(std::span<const std::uint8_t> Bytes, const std::string& Source, TShaderScript& Script) {
  // The reader lives for this one call. Names, image paths and notes are copied into strings, so
  // Script does not depend on Bytes afterwards.
  TReader(Bytes, Source).Run(Script);
}

// Leading slashes are dropped first, so "/a/b" and "a/b" give the same key.
std::string ShaderKey(std::string_view Name) { return ForwardSlashes(LowerCase(DropLeadingSlashes(Name))); }

std::string ShaderNameOfSkinPath(std::string_view Path) {
  Path = DropLeadingSlashes(Path);
  const std::size_t Slash = Path.find_last_of("/\\");
  const std::size_t PartStart = Slash == std::string_view::npos ? 0 : Slash + 1;
  const std::size_t Dot = Path.rfind('.');
  // The dot must come after the first character of the last part. "models/a.tga" becomes
  // "models/a", while "models/a.b/skin" keeps its folder's dot and "models/.tga" stays whole. Only
  // the last extension goes: "a.b.tga" gives "a.b".
  if (Dot != std::string_view::npos && Dot > PartStart) Path = Path.substr(0, Dot);
  return std::string(Path);
}
