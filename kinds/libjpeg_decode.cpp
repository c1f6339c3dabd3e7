#include "kinds/libjpeg_decode.h"

#include <csetjmp>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jpeglib.h>
// Its message codes, after it.
#include <jerror.h>

#include "decoder/error_report.h"
#include "decoder/input_buffer.h"
#include "decoder/refusal_hint.h"
#include "decoder/segment_parsers.h"
#include "image/image_buffer.h"
#include "kinds/coefficient_output.h"
#include "kinds/kind_messages.h"
#include "kinds/row_drawing.h"
#include "output/mcu_layout.h"
#include "output/output_kernels.h"
#include "transform/idct_batch.h"

static_assert(sizeof(JCOEF) == sizeof(int16_t) && sizeof(JBLOCK) == sizeof(CoefficientBlock),
              "libjpeg's blocks are drawn as the decoder's");

namespace {

// The share of the progress shown while libjpeg reads the file; the drawing
// takes the rest. Reading a progressive file takes most of the time.
constexpr int READ_SHARE = 70;
// The progress hook is given the share done as rows of a picture this high,
// 64 rows a percent, so that every whole percent shows.
constexpr int32_t PROGRESS_HEIGHT = 64 * 100;

// A read per 64 KB of the file: a 3 MB progressive file took some 700 reads
// of 4 KB.
constexpr size_t SOURCE_BUFFER_SIZE = size_t{64} << 10;

struct Session;

// libjpeg's managers, each with the way back to the session of its callbacks.
struct ErrorManager {
    jpeg_error_mgr manager;
    Session* session;
};
struct SourceManager {
    jpeg_source_mgr manager;
    Session* session;
};
struct ProgressManager {
    jpeg_progress_mgr manager;
    Session* session;
};

// Everything of one decode through libjpeg, without a destructor: libjpeg's
// errors come back to run_session by longjmp.
struct Session {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    SourceManager source;
    ProgressManager progress;
    std::jmp_buf jump;
    bool created;

    DecoderState* state;
    const DecodeRequest* request;
    SecondReading input;
    DrawnLayout layout;
    CoefficientPlanes planes;

    // The outcome: a stop, or a failure of `failure` with its detail.
    bool stopped;
    DecodeError failure;
    char detail[JMSG_LENGTH_MAX + 160];

