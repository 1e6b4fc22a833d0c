// What the data-file stack's tests share: archives written from their members, and a path read through a stack.
#pragma once

#include "DataFiles.h"
#include "TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datafilestest {

struct TMember {
  std::string Name;
  std::string Data;
  bool Stored = false;
};

// Writes an archive (members deflated unless stored) and gives its bytes.
TBytes WriteArchive(const std::string& FileName, const std::vector<TMember>& Members);

std::string Text(const std::vector<std::uint8_t>& Bytes);

// The text of a path read through the stack, or "(none)".
std::string ReadText(const TDataFiles& Files, const std::string& Path);

}  // namespace datafilestest
