// One libFuzzer target; QAX_FUZZ_ENTRY names its entry point.
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return QAX_FUZZ_ENTRY(data, size); }
