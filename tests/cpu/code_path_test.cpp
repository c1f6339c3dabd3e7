/*
 * Checks that the default, the transform and the output all settle on the same code path.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "cpu/code_path.h"
#include "output/output_path.h"
#include "transform/idct_batch.h"

namespace {

bool reference_asked()
{
    const char* value = std::getenv("ORVANE_REFERENCE");
    return value != nullptr && std::string(value) == "1";
}

// Registered twice by CMake: once as the program starts normally, once with
// ORVANE_REFERENCE=1.
TEST(CodePath, TheFastestAvailablePathUnlessTheReferenceIsAsked)
{
    // AVX2 is tried last and overrides SSE2, so a processor with both expects avx2 and one with
    // neither keeps the reference.
    CodePath expected = CodePath::reference;
    if (!reference_asked()) {
        if (code_path_available(CodePath::sse2))
            expected = CodePath::sse2;
        if (code_path_available(CodePath::avx2))
            expected = CodePath::avx2;
    }
    EXPECT_EQ(default_code_path(), expected);
    EXPECT_EQ(transform_path(), expected);
    EXPECT_EQ(output_path(), expected);
}

}  // namespace
