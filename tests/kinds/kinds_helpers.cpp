/*
 * Turns JPEG bytes in memory into results the tests can compare, and makes the JPEG files they
 * need. A decode opens the bytes as a stream, sends them down the chosen route with one shared
 * decoder state, and copies the DIB and its BMP before freeing the block. Test files come from the
 * fixture directory, from jpegtran run as a program on temporary files, from a changed frame
 * marker, or from compress, which runs libjpeg with settings that each encoder passes in.
 */
#include "kinds_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jpeglib.h>

#include "kinds/all_kinds.h"
#include "kinds/libjpeg_decode.h"
#include "run_program.h"
#include "support/temp_file.h"
#include "tools/picture_file.h"

namespace {

// One state, made at the first call, serves the decodes of the whole test program, so each also
// runs on what the previous one left behind.
DecoderState* shared_state()
{
    static OwnedDecoderState state = make_decoder_state();
    return state.get();
}

Bytes bmp_of(GlobalHandle dib)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), std::fclose);
    int fd = fileno(file.get());
    EXPECT_EQ(write_bmp(fd, dib), 0);
    // write_bmp writes through the descriptor, so the file offset after it is the length of the
    // BMP. pread then reads from the start without moving that offset.
    Bytes bytes(static_cast<size_t>(lseek(fd, 0, SEEK_CUR)));
    EXPECT_EQ(pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
}

}  // namespace

const Mode FIVE_MODES[5] = {
    {"full", false, SIZE_FULL},     {"half", false, SIZE_HALF},     {"auto", false, SIZE_AUTO},
    {"gray full", true, SIZE_FULL}, {"gray half", true, SIZE_HALF},
};

Decoded decode(const Bytes& jpeg, Route route, bool gray_only, SizeMode size_mode)
{
    // The environment is read at each call: ORVANE_REFERENCE and ORVANE_THREADS choose the code
    // paths for a run of the tests without a rebuild.
    return decode_on_paths(
        jpeg, route, gray_only, size_mode,
        chosen_code_paths(std::getenv("ORVANE_REFERENCE"), std::getenv("ORVANE_THREADS"), 0));
}

Decoded decode_on_paths(const Bytes& jpeg, Route route, bool gray_only, SizeMode size_mode,
                        const CodePaths& paths)
{
    // fmemopen takes a writable buffer and does not copy it, so the stream gets a copy of its own,
    // declared first so that it outlives the stream.
    Bytes copy = jpeg;
    std::unique_ptr<FILE, int (*)(FILE*)> stream(fmemopen(copy.data(), copy.size(), "rb"),
                                                 std::fclose);
    DecodeRequest request;
    request.stream = stream.get();
    request.name = "test.jpg";
    request.gray_only = gray_only;
    request.size_mode = size_mode;
    request.paths = paths;
    Decoded decoded;
    switch (route) {
    case Route::FAITHFUL:
        decoded.result = load_jpeg(shared_state(), request);
        break;
    case Route::LIBJPEG:
        decoded.result = load_jpeg_through_libjpeg(shared_state(), request);
        break;
    case Route::ALL_KINDS:
        decoded.result = load_jpeg_of_any_kind(shared_state(), request, true);
        break;
    case Route::MODE_OFF:
        decoded.result = load_jpeg_of_any_kind(shared_state(), request, false);
        break;
    }
    GlobalHandle dib = decoded.result.dib;
    if (dib != nullptr) {
        const uint8_t* bytes = global_lock(dib);
        decoded.dib.assign(bytes, bytes + global_size(dib));
        global_unlock(dib);
        decoded.bmp = bmp_of(dib);
        global_free(dib);
        // The block is gone by now; its contents live on in dib and bmp, and a null handle keeps
        // callers from using or freeing it again.
        decoded.result.dib = nullptr;
    }
    return decoded;
}

std::vector<std::string> fixture_paths()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(ORVANE_FIXTURE_DIR))
        if (entry.path().extension() == ".jpg")
            paths.push_back(entry.path().string());
    // Directory order is unspecified; sorting gives the same order of fixtures on each run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

Bytes file_bytes(const std::string& path)
{
    return read_file_bytes(path);
}

