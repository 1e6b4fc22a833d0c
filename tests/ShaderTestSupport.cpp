// The shader tests' shared helpers (ShaderTestSupport.h): a script read from its text, a shader's body, a stage.
#include "ShaderTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>

namespace shadertest {

TShaderScript Parse(const std::string& Text, const std::string& Source) {
  TShaderScript Script;
  const TReadResult Read =
      ParseShaderScript(std::span(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()), Source, Script);
  // Read to its end, or cut short with the reason its report line gives.
  EXPECT_FALSE(Read.IsBroken());
  EXPECT_EQ(static_cast<bool>(Read), Script.End == TScriptEnd::Complete);
  if (const std::optional<std::string> Line = ScriptReportLine(Script)) {
    EXPECT_TRUE(Line->ends_with(": " + Read.Reason));
  }
  return Script;
}

TShader One(const std::string& Body) {
  const TShaderScript Script = Parse("x {\n" + Body + "\n}\n");
  EXPECT_EQ(Script.End, TScriptEnd::Complete) << Body;
  EXPECT_EQ(Script.Shaders.size(), 1u) << Body;
  return Script.Shaders.empty() ? TShader{} : Script.Shaders.front();
}

TStageResult StageOf(const std::string& Lines) {
  const TShader S = One("{\n" + Lines + "\n}");
  return {S.Stages.empty() ? TShaderStage{} : S.Stages.front(), S.Ignored, S.Stages.size()};
}

TNotes Bad(const std::string& Keyword) { return {Keyword + " (bad arguments)"}; }

}  // namespace shadertest
