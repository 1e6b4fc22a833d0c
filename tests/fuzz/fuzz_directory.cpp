// libFuzzer entry: the input's central directory read by the program's own
// reader and by libzip, and the input read as an archive both ways.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fuzz::TInput Input(Data, Size);
  fuzz::Check(fuzz::RunDirectory(Input));
  return 0;
}