Bytes fixture_bytes(const std::string& name)
{
    return read_file_bytes(std::string(ORVANE_FIXTURE_DIR) + "/" + name + ".jpg");
}

Bytes jpegtran(const Bytes& jpeg, const std::vector<std::string>& options)
{
    TempFile input(jpeg);
    TempFile output({}, ".jpg");
    std::vector<std::string> args = options;
    // jpegtran wants its switches before the input file, so the caller's options come first and
    // the input path last.
    args.insert(args.end(), {"-outfile", output.path(), input.path()});
    ProgramResult run = run_program(ORVANE_JPEGTRAN, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.exit_code == 0 ? read_file_bytes(output.path()) : Bytes{};
}

Bytes relabel_frame(const Bytes& jpeg, uint8_t code)
{
    Bytes copy = jpeg;
    // Raw byte pairs are compared, without walking the segments, and the first FF C0 is taken. No
    // segment before the frame header may therefore hold that pair in its data.
    for (size_t i = 0; i + 1 < copy.size(); ++i) {
        if (copy[i] == 0xFF && copy[i + 1] == 0xC0) {
            copy[i + 1] = code;
            return copy;
        }
    }
    ADD_FAILURE() << "no SOF0 marker";
    return copy;
}

namespace {

// The bytes of a libjpeg compression set up by `configure`, of `rows`.
template <typename Configure>
Bytes compress(int width, int height, int components, J_COLOR_SPACE space,
               const std::vector<JSAMPLE>& samples, Configure configure)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one itself and enlarges it as needed; pointer and size
    // are final after jpeg_finish_compress, and the caller frees the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on in_color_space, so that is set before this call; RGB input, for one,
    // gets a YCbCr file.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    info.dct_method = JDCT_ISLOW;
    // Comes after the defaults and the quality, which would overwrite its changes, and before the
    // start, which fixes them.
    configure(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPLE*>(&samples[size_t(info.next_scanline) * width * components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

}  // namespace

Bytes encode_ycbcr(const Picture& picture, const std::vector<Sampling>& sampling)
{
    std::vector<JSAMPLE> samples;
    for (const Rgb& p : picture.pixels)
        samples.insert(samples.end(), {p.red, p.green, p.blue});
    return compress(picture.width, picture.height, 3, JCS_RGB, samples,
                    [&](jpeg_compress_struct& info) {
                        // The blocks of one interleaved MCU: 2x4 luma with two 1x1 chroma
                        // components makes 8 + 1 + 1 = 10 and still fits, while 4x4 luma makes 18
                        // and needs separate scans.
                        int blocks = 0;
                        for (size_t i = 0; i < sampling.size(); ++i) {
                            info.comp_info[i].h_samp_factor = sampling[i].h;
                            info.comp_info[i].v_samp_factor = sampling[i].v;
                            blocks += sampling[i].h * sampling[i].v;
                        }
                        // An interleaved MCU holds at most 10 blocks (T.81
                        // B.2.3); more are sent a component a scan.
                        static const jpeg_scan_info separate[3] = {
                            {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
                        if (blocks > 10) {
                            // libjpeg keeps this pointer and reads the scans after the lambda has
                            // returned, hence the static array.
                            info.scan_info = separate;
                            info.num_scans = 3;
                        }
                    });
}

Bytes encode_four_components(bool ycck)
{
    std::vector<JSAMPLE> samples(16 * 16 * 4, 100);
    return compress(16, 16, 4, JCS_CMYK, samples, [&](jpeg_compress_struct& info) {
        jpeg_set_colorspace(&info, ycck ? JCS_YCCK : JCS_CMYK);
    });
}

Bytes encode_gray_steps(uint16_t step)
{
    std::vector<JSAMPLE> samples(16 * 16, 100);
    return compress(16, 16, 1, JCS_GRAYSCALE, samples, [&](jpeg_compress_struct& info) {
        unsigned int steps[DCTSIZE2];
        std::fill(std::begin(steps), std::end(steps), step);
        // Replaces the table that the quality setting made. A scale of 100 leaves the steps as
        // given, and FALSE lets them exceed 255, where TRUE would clamp them to the baseline
        // range.
        jpeg_add_quant_table(&info, 0, steps, 100, FALSE);
    });
}