    JOCTET buffer[SOURCE_BUFFER_SIZE];
};

void fail(Session& session, KindMessage message, ...)
{
    session.failure = kind_message_error(message);
    va_list args;
    va_start(args, message);
    std::vsnprintf(session.detail, sizeof session.detail, kind_message_format(message), args);
    va_end(args);
}

// What libjpeg's message `cinfo->err` means for the decode.
void take_libjpeg_message(Session& session, j_common_ptr cinfo)
{
    const jpeg_error_mgr& error = *cinfo->err;
    const char* kind = nullptr;
    switch (error.msg_code) {
    case JERR_BAD_PRECISION:
        fail(session, KindMessage::PRECISION, error.msg_parm.i[0]);
        return;
    case JERR_SOF_UNSUPPORTED:
        kind = frame_kind_name(static_cast<uint8_t>(error.msg_parm.i[0]));
        if (kind != nullptr) {
            fail(session, KindMessage::FRAME_KIND, kind);
            return;
        }
        break;
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
        session.failure = DecodeError::OUT_OF_MEMORY;
        return;
    case JWRN_JPEG_EOF:
        session.failure = DecodeError::UNEXPECTED_EOF;
        return;
    default:
        break;
    }
    char text[JMSG_LENGTH_MAX];
    error.format_message(cinfo, text);
    fail(session, KindMessage::LIBJPEG_ERROR, text);
}

Session& session_of(j_common_ptr cinfo)
{
    return *reinterpret_cast<ErrorManager*>(cinfo->err)->session;
}

[[noreturn]] void on_error(j_common_ptr cinfo)
{
    Session& session = session_of(cinfo);
    take_libjpeg_message(session, cinfo);
    std::longjmp(session.jump, 1);
}

// Every warning is a failure (damaged data, a file cut short): a picture
// that libjpeg would pad is not shown. Trace messages are passed over.
void on_message(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    Session& session = session_of(cinfo);
    take_libjpeg_message(session, cinfo);
    std::longjmp(session.jump, 1);
}

// Shows `percent` of the whole decode and asks the stop hook; false when it
// answers that the decode is to end.
bool show_share(Session& session, int percent)
{
    const DecodeRequest& request = *session.request;
    if (request.show_progress != nullptr)
        request.show_progress(request.window, PROGRESS_HEIGHT - 64 * percent, PROGRESS_HEIGHT);
    if (request.stop != nullptr && request.stop(request.window)) {
        session.stopped = true;
        return false;
    }
    return true;
}

// Called by jpeg_read_coefficients after each row of each scan.
void on_progress(j_common_ptr cinfo)
{
    Session& session = *reinterpret_cast<ProgressManager*>(cinfo->progress)->session;
    if (session.cinfo.input_scan_number > SCAN_LIMIT) {
        fail(session, KindMessage::TOO_MANY_SCANS, SCAN_LIMIT);
        std::longjmp(session.jump, 1);
    }
    const jpeg_progress_mgr& progress = *cinfo->progress;
    double pass = progress.pass_limit > 0
                      ? static_cast<double>(progress.pass_counter) / progress.pass_limit
                      : 0.0;
    int passes = progress.total_passes > 0 ? progress.total_passes : 1;
    int percent = static_cast<int>(READ_SHARE * (progress.completed_passes + pass) / passes);
    if (!show_share(session, percent))
        std::longjmp(session.jump, 1);
}

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

// The kept bytes of a pipe first, then the stream as its bytes arrive. The
// end of the input is a warning, and so a failure.
boolean fill_source(j_decompress_ptr cinfo)
{
    SourceManager& source = *reinterpret_cast<SourceManager*>(cinfo->src);
    Session& session = *source.session;
    SecondReading& input = session.input;
    if (input.replay_size > 0) {
        source.manager.next_input_byte = input.replay;
        source.manager.bytes_in_buffer = input.replay_size;
        input.replay_size = 0;
        return TRUE;
    }
    size_t count = read_available(input.stream, session.buffer, sizeof session.buffer);
    if (count == 0)
        WARNMS(cinfo, JWRN_JPEG_EOF);
    source.manager.next_input_byte = session.buffer;
    source.manager.bytes_in_buffer = count;
    return TRUE;
}

void skip_source(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr& source = *cinfo->src;
    while (count > static_cast<long>(source.bytes_in_buffer)) {
        count -= static_cast<long>(source.bytes_in_buffer);
        source.bytes_in_buffer = 0;
        fill_source(cinfo);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= static_cast<size_t>(count);
    }
}

uint32_t round_up(uint32_t value, uint32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// The blocks libjpeg keeps of component `c`: its block grid rounded up to
// whole MCUs of its own sampling.
uint32_t stored_columns(const jpeg_component_info& c)
{
    return round_up(c.width_in_blocks, static_cast<uint32_t>(c.h_samp_factor));
}
uint32_t stored_rows(const jpeg_component_info& c)
{
    return round_up(c.height_in_blocks, static_cast<uint32_t>(c.v_samp_factor));
}

// After the header: refuses what no layout draws (component counts, colour
// spaces, chroma sampling) and frames too large to keep, and chooses the
// layout of the others.
bool frame_drawable(Session& session)
{
    const jpeg_decompress_struct& cinfo = session.cinfo;
    int count = cinfo.num_components;
    if (count == 4 && cinfo.jpeg_color_space == JCS_CMYK) {
        fail(session, KindMessage::CMYK);
        return false;
    }
    if (count == 4 && cinfo.jpeg_color_space == JCS_YCCK) {
        fail(session, KindMessage::YCCK);
        return false;
    }
    if (count != 1 && count != 3) {
        fail(session, KindMessage::COMPONENT_COUNT, count);
        return false;
    }
    ComponentSampling sampling[3];
    uint64_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        sampling[i] = {static_cast<uint8_t>(c.h_samp_factor),
                       static_cast<uint8_t>(c.v_samp_factor)};
        bytes += uint64_t{stored_columns(c)} * stored_rows(c) * sizeof(JBLOCK);
    }
    reduce_sampling(sampling, static_cast<unsigned>(count));
    if (!choose_drawn_layout(sampling, static_cast<unsigned>(count), session.layout)) {
        fail(session, KindMessage::CHROMA_SAMPLING, sampling[0].h, sampling[0].v, sampling[1].h,
             sampling[1].v, sampling[2].h, sampling[2].v);
        return false;
    }
    if (bytes > COEFFICIENT_LIMIT) {
        fail(session, KindMessage::TOO_LARGE,
             static_cast<unsigned long long>((bytes + (1 << 20) - 1) >> 20),
             static_cast<unsigned long long>(COEFFICIENT_LIMIT >> 20));
        return false;
    }
    return true;
}

// After the coefficients: every component has had a scan, and so its
// table, and every step fits the 16-bit dequantisation.
bool tables_usable(Session& session)
{
    for (int i = 0; i < session.cinfo.num_components; ++i) {
        const JQUANT_TBL* table = session.cinfo.comp_info[i].quant_table;
        if (table == nullptr) {
            fail(session, KindMessage::COMPONENT_UNSCANNED, i + 1);
            return false;
        }
        for (UINT16 step : table->quantval) {
            if (step > 32767) {
                fail(session, KindMessage::QUANT_STEP, unsigned{step});
                return false;
            }
        }
    }
    return true;
}

// The frame as the drawn layout has it, laid out by the decoder's own code:
// each component's table in the slot of its index, luma at the layout's
// blocks and chroma 1x1.
bool lay_out(Session& session)
{
    DecoderState& state = *session.state;
    const jpeg_decompress_struct& cinfo = session.cinfo;
    const McuLayout& mcu = mcu_layout(session.layout.image_type);
    state.width = static_cast<uint16_t>(cinfo.image_width);
    state.height = static_cast<uint16_t>(cinfo.image_height);
    state.component_count = static_cast<uint8_t>(cinfo.num_components);
    for (int i = 0; i < cinfo.num_components; ++i) {
        ComponentInfo& c = state.components[i];
        c.id = static_cast<uint8_t>(cinfo.comp_info[i].component_id);
        c.h_samp = i == 0 ? mcu.luma_columns : 1;
        c.v_samp = i == 0 ? mcu.luma_rows : 1;
        c.quant_table = static_cast<uint8_t>(i);
        std::memcpy(state.quant_tables[i].values, cinfo.comp_info[i].quant_table->quantval,
                    sizeof state.quant_tables[i].values);
    }
    return lay_out_frame(state);
}

const CoefficientBlock* block_row(Session& session, jvirt_barray_ptr array, uint32_t row)
{
    JBLOCKARRAY rows = session.cinfo.mem->access_virt_barray(
        reinterpret_cast<j_common_ptr>(&session.cinfo), array, row, 1, FALSE);
    return rows[0];
}

// Every block row of every component, found before the drawing, which then
// calls nothing of libjpeg's and may run on several threads. libjpeg-turbo
// has no backing store: its arrays stay whole in memory, each row where it
// is found.
void find_block_rows(Session& session, jvirt_barray_ptr* arrays)
{
    jpeg_decompress_struct& cinfo = session.cinfo;
    CoefficientPlanes& planes = session.planes;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        const uint32_t rows = stored_rows(c);
        auto** table = static_cast<const CoefficientBlock**>(cinfo.mem->alloc_small(
            reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, rows * sizeof(void*)));
        for (uint32_t r = 0; r < rows; ++r)
            table[r] = block_row(session, arrays[i], r);
        planes.rows[i] = table;
        planes.row_count[i] = rows;
        planes.row_blocks[i] = stored_columns(c);
    }
}

