#include "DataPaths.h"

#include <algorithm>

std::string LowerCase(std::string_view Text) {
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Result;
}

std::string ForwardSlashes(std::string_view Path) {
  std::string Result(Path);
  std::replace(Result.begin(), Result.end(), '\\', '/');
  return Result;
}

std::string LastPart(std::string_view Path) {
  const std::size_t Slash = Path.rfind('/');
  return std::string(Slash == std::string_view::npos ? Path : Path.substr(Slash + 1));
}

std::vector<std::string_view> PartsOf(std::string_view Path) {
  std::vector<std::string_view> Parts;
  std::size_t Start = 0;
  while (true) {
    const std::size_t Slash = Path.find('/', Start);
    Parts.push_back(Path.substr(Start, Slash == std::string_view::npos ? std::string_view::npos : Slash - Start));
    if (Slash == std::string_view::npos) return Parts;
    Start = Slash + 1;
  }
}

bool IsPartName(std::string_view Part) {
  return !Part.empty() && Part != "." && Part != ".." && Part.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool IsDataPath(std::string_view Path) {
  if (Path.empty()) return false;
  for (std::string_view Part : PartsOf(Path))
    if (!IsPartName(Part)) return false;
  return true;
}
