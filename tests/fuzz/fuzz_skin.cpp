// libFuzzer entry: the input worn as a skin (WearSkinFile) on the fixed player model.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fuzz::TInput Input(Data, Size);
  fuzz::Check(fuzz::RunSkin(Input));
  return 0;
}