// Shows the share of the drawing done after `rows_done` MCU rows.
bool on_row_drawn(void* context, uint32_t rows_done)
{
    Session& session = *static_cast<Session*>(context);
    const DecoderState& state = *session.state;
    const uint32_t mcu_rows = state.block_rows / mcu_layout(session.layout.image_type).luma_rows;
    const int percent =
        READ_SHARE + static_cast<int>((100 - READ_SHARE) * uint64_t{rows_done} / mcu_rows);
    return show_share(session, percent);
}

// Every MCU row of the drawn layout, from libjpeg's coefficient arrays.
bool draw_frame(Session& session)
{
    DecoderState& state = *session.state;
    const RowDrawing drawing = {&state, session.layout, session.planes, on_row_drawn, &session};
    return draw_rows(drawing, state.output, drawing_threads(state));
}

// Everything that calls into libjpeg, up to the picture laid out and its
// coefficients' rows found, its errors and warnings coming back here by
// longjmp; neither this frame nor any between it and libjpeg holds an
// object with a destructor.
bool run_session(Session& session)
{
    if (setjmp(session.jump) != 0)
        return false;
    session.cinfo.err = jpeg_std_error(&session.error.manager);
    session.error.manager.error_exit = on_error;
    session.error.manager.emit_message = on_message;
    jpeg_create_decompress(&session.cinfo);
    session.created = true;
    session.cinfo.mem->max_memory_to_use = LIBJPEG_MEMORY_LIMIT;

    jpeg_source_mgr& source = session.source.manager;
    source.init_source = init_source;
    source.fill_input_buffer = fill_source;
    source.skip_input_data = skip_source;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = term_source;
    session.cinfo.src = &source;
    session.progress.manager.progress_monitor = on_progress;
    session.cinfo.progress = &session.progress.manager;

    jpeg_read_header(&session.cinfo, TRUE);
    if (!frame_drawable(session))
        return false;
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&session.cinfo);
    if (!tables_usable(session) || !lay_out(session))
        return false;
    session.state->output.pixel_origin = lock_dib_pixels(session.state->output.dib_handle, 0, 0);
    find_block_rows(session, arrays);
    return true;
}

