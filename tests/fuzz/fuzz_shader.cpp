// libFuzzer entry: a shader script read, walked, evaluated and looked up.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fuzz::TInput Input(Data, Size);
  fuzz::Check(fuzz::RunShader(Input));
  return 0;
}
