// Kelvarin: an MD3 player in a room with a stencil mirror.
#include "kelvarin_main.h"

#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  try {
    Application.Initialize();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "kelvarin: %s\n", E.what());
    return 1;
  }
  Application.CreateForm(Form1);
  Application.Run();
  return 0;
}
