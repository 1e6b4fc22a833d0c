// Writes the program's sample data into a folder: the room textures and
// the sample player.
#include "SampleData.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_data FOLDER\n");
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    sample::WriteRoomTextures(argv[1]);
    sample::WriteSamplePlayer(argv[1]);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "make_sample_data: %s\n", E.what());
    return 1;
  }
  return 0;
}
