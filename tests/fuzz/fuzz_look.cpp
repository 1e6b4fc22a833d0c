// libFuzzer entry: a shader script drawn in the game look on a fixed player.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fuzz::TInput Input(Data, Size);
  fuzz::Check(fuzz::RunLook(Input));
  return 0;
}
