// The one export of the macro library: the host calls Main over and over while the macro runs.
#pragma once

#include <cstdint>

struct MacroState;

// The boundary with the host. The host of this interface is a 32-bit program whose four
// arguments are all 32 bits wide; on a 64-bit system an address does not fit, so the third
// argument (the address of MacroState) is pointer-sized here, and the input record keeps its
// byte layout with the four bytes of an entered angle's address holding a 32-bit handle the
// host resolves (host/input_record.h). The others stay 32-bit; the result is 32-bit.
// runMode: only macroRunState works; action: actFirst, actFinish, actAgain or actSize (low
// byte only); unused: passed on by the host and ignored.
extern "C" __attribute__((visibility("default"))) int32_t Main(int32_t runMode, int32_t action,
                                                               MacroState* state, int32_t unused);
