// libFuzzer entry: the JPEG reader over the input's bytes, then the texture upload.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fuzz::TInput Input(Data, Size);
  fuzz::Check(fuzz::RunImage(Input, ".jpg"));
  return 0;
}
