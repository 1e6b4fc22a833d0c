// What the shader tests share: a script read from its text, and the one shader or stage of a body.
#pragma once

#include "Shader.h"

#include <cstddef>
#include <string>
#include <vector>

namespace shadertest {

// The script of Text read as the file Source, with what its reading must
// say of it checked.
TShaderScript Parse(const std::string& Text, const std::string& Source = "t.shader");

// The one shader of "x { BODY }", or a failure.
TShader One(const std::string& Body);

// The one stage of "x { { LINES } }" (a default stage when it was left
// out), and what the shader ignored.
struct TStageResult {
  TShaderStage Stage;
  std::vector<std::string> Ignored;
  std::size_t Stages = 0;
};
TStageResult StageOf(const std::string& Lines);

using TNotes = std::vector<std::string>;
inline const TNotes Clean;
TNotes Bad(const std::string& Keyword);

}  // namespace shadertest
