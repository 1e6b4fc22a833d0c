// The reader of a shader script's text (Shader.h states its rules), which
// ParseShaderScript runs on a script within its bounds.
#pragma once

#include "Shader.h"

#include <cstdint>
#include <span>
#include <string>

// Reads the shaders of Bytes into Script, which holds the script's name and
// size, and says how the reading ended. Raises only what running out of
// memory raises.
void ReadShaderText(std::span<const std::uint8_t> Bytes, const std::string& Source, TShaderScript& Script);
