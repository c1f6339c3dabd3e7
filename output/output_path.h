// The path the MCU output routines take: the reference code alone, or the
// vector kernels of an instruction set for the MCUs they can take.
#pragma once

#include "cpu/code_path.h"

// default_code_path() until another is selected (by tests and benchmarks); a
// path that is not available is refused.
CodePath output_path();
bool select_output_path(CodePath path);
