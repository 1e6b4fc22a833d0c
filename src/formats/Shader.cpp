#include "Shader.h"

#include "RunTime.h"
#include "ShaderReader.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

std::string Plural(std::size_t Count, const char* Word) {
  return std::to_string(Count) + " " + Word + (Count == 1 ? "" : "s");
}

// Bytes of names and notes as the report prints them: control bytes
// (which a quoted name may hold) become '?'.
std::string Printable(std::string_view Text) {
  std::string Out(Text);
  for (char& C : Out)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) C = '?';
  return Out;
}

}  // namespace

// ---------------------------------------------------------------- rules

bool StageBlends(const TShaderStage& Stage) {
  return !(Stage.BlendSource == TBlendFactor::One && Stage.BlendDest == TBlendFactor::Zero);
}

bool StageWritesDepth(const TShaderStage& Stage) { return !StageBlends(Stage) || Stage.DepthWrite; }

double ShaderSort(const TShader& Shader) {
  if (Shader.SortGiven) return Shader.Sort;
  if (!Shader.Stages.empty() && StageBlends(Shader.Stages.front()) && !Shader.Stages.front().DepthWrite) return 9;
  return 3;
}

TReadResult ParseShaderScript(std::span<const std::uint8_t> Bytes, const std::string& Source, TShaderScript& Script) {
  return GuardRead([&] {
    Script = TShaderScript{};
    Script.Name = Source;
    Script.Bytes = Bytes.size();
    if (Bytes.size() > MaxScriptBytes)
      Script.End = TScriptEnd::TooLarge;
    else
      ReadShaderText(Bytes, Source, Script);
    if (Script.End == TScriptEnd::Complete) return TReadResult::Read();
    return TReadResult::Rejected(ScriptEndReason(Script));
  });
}

// ---------------------------------------------------------------- library

void TShaderLibrary::Load(const TDataFiles& Files, const std::function<std::string(const TDataFile&)>& NameOf) {
  Shaders_.clear();
  Scripts_.clear();
  std::vector<std::string> Names;
  for (const std::string& Entry : Files.List("scripts/")) {
    const std::string Lower = LowerCase(Entry);
    if (Lower.size() > 7 && Lower.compare(Lower.size() - 7, 7, ".shader") == 0) Names.push_back(Entry);
  }
  std::sort(Names.begin(), Names.end(),
            [](const std::string& A, const std::string& B) { return LowerCase(A) < LowerCase(B); });
  for (const std::string& Name : Names) {
    const std::optional<TDataFile> File = Files.Find("scripts/" + Name);
    if (!File) continue;
    TShaderScript Script;
    Script.Name = NameOf ? NameOf(*File) : File->Name();
    if (const auto Size = Files.Size(*File); Size && *Size > MaxScriptBytes) {
      Script.End = TScriptEnd::TooLarge;
      Script.Bytes = *Size;
      Scripts_.push_back(std::move(Script));
      continue;
    }
    std::vector<std::uint8_t> Bytes;
    try {
      Bytes = Files.Read(*File);
    } catch (const Exception& E) {
      Script.End = TScriptEnd::Unreadable;
      Script.Error = E.what();
      Scripts_.push_back(std::move(Script));
      continue;
    }
    const std::string ScriptName = Script.Name;
    const TReadResult Read = ParseShaderScript(Bytes, ScriptName, Script);
    if (Read.IsBroken()) throw ELoadError(TLoadPlace{ScriptName, 0}, Read.Reason);
    Bytes = {};
    std::size_t Taken = 0;
    for (TShader& Shader : Script.Shaders) {
      std::string Key = ShaderKey(Shader.Name);
      if (auto It = Shaders_.find(Key); It != Shaders_.end()) {
        It->second = std::move(Shader);
      } else if (Shaders_.size() >= MaxLibraryShaders) {
        Script.End = TScriptEnd::TooManyInAll;
        Script.Line = Shader.Line;
        Script.Unclosed.clear();
        Script.UnclosedBlock = false;
        break;
      } else {
        Shaders_.emplace(std::move(Key), std::move(Shader));
      }
      ++Taken;
    }
    Script.Kept = Taken;
    Script.Shaders = {};
    Scripts_.push_back(std::move(Script));
  }
}

const TShader* TShaderLibrary::Find(std::string_view Name) const {
  const auto It = Shaders_.find(ShaderKey(Name));
  return It == Shaders_.end() ? nullptr : &It->second;
}

std::vector<std::string> TShaderLibrary::ReportLines() const {
  std::vector<std::string> Lines;
  for (const TShaderScript& Script : Scripts_)
    if (auto Line = ScriptReportLine(Script)) Lines.push_back(std::move(*Line));
  return Lines;
}

// ---------------------------------------------------------------- load report

std::string ScriptEndReason(const TShaderScript& Script) {
  const std::string At = "cut short at line " + std::to_string(Script.Line) + ", ";
  const std::string Kept = "(" + Plural(Script.Kept, "shader") + " kept before it)";
  switch (Script.End) {
    case TScriptEnd::Complete: return {};
    case TScriptEnd::NotClosed:
      return At + (Script.UnclosedBlock ? std::string("a block") : "shader " + Printable(Script.Unclosed)) +
             " is never closed " + Kept;
    case TScriptEnd::LongToken: return At + "a token longer than " + std::to_string(MaxTokenBytes) + " bytes " + Kept;
    case TScriptEnd::TooManyShaders:
      return At + "more than " + std::to_string(MaxShadersPerScript) + " shaders in one file " + Kept;
    case TScriptEnd::TooManyInAll:
      return At + "more than " + std::to_string(MaxLibraryShaders) + " shaders in all " + Kept;
    case TScriptEnd::TooLarge:
      return "skipped, " + std::to_string(Script.Bytes) + " bytes is more than " + std::to_string(MaxScriptBytes >> 20) +
             " MiB";
    case TScriptEnd::Unreadable: return "skipped (" + Printable(Script.Error) + ")";
  }
  return {};
}

std::string ShaderReportLine(const TShader& Shader) {
  return "shader " + Printable(Shader.Name) + ": " + Plural(Shader.Stages.size(), "stage") + ", from " +
         Printable(Shader.From);
}

std::optional<std::string> ShaderIgnoredLine(const TShader& Shader) {
  if (Shader.Ignored.empty()) return std::nullopt;
  std::string Line = "shader " + Printable(Shader.Name) + ": ignored ";
  for (std::size_t I = 0; I < Shader.Ignored.size(); ++I) Line += (I ? ", " : "") + Printable(Shader.Ignored[I]);
  return Line;
}

std::string ShaderStageLine(const TShader& Shader, std::size_t Stage, std::string_view What) {
  return "shader " + Printable(Shader.Name) + ", stage " + std::to_string(Stage + 1) + ": " + Printable(What);
}

std::optional<std::string> ScriptReportLine(const TShaderScript& Script) {
  const std::string Why = ScriptEndReason(Script);
  if (Why.empty()) return std::nullopt;
  return "script " + Printable(Script.Name) + ": " + Why;
}