void format_detail(char* text, size_t size, DecodeError failure, const char* name,
                   const char* detail)
{
    const char* format = error_format(failure);
    if (failure == DecodeError::OUT_OF_MEMORY)
        std::snprintf(text, size, "%s", format);
    else if (failure == DecodeError::UNEXPECTED_EOF)
        std::snprintf(text, size, format, name);
    else
        std::snprintf(text, size, format, name, detail);
}

// The result of a session that has ended, and the state's picture freed
// after a failure or a stop.
DecodeResult result_of(Session& session, bool drawn)
{
    DecoderState& state = *session.state;
    DecodeResult result;
    result.frame_width = static_cast<uint16_t>(session.cinfo.image_width);
    result.frame_height = static_cast<uint16_t>(session.cinfo.image_height);
    result.image_type = state.image_type;
    result.stopped = session.stopped;
    if (drawn) {
        result.dib = state.output.dib_handle;
        result.width = state.output.out_width;
        result.height = state.output.out_height;
        result.drawn_size = state.size_mode;
        return result;
    }
    global_free(state.output.dib_handle);
    state.output.dib_handle = nullptr;
    if (session.stopped)
        return result;
    if (session.failure == DecodeError::NONE) {
        // lay_out_frame refused, and reported it as the decoder does.
        result.error = state.error_kind;
        result.message = state.error_text;
        return result;
    }
    char text[ERROR_TEXT_SIZE];
    format_detail(text, sizeof text, session.failure, session.request->name, session.detail);
    result.error = session.failure;
    result.message = text;
    return result;
}

}  // namespace

DecodeResult decode_through_libjpeg(DecoderState& state, const DecodeRequest& request,
                                    const SecondReading& input)
{
    std::unique_ptr<Session> session(new (std::nothrow) Session{});
    if (session == nullptr) {
        DecodeResult result;
        result.error = DecodeError::OUT_OF_MEMORY;
        result.message = error_format(DecodeError::OUT_OF_MEMORY);
        return result;
    }
    session->error.session = session.get();
    session->source.session = session.get();
    session->progress.session = session.get();
    session->state = &state;
    session->request = &request;
    session->input = input;

    // The decoder's tables stay as the decode before left them, for the
    // files after this one.
    QuantTable kept_tables[4];
    std::memcpy(kept_tables, state.quant_tables, sizeof kept_tables);
    state.request = request;
    state.size_mode = SIZE_FULL;
    state.stop_requested = false;
    state.error_flag = 0;
    state.error_kind = DecodeError::NONE;
    state.error_text[0] = '\0';
    state.image_type = IMAGE_UNDECIDED;
    state.transform_kernels = transform_kernels(request.paths.transforms);
    state.output.kernels = output_kernels(request.paths.output);
    state.output.window = nullptr;
    state.output.show_progress = nullptr;
    state.output.image_done = false;
    state.output.dib_handle = nullptr;

    bool drawn = run_session(*session) && draw_frame(*session);
    if (session->created)
        jpeg_destroy_decompress(&session->cinfo);
    if (state.output.pixel_origin != nullptr)
        unlock_dib(state.output.dib_handle);
    state.output.pixel_origin = nullptr;
    DecodeResult result = result_of(*session, drawn);
    std::memcpy(state.quant_tables, kept_tables, sizeof kept_tables);
    state.request = DecodeRequest{};
    return result;
}

DecodeResult load_jpeg_through_libjpeg(DecoderState* state, const DecodeRequest& request)
{
    if (state == nullptr)
        return load_jpeg(state, request);
    ReplayableInput input;
    SecondReading reading;
    if (start_replayable_input(request, input) == nullptr) {
        close_replayable_input(input);
        return load_jpeg(state, request);
    }
    reading.stream = input.source;
    DecodeResult result = decode_through_libjpeg(*state, request, reading);
    close_replayable_input(input);
    return result;
}
