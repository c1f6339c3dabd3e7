/*
 * Checks the size, header, stride and pixel addresses of the 8-bit DIB blocks that create_dib
 * allocates. The expected offsets rest on one layout: a 40-byte header, 256 colours of 4 bytes,
 * then the bits from byte 1064 on, each row padded to a multiple of 4. The tests that create a
 * block lock it to get its address, compare offsets from there, then unlock and free it. Two tests
 * also compare global_blocks_alive before and after, so that a refused or failed creation is seen
 * to leave no block.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image/image_buffer.h"

namespace {

uint32_t u32_at(const uint8_t* p)
{
    // The top byte is widened before its shift: as a plain int, a byte of 0x80 or more shifted by
    // 24 would reach the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

uint16_t u16_at(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

TEST(DibRowStride, RoundsWidthUpToFourBytes)
{
    const struct {
        uint32_t width;
        uint32_t stride;
    } cases[] = {{0, 0},     {1, 4},         {4, 4},         {5, 8},
                 {321, 324}, {65532, 65532}, {65533, 65536}, {65535, 65536}};
    for (const auto& c : cases)
        EXPECT_EQ(dib_row_stride(c.width), c.stride) << "width " << c.width;
}

TEST(CreateDib, WritesTheWholeHeader)
{
    GlobalHandle dib = create_dib(321, 241);
    ASSERT_NE(dib, nullptr);
    // 1064 is 40 + 256 * 4, and a row of 321 pixels takes 324 bytes, so the bits are 241 * 324 =
    // 78084 bytes, the value the header holds at byte 20.
    EXPECT_EQ(global_size(dib), 1064u + 241u * 324u);
    const uint8_t* h = global_lock(dib);
    EXPECT_EQ(u32_at(h + 0), 40u);
    EXPECT_EQ(u32_at(h + 4), 321u);
    EXPECT_EQ(u32_at(h + 8), 241u);
    EXPECT_EQ(u16_at(h + 12), 1);
    EXPECT_EQ(u16_at(h + 14), 8);
    EXPECT_EQ(u32_at(h + 16), 0u);
    EXPECT_EQ(u32_at(h + 20), 78084u);
    EXPECT_EQ(u32_at(h + 24), 0u);
    EXPECT_EQ(u32_at(h + 28), 0u);
    EXPECT_EQ(u32_at(h + 32), 256u);
    EXPECT_EQ(u32_at(h + 36), 0u);
    global_unlock(dib);
    global_free(dib);
}

TEST(CreateDib, HoldsAFullWidthRowWithoutWrappingTheStride)
{
    // The stride here is 65536, one more than 16 bits hold; cut to 16 bits it would be 0 and both
    // rows would share their bytes.
    GlobalHandle dib = create_dib(65535, 2);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(global_size(dib), 1064u + 2u * 65536u);
    uint8_t* h = global_lock(dib);
    EXPECT_EQ(u32_at(h + 20), 131072u);
    EXPECT_EQ(dib_pixel_pointer(h, 65534, 1), h + 1064 + 65536 + 65534);
    global_unlock(dib);
    global_free(dib);
}

TEST(DibPixelPointer, ReachesBeyond2GB)
{
    // Row 32768 of a 65535-wide DIB starts 2^31 bytes into the bits, where a
    // 32-bit signed offset would turn negative. The block is allocated zeroed
    // and only the one page written here is touched.
    GlobalHandle dib = create_dib(65535, 32769);
    ASSERT_NE(dib, nullptr);
    uint8_t* block = global_lock(dib);
    uint8_t* last = dib_pixel_pointer(block, 65534, 32768);
    // The sum stays below 2^32, so the unsigned arithmetic does not wrap: 1064 + 2147483648 +
    // 65534 = 2147550246.
    EXPECT_EQ(static_cast<uint64_t>(last - block), 1064u + 32768u * 65536u + 65534u);
    EXPECT_EQ(static_cast<uint64_t>(last - block),
              global_size(dib) - 2);  // one padding byte follows
    *last = 7;
    global_unlock(dib);
    global_free(dib);
}

TEST(CreateDib, RefusesSizesItCannotDescribe)
{
    int before = global_blocks_alive();
    EXPECT_EQ(create_dib(-1, 10), nullptr);
    EXPECT_EQ(create_dib(10, -1), nullptr);
    // 2^31 - 1 rows of 4 bytes would need a biSizeImage beyond 32 bits.
    EXPECT_EQ(create_dib(4, INT32_MAX), nullptr);
    EXPECT_EQ(global_blocks_alive(), before);
}

TEST(CreateDib, FailedAllocationLeavesNoBlock)
{
    int before = global_blocks_alive();
    fail_allocations_after(0);
    GlobalHandle dib = create_dib(16, 16);
    // The setting is global, so it is put back before the checks, and the tests that follow can
    // allocate again.
    fail_allocations_after(-1);
    EXPECT_EQ(dib, nullptr);
    EXPECT_EQ(global_blocks_alive(), before);
}

TEST(DibColourCount, UsesClrUsedOrTheBitCount)
{
    // A non-zero count in the header wins, as 17 does at 8 bits; a zero stands for 2 to the power
    // of the bit count, and at 24 bits for no table at all.
    const struct {
        uint32_t clr_used;
        uint16_t bit_count;
        uint16_t count;
    } cases[] = {{256, 8, 256}, {17, 8, 17}, {0, 1, 2}, {0, 4, 16}, {0, 8, 256}, {0, 24, 0}};
    for (const auto& c : cases) {
        uint8_t header[40] = {40};
        header[14] = static_cast<uint8_t>(c.bit_count);
        std::memcpy(header + 32, &c.clr_used, 4);  // the host is little-endian, as the format
        EXPECT_EQ(dib_colour_count(header), c.count) << c.clr_used << " " << c.bit_count;
        EXPECT_EQ(dib_colour_table_size(header), c.count * 4u);
    }
}

TEST(DibPixelPointer, Row214Of300x300StraddlesTheFirst64K)
{
    GlobalHandle dib = create_dib(300, 300);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(global_size(dib), 91064u);
    uint8_t* block = global_lock(dib);
    // Row 214 starts 1064 + 214 * 300 = 65264 bytes into the block; its byte
    // 272 is the first beyond 64 KB.
    const struct {
        int32_t x;
        int32_t y;
        uint32_t offset;
    } cases[] = {{0, 0, 1064},      {0, 214, 65264},   {271, 214, 65535},
                 {272, 214, 65536}, {299, 214, 65563}, {299, 299, 91063}};
    for (const auto& c : cases)
        EXPECT_EQ(dib_pixel_pointer(block, c.x, c.y) - block, c.offset) << c.x << "," << c.y;

    // Written pixel by pixel through the function and read back as one flat run, which shows that
    // the row has no gap or overlap at the 64 KB line. The factor 7 is odd, so 256 neighbouring
    // pixels all get different values.
    for (int32_t x = 0; x < 300; ++x)
        *dib_pixel_pointer(block, x, 214) = static_cast<uint8_t>(x * 7 + 1);
    for (int32_t x = 0; x < 300; ++x)
        ASSERT_EQ(block[65264 + x], static_cast<uint8_t>(x * 7 + 1)) << x;
    global_unlock(dib);
    global_free(dib);
}

TEST(LockDibPixels, PointsIntoTheBits)
{
    GlobalHandle dib = create_dib(5, 3);
    ASSERT_NE(dib, nullptr);
    uint8_t* origin = lock_dib_pixels(dib, 0, 0);
    uint8_t* corner = lock_dib_pixels(dib, 4, 2);
    EXPECT_EQ(corner - origin, 2 * 8 + 4);
    // One unlock for each of the two locks above.
    unlock_dib(dib);
    unlock_dib(dib);
    uint8_t* block = global_lock(dib);
    // Compared after the block was unlocked and locked again, so this also expects its address to
    // stay the same.
    EXPECT_EQ(origin, block + 1064);
    global_unlock(dib);
    global_free(dib);
}

}  // namespace
