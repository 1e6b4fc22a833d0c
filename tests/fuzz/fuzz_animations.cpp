// libFuzzer entry: ParseAnimations, every row selected, a few drawn steps.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fuzz::TInput Input(Data, Size);
  fuzz::Check(fuzz::RunAnimations(Input));
  return 0;
}
