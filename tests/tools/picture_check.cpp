/*
 * Reads palette BMP and PNG files held in memory, decodes JPEG files with libjpeg, and measures
 * how far two pictures lie apart. The readers return pictures with the top row first, whatever the
 * order in the file, so pixels at the same index can be compared directly. A file that cannot be
 * read is reported as a gtest failure at the spot and comes back as an empty picture. For the
 * comparison, compare_by_area reduces two pictures to differences of 8 x 8 averages, and
 * libjpeg_mismatch holds these against limits and puts any excess into words. The digest is
 * independent of all this and covers raw bytes.
 */
#include "picture_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace {

uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t at)
{
    // The top byte is widened to unsigned first, because a byte of 128 or more shifted by 24 would
    // not fit a signed int. Nothing here checks the range, so the caller must know that at + 3
    // lies inside the vector.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

uint16_t u16_at(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

Picture read_palette_bmp(const std::vector<uint8_t>& file)
{
    // File header, info header and 256 palette entries of 4 bytes: 1078 bytes. The size check that
    // follows makes every fixed-offset read below valid.
    constexpr size_t bits_at = 14 + 40 + 256 * 4;
    if (file.size() < bits_at) {
        ADD_FAILURE() << "BMP of " << file.size() << " bytes";
        return {};
    }
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // each wrong field is reported and reading goes on.
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32_at(file, 2), file.size());
    EXPECT_EQ(u32_at(file, 6), 0u);
    EXPECT_EQ(u32_at(file, 10), bits_at);
    EXPECT_EQ(u32_at(file, 14), 40u);
    auto width = static_cast<int32_t>(u32_at(file, 18));
    auto height = static_cast<int32_t>(u32_at(file, 22));
    EXPECT_EQ(u16_at(file, 26), 1);
    EXPECT_EQ(u16_at(file, 28), 8);
    EXPECT_EQ(u32_at(file, 30), 0u);
    // Rows are padded to a multiple of 4 bytes: a width of 17 gives 20 / 4 * 4 = 20, and 100 stays
    // 100.
    size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    EXPECT_EQ(u32_at(file, 34), stride * height);
    EXPECT_EQ(u32_at(file, 46), 256u);
    // Must come before the pixel loop: the exact size keeps each index read inside the file. The
    // size also includes the padding of the last row.
    if (width <= 0 || height <= 0 || file.size() != bits_at + stride * height) {
        ADD_FAILURE() << "BMP " << width << "x" << height << " in " << file.size() << " bytes";
        return {};
    }

    Picture picture{width, height, {}};
    picture.pixels.reserve(size_t(width) * height);
    // The file stores the bottom row first, so walking from the last stored row puts the top row
    // at the front of `pixels`.
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            // The palette starts at 54 with entries in the order blue, green, red, unused. Index 3
            // is found at 66, with its red at 68; index 255 still ends before the pixel data.
            size_t quad = 54 + 4 * size_t{file[bits_at + row * stride + x]};
            picture.pixels.push_back({file[quad + 2], file[quad + 1], file[quad]});
        }
    }
    return picture;
}

IndexedPicture read_indexed_bmp(const std::vector<uint8_t>& file)
{
    // read_palette_bmp checks the header's every field.
    Picture through_table = read_palette_bmp(file);
    // The failure has already been reported by read_palette_bmp, so none is added here.
    if (through_table.pixels.empty())
        return {};
    IndexedPicture picture{through_table.width, through_table.height, {}, {}};
    for (size_t entry = 0; entry < 256; ++entry) {
        size_t quad = 54 + 4 * entry;
        picture.colours.push_back({file[quad + 2], file[quad + 1], file[quad]});
    }
    size_t stride = (static_cast<size_t>(picture.width) + 3) / 4 * 4;
    for (int row = picture.height - 1; row >= 0; --row) {
        // Only `width` bytes are copied from each row, which leaves the padding out of `indices`.
        auto start = file.begin() + static_cast<std::ptrdiff_t>(14 + 40 + 256 * 4 + row * stride);
        picture.indices.insert(picture.indices.end(), start, start + picture.width);
    }
    return picture;
}

namespace {

// The read position of libpng in a borrowed vector, which must outlive the decoding. `at` never
// passes the end, so the subtraction in read_png_bytes cannot wrap.
struct PngSource {
    const std::vector<uint8_t>* file;
    size_t at;
};

void read_png_bytes(png_structp png, png_bytep bytes, size_t size)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // libpng expects exactly `size` bytes. png_error does not return but jumps to the setjmp in
    // decode_png.
    if (source->file->size() - source->at < size)
        png_error(png, "the file ends early");
    std::copy_n(source->file->begin() + static_cast<std::ptrdiff_t>(source->at), size, bytes);
    source->at += size;
}

