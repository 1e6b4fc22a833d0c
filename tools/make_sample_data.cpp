// Writes the program's sample data into a folder: the room textures and
// the sample player. With --weapon, writes the sample weapon instead, into
// a folder of its own that is a data root (models/weapons2/, scripts/):
// scripts/make-packs puts it into the example packs.
#include "SampleData.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  const bool Weapon = argc == 3 && std::string(argv[1]) == "--weapon";
  if (argc != 2 && !Weapon) {
    std::fprintf(stderr, "usage: make_sample_data FOLDER\n       make_sample_data --weapon FOLDER\n");
    return 2;
  }
  try {
    const char* Folder = argv[argc - 1];
    std::filesystem::create_directories(Folder);
    if (Weapon) {
      sample::WriteSampleWeapon(Folder);
    } else {
      sample::WriteRoomTextures(Folder);
      sample::WriteSamplePlayer(Folder);
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "make_sample_data: %s\n", E.what());
    return 1;
  }
  return 0;
}
