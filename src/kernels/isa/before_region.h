// What each isa/*.cpp includes before its region compiled for an
// instruction set: every header with code of its own, so that no inline
// function of theirs is emitted with instructions not every processor runs.
#ifndef VELUMOR_KERNELS_ISA_BEFORE_REGION_H
#define VELUMOR_KERNELS_ISA_BEFORE_REGION_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "common/aligned_array.h"
#include "kernels/isa/vector_code.h"

// The vectors never cross a call between code compiled for different sets,
// so GCC's note that their calling convention differs does not apply. GCC
// 12 also takes the deliberately undefined source vectors inside some
// intrinsics for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#endif