// Fills `picture` from the PNG; false when libpng finds fault (it leaves
// through longjmp to here) or the PNG is not 8-bit indexed.
bool decode_png(png_structp png, png_infop info, IndexedPicture& picture)
{
    // Has to be set before the first reading call. `picture` belongs to the caller, so its vectors
    // survive the jump and are destroyed normally.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    // These conditions make a row exactly `width` bytes and let a single pass of png_read_row
    // deliver the final pixels.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8 ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return false;
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp palette = nullptr;
    int colours = 0;
    // The palette remains libpng's memory, hence the copy. It may have fewer than 256 entries,
    // unlike the one from read_indexed_bmp.
    png_get_PLTE(png, info, &palette, &colours);
    for (int i = 0; i < colours; ++i)
        picture.colours.push_back({palette[i].red, palette[i].green, palette[i].blue});
    picture.indices.resize(size_t(picture.width) * size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        png_read_row(png, picture.indices.data() + size_t(y) * size_t(picture.width), nullptr);
    // Reads on to the end chunk, so a file cut off after its last row is also refused.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

IndexedPicture read_indexed_png(const std::vector<uint8_t>& file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngSource source{&file, 0};
    png_set_read_fn(png, &source, read_png_bytes);
    IndexedPicture picture;
    bool read = decode_png(png, info, picture);
    // Runs on success and failure alike; `picture` holds copies and needs nothing from libpng
    // afterwards. After a failure it may be partly filled, so an empty one is returned instead.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        ADD_FAILURE() << "not a whole 8-bit palette PNG (" << file.size() << " bytes)";
        return {};
    }
    return picture;
}

Picture libjpeg_decode(const std::string& path, bool half, bool gray)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file.get());
    jpeg_read_header(&info, TRUE);
    // The settings from here on must stand between jpeg_read_header, which sets defaults, and
    // jpeg_start_decompress, which acts on them.
    info.dct_method = JDCT_ISLOW;
    // Chroma replicated over its luma pixels, as the viewer does.
    info.do_fancy_upsampling = FALSE;
    info.out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // libjpeg rounds the scaled size up, so 17 x 33 becomes 9 x 17.
    if (half) {
        info.scale_num = 1;
        info.scale_denom = 2;
    }
    jpeg_start_decompress(&info);

    Picture picture{static_cast<int>(info.output_width), static_cast<int>(info.output_height), {}};
    std::vector<JSAMPLE> row(size_t(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (size_t x = 0; x < info.output_width; ++x) {
            const JSAMPLE* p = &row[x * info.output_components];
            // A gray sample is repeated in all three channels, so that gray pictures go through
            // the same comparison as colour ones.
            picture.pixels.push_back(info.output_components == 1 ? Rgb{p[0], p[0], p[0]}
                                                                 : Rgb{p[0], p[1], p[2]});
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

// Averages each area before taking the difference, so deviations in opposite directions cancel
// within an area while a shifted block or a wrong colour remains. Pictures of different sizes give
// a failure and a result of zero areas.
AreaDifference compare_by_area(const Picture& ours, const Picture& reference)
{
    AreaDifference result{{0, 0, 0}, {0, 0, 0}, 0, false};
    if (ours.width != reference.width || ours.height != reference.height) {
        ADD_FAILURE() << "sizes " << ours.width << "x" << ours.height << " and " << reference.width
                      << "x" << reference.height;
        return result;
    }
    // If both sides reach 8 pixels, the partial areas at the right and bottom are skipped: 50 x 38
    // gives 6 * 4 = 24 areas. Smaller pictures use partial areas too, so 1 x 1 is one area of a
    // single pixel.
    bool whole_only = ours.width >= 8 && ours.height >= 8;
    result.whole = whole_only;
    for (int top = 0; top < ours.height; top += 8) {
        for (int left = 0; left < ours.width; left += 8) {
            int right = std::min(left + 8, ours.width);
            int bottom = std::min(top + 8, ours.height);
            if (whole_only && (right - left < 8 || bottom - top < 8))
                continue;
            double sums[2][3] = {};
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    size_t i = size_t(y) * ours.width + x;
                    const Rgb* both[2] = {&ours.pixels[i], &reference.pixels[i]};
                    for (int p = 0; p < 2; ++p) {
                        sums[p][0] += both[p]->red;
                        sums[p][1] += both[p]->green;
                        sums[p][2] += both[p]->blue;
                    }
                }
            }
            double count = double(right - left) * (bottom - top);
            for (int c = 0; c < 3; ++c) {
                // Sums of 6400 and 6528 over 64 pixels differ by 2.
                double difference = std::abs(sums[0][c] - sums[1][c]) / count;
                result.mean[c] += difference;
                result.worst[c] = std::max(result.worst[c], difference);
            }
            ++result.areas;
        }
    }
    for (double& mean : result.mean)
        mean /= result.areas;
    return result;
}

// Returns an empty string if all limits hold, otherwise one phrase for each limit exceeded, so a
// caller can expect "" and see the reasons in the test output.
std::string libjpeg_mismatch(const Picture& ours, const Picture& reference)
{
    AreaDifference difference = compare_by_area(ours, reference);
    // One step of each cube channel plus 2 for rounding: the dither moves a
    // value by up to half a step and the cube level lies up to half a step
    // from it.
    const double pixel_limit[3] = {45, 34, 54};
    // Fewer areas even out less, so they get more room.
    double mean_limit = difference.areas >= 24 ? 3.0 : 4.0;
    const char* names[3] = {"red", "green", "blue"};
    std::string problems;
    char line[120];
    for (int c = 0; c < 3; ++c) {
        if (difference.whole && difference.mean[c] > mean_limit) {
            std::snprintf(line, sizeof line, "%s differs by %.2f on average over %d areas; ",
                          names[c], difference.mean[c], difference.areas);
            problems += line;
        }
        // A partial area may be a single pixel, where nothing averages out, so the wider limit for
        // each channel applies and the mean is not tested.
        double worst_limit = difference.whole ? 12.0 : pixel_limit[c];
        if (difference.worst[c] > worst_limit) {
            std::snprintf(line, sizeof line, "%s differs by %.2f in one area; ", names[c],
                          difference.worst[c]);
            problems += line;
        }
    }
    return problems;
}

// 64-bit FNV-1a: XOR first, then multiply, wrapping modulo 2^64. Changing the order or a constant
// would invalidate every digest recorded in the end-to-end test.
uint64_t fnv1a_64(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xcbf29ce484222325u;
    for (uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3u;
    }
    return hash;
}
