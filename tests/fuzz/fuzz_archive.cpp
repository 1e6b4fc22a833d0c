// libFuzzer entry: the input opened as a .pk3 archive, listed, and every
// entry found and read.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fuzz::TInput Input(Data, Size);
  fuzz::Check(fuzz::RunArchive(Input));
  return 0;
}
