/*
 * Plain text work on paths, with no state and no disk access. IsPartName and IsDataPath keep one
 * rule, for a single part and for a whole path, so a change to what is refused belongs in both.
 * The other functions refuse nothing and take any text.
 */
#include "DataPaths.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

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

std::string WithoutLeadingSlashes(std::string_view Path) {
  const std::size_t First = Path.find_first_not_of('/');
  return First == std::string_view::npos ? std::string() : std::string(Path.substr(First));
}

std::string LastPart(std::string_view Path) {
  const std::size_t Slash = Path.rfind('/');
  return std::string(Slash == std::string_view::npos ? Path : Path.substr(Slash + 1));
}

// The views point into Path's own characters and must not outlive them. Empty parts are kept:
// "a//b" gives "a", "" and "b", and an empty path gives one empty part.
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
  // The length 4 keeps the NUL in the set, where the literal alone would end before it.
  return !Part.empty() && Part != "." && Part != ".." && Part.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool IsDataPath(std::string_view Path) {
  // In one pass over a table of the bytes that matter: it is asked of
  // every name of every archive.
  enum : std::uint8_t { Plain, Slash, Dot, Bad };
  static constexpr auto Kinds = [] {
    std::array<std::uint8_t, 256> K{};
    K['/'] = Slash, K['.'] = Dot, K['\\'] = Bad, K[':'] = Bad, K[0] = Bad;
    return K;
  }();
  if (Path.empty()) return false;
  std::size_t Start = 0, Dots = 0;  // the part's start, and the dots it holds
  for (std::size_t I = 0; I < Path.size(); ++I) {
    // Without the cast, a byte above 127 would index below the table where char is signed.
    const std::uint8_t Kind = Kinds[static_cast<unsigned char>(Path[I])];
    if (Kind == Plain) continue;
    if (Kind == Bad) return false;
    if (Kind == Dot) {
      ++Dots;
      continue;
    }
    // A part ends: not empty, not "." or "..".
    if (I == Start || (Dots == I - Start && Dots <= 2)) return false;
    Start = I + 1;
    Dots = 0;
  }
  // No '/' ends the last part, so it is checked here; a trailing '/' leaves Last at 0.
  const std::size_t Last = Path.size() - Start;
  return Last != 0 && !(Dots == Last && Dots <= 2);
}
