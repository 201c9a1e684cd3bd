#pragma once

#include <cstddef>
#include <cstdint>

/// The entry every driver defines: libFuzzer calls it with each input it makes, and the corpus
/// replay that ctest runs calls it with each file of the driver's corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

/// Stops the run when a property that must hold for every input does not: the fuzzer keeps
/// the input as a crash.
#define FUZZ_ASSERT(condition)                                                                     \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            __builtin_trap();                                                                      \
        }                                                                                          \
    } while (false)
