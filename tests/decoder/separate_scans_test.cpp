// Frames sent in separate scans, each fixture beside its interleaved twin:
// the same picture at the same quality, so the same coefficients, and the
// same bytes out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode_helpers.h"

namespace {

std::string fixture(const std::string& name)
{
    return std::string(ORVANE_FIXTURE_DIR) + "/" + name + ".jpg";
}

// The whole DIB block of a decode, or an empty vector after a test failure.
std::vector<uint8_t> decode_fixture(DecoderState& state, const std::string& name, bool gray_only,
                                    SizeMode size_mode)
{
    DecodeResult decoded = load_jpeg(&state, file_request(fixture(name), gray_only, size_mode));
    GlobalHandle dib = decoded.dib;
    if (dib == nullptr) {
        ADD_FAILURE() << name << ": " << decoded.message;
        return {};
    }
    const uint8_t* bytes = global_lock(dib);
    std::vector<uint8_t> copy(bytes, bytes + global_size(dib));
    global_unlock(dib);
    global_free(dib);
    return copy;
}

// Each fixture's twin is the interleaved file of its layout and size.
const char* const SEPARATE_FIXTURES[] = {
    "scans_420_33x31_each",
    "scans_422_33x31_each",
    "scans_444_33x31_each",
    "scans_420_227x149_each",
    "scans_422_227x149_each",
    "scans_444_227x149_each",
    "scans_420_33x31_reversed",
    "scans_422_227x149_reversed",
    "scans_420_33x31_cb_y_cr",
    "scans_444_33x31_y_cbcr",
    "scans_420_227x149_y_cbcr",
    "scans_420_33x31_ycb_cr",
    "scans_422_33x31_ycb_cr",
    "scans_420_227x149_each_restart1row",
    "scans_422_227x149_y_cbcr_restart5",
    "scans_444_33x31_reversed_restart1",
};

std::string twin_of(const std::string& name)
{
    // scans_LAYOUT_SIZE_ORDER... -> LAYOUT_SIZE
    size_t layout = name.find('_') + 1;
    size_t size_end = name.find('_', name.find('_', layout) + 1);
    return name.substr(layout, size_end - layout);
}

TEST(SeparateScans, EachFixtureGivesTheBytesOfItsInterleavedTwin)
{
    for (const char* name : SEPARATE_FIXTURES) {
        for (bool gray_only : {false, true}) {
            for (SizeMode size : {SIZE_FULL, SIZE_HALF}) {
                SCOPED_TRACE(std::string(name) + (gray_only ? " gray" : "") +
                             (size == SIZE_HALF ? " half" : " full"));
                auto state = fresh_state();
                std::vector<uint8_t> separate = decode_fixture(*state, name, gray_only, size);
                std::vector<uint8_t> twin = decode_fixture(*state, twin_of(name), gray_only, size);
                ASSERT_FALSE(twin.empty());
                EXPECT_TRUE(separate == twin);
            }
        }
    }
    EXPECT_EQ(global_blocks_alive(), 0);
}

TEST(SeparateScans, AfterAnotherPictureTheBytesAreThoseOfAFreshState)
{
    // What the colour picture before leaves in the state must not show.
    auto shared = fresh_state();
    for (const char* name : {"scans_420_33x31_each", "scans_422_33x31_ycb_cr"}) {
        SCOPED_TRACE(name);
        decode_fixture(*shared, "444_227x149", false, SIZE_FULL);
        std::vector<uint8_t> after = decode_fixture(*shared, name, false, SIZE_FULL);
        EXPECT_TRUE(after == decode_fixture(*fresh_state(), name, false, SIZE_FULL));
    }
}

// Allocations a decode makes before it succeeds, each failing in turn; every
// failure must be reported as out of memory and leave no block behind.
int allocations_needed(const std::string& name)
{
    for (int allowed = 0; allowed < 64; ++allowed) {
        auto state = fresh_state();
        fail_allocations_after(allowed);
        DecodeResult decoded = load_jpeg(state.get(), file_request(fixture(name)));
        fail_allocations_after(-1);
        if (decoded.dib != nullptr) {
            global_free(decoded.dib);
            return allowed;
        }
        EXPECT_EQ(decoded.error, DecodeError::OUT_OF_MEMORY) << name << " " << allowed;
        EXPECT_EQ(global_blocks_alive(), 0) << name << " " << allowed;
    }
    ADD_FAILURE() << name << " never decodes";
    return -1;
}

TEST(SeparateScans, TheBlockStoreIsOneMoreAllocationWithItsOwnOutOfMemoryPath)
{
    EXPECT_EQ(allocations_needed("scans_420_33x31_each"), allocations_needed("420_33x31") + 1);
}

TEST(SeparateScans, TheBlockStoreIsFreedWithTheFrame)
{
    auto state = fresh_state();
    decode_fixture(*state, "scans_444_33x31_each", false, SIZE_HALF);
    EXPECT_EQ(state->scans.handle, nullptr);
    EXPECT_EQ(global_blocks_alive(), 0);
}

}  // namespace
