// What the writers share: little-endian fields at a byte offset, and whole files read and written.
#include "SampleWriters.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace sample {

namespace {
// Comparing with the room left, rather than adding At and Size, cannot overflow. The accessors
// call this before touching a byte, so a refused write changes nothing.
void CheckField(const TBytes& Bytes, std::size_t At, std::size_t Size) {
  if (At > Bytes.size() || Bytes.size() - At < Size) throw std::out_of_range("field outside the bytes");
}
}  // namespace

void PutUInt16(TBytes& Bytes, std::size_t At, std::uint16_t Value) {
  CheckField(Bytes, At, 2);
  Bytes[At] = static_cast<std::uint8_t>(Value & 0xFF);
  Bytes[At + 1] = static_cast<std::uint8_t>(Value >> 8);
}

void PutUInt32(TBytes& Bytes, std::size_t At, std::uint32_t Value) {
  CheckField(Bytes, At, 4);
  for (int I = 0; I < 4; ++I) Bytes[At + std::size_t(I)] = static_cast<std::uint8_t>(Value >> (8 * I));
}

std::uint16_t GetUInt16(const TBytes& Bytes, std::size_t At) {
  CheckField(Bytes, At, 2);
  return static_cast<std::uint16_t>(Bytes[At] | Bytes[At + 1] << 8);
}

std::uint32_t GetUInt32(const TBytes& Bytes, std::size_t At) {
  CheckField(Bytes, At, 4);
  // The high half is widened before the shift, so a set top bit never reaches a signed integer.
  return GetUInt16(Bytes, At) | std::uint32_t(GetUInt16(Bytes, At + 2)) << 16;
}

// Binary mode keeps line endings as they are; an empty file gives an empty vector.
TBytes ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + Path);
  return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& Path, const TBytes& Bytes) {
  // A bare file name has no parent path, so no folder is made for it.
  if (const auto Folder = std::filesystem::path(Path).parent_path(); !Folder.empty())
    std::filesystem::create_directories(Folder);
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F) throw std::runtime_error("cannot write " + Path);
  // An empty vector's data() may be null, which fwrite must not be given.
  bool Ok = Bytes.empty() || std::fwrite(Bytes.data(), 1, Bytes.size(), F) == Bytes.size();
  // fclose comes first in the expression so that the file is closed even after a short write. Its
  // result counts too, since buffered bytes may fail to reach the disk only then.
  Ok = std::fclose(F) == 0 && Ok;
  if (!Ok) throw std::runtime_error("cannot write " + Path);
}

}  // namespace sample
