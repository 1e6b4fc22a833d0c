// The weapon's tests' shared helpers (WeaponTestSupport.h).
#include "WeaponTestSupport.h"

#include "SampleWriters.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace weapontest {

// Gathers the sample's files into a map, which orders them by path. A path listed twice would keep
// the data that came last.
std::map<std::string, TBytes> SampleWeaponFiles() {
  std::map<std::string, TBytes> Files;
  for (auto& [Path, Data] : sample::SampleWeaponFiles()) Files[Path] = Data;
  return Files;
}

void WriteArchive(const fs::path& File, const TFiles& Members) {
  std::vector<sample::TZipEntry> Entries;
  for (const auto& [Name, Data] : Members) Entries.push_back({Name, Data});
  // The archive's folder is made first; it is no error when it exists already.
  fs::create_directories(File.parent_path());
  sample::WriteFile(File.string(), sample::EncodeZip(Entries));
}

sample::TPicture Picture(int Width, std::uint8_t Grey) {
  // Two rows of three bytes a pixel: a Width of 4 gives 24 bytes, all Grey.
  return sample::TPicture{Width, 2, TBytes(std::size_t(Width) * 2 * 3, Grey)};
}

TMD3MeshLayout Triangle(const std::string& Name, std::vector<std::string> Shaders, std::int16_t Y) {
  TMD3MeshLayout M;
  M.Name = Name;
  M.Shaders = std::move(Shaders);
  M.NumFrames = 1;
  M.NumVerts = 3;
  M.Triangles = {{0, 1, 2}};
  M.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  // MD3 positions count in 64ths of a unit, so 640 is 10 units. The cast is needed because Y + 640
  // is an int, which braces won't narrow.
  M.Vertices = {{0, Y, 0, {0, 0}}, {640, Y, 0, {0, 0}}, {0, std::int16_t(Y + 640), 0, {0, 0}}};
  return M;
}

}  // namespace weapontest
