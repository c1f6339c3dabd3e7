// Times one start of the viewer on an X server: launches it on a picture and
// reads its window back until the client area holds exactly the pixels of
// the converter's BMP of that picture. Prints three figures in milliseconds
// from the launch: the window first viewable, the picture complete (when the
// server made the first capture that matched, told by the start of its
// reply: an upper bound), and the time since the check before it (the
// resolution). Needs a 24-bit TrueColor screen.
//
//   viewer_startup_probe VIEWER PICTURE.jpg EXPECTED.bmp
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr double TIMEOUT_SECONDS = 60;

// The picture as 0x00RRGGBB values, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

uint32_t little_endian(const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + i];
    return value;
}

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "viewer_startup_probe: %s\n", message.c_str());
    std::exit(1);
}

// An 8-bit bottom-up BMP with its colour table, as the converter writes it.
Picture read_bmp(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        fail(std::string(path) + ": not a BMP file");
    const uint32_t pixel_offset = little_endian(bytes, 10, 4);
    const uint32_t header_size = little_endian(bytes, 14, 4);
    Picture picture;
    picture.width = static_cast<int32_t>(little_endian(bytes, 18, 4));
    picture.height = static_cast<int32_t>(little_endian(bytes, 22, 4));
    const uint32_t bits = little_endian(bytes, 28, 2);
    uint32_t colours = little_endian(bytes, 46, 4);
    if (colours == 0)
        colours = 256;
    const size_t stride = (static_cast<size_t>(picture.width) + 3) & ~size_t{3};
    if (bits != 8 || picture.width <= 0 || picture.height <= 0 || colours > 256 ||
        14 + header_size + 4 * colours > bytes.size() ||
        pixel_offset + stride * picture.height > bytes.size())
        fail(std::string(path) + ": not an 8-bit bottom-up BMP");
    uint32_t table[256] = {};
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* quad = &bytes[14 + header_size + 4 * i];
        table[i] = uint32_t{quad[2]} << 16 | uint32_t{quad[1]} << 8 | quad[0];
    }
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = &bytes[pixel_offset + stride * (picture.height - 1 - y)];
        for (int x = 0; x < picture.width; ++x)
            picture.pixels[static_cast<size_t>(y) * picture.width + x] = table[row[x]];
    }
    return picture;
}

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* pointer)
{
    return Reply<T>(pointer, &std::free);
}

xcb_atom_t atom_named(xcb_connection_t* connection, const char* name)
{
    auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return answer ? answer->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The viewable top-level window of the process, if it has one yet.
xcb_window_t find_window(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t pid_atom,
                         pid_t pid)
{
    auto tree = reply(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto property = reply(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, children[i], pid_atom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != 4 ||
            *static_cast<uint32_t*>(xcb_get_property_value(property.get())) !=
                static_cast<uint32_t>(pid))
            continue;
        auto attributes = reply(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return children[i];
    }
    return XCB_WINDOW_NONE;
}

// The rows of the picture checked before a whole capture: top, middle and
// bottom, so that the whole picture is read back (which takes the server
// tens of milliseconds at 12 MP, time the viewer would wait on it) only
// once they are there.
constexpr int SAMPLE_ROWS = 3;

// The client area's pixels of `rows` picture rows from `first`, as 0x00RRGGBB
// values: the client lies at the bottom left of the window, below the menu
// bar, as wide as the picture when the window fits it, wider (the menu
// bar's width) when the picture is narrow. `executed` gets a time at which
// the server had made the capture: when its reply began to arrive.
bool capture_rows(xcb_connection_t* connection, xcb_window_t window, const Picture& picture,
                  int first, int rows, std::vector<uint32_t>& pixels, double& executed)
{
    auto geometry =
        reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry || geometry->width < picture.width || geometry->height < picture.height)
        return false;
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                      static_cast<int16_t>(geometry->height - picture.height + first),
                      static_cast<uint16_t>(picture.width), static_cast<uint16_t>(rows), ~0u);
    xcb_flush(connection);
    pollfd readable = {xcb_get_file_descriptor(connection), POLLIN, 0};
    poll(&readable, 1, -1);
    executed = now();
    auto image = reply(xcb_get_image_reply(connection, cookie, nullptr));
    if (!image)
        return false;
    const size_t count = static_cast<size_t>(picture.width) * rows;
    if (image->depth != 24 ||
        static_cast<size_t>(xcb_get_image_data_length(image.get())) != 4 * count)
        fail("the screen is not 24-bit TrueColor at 32 bits per pixel");
    const uint8_t* data = xcb_get_image_data(image.get());
    pixels.resize(count);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = uint32_t{data[4 * i + 2]} << 16 | uint32_t{data[4 * i + 1]} << 8 | data[4 * i];
    return true;
}

bool rows_match(const Picture& picture, int first, const std::vector<uint32_t>& pixels)
{
    return std::equal(pixels.begin(), pixels.end(),
                      picture.pixels.begin() + static_cast<ptrdiff_t>(first) * picture.width);
}

// Whether the window shows the whole picture; `executed` as for capture_rows.
bool shows_picture(xcb_connection_t* connection, xcb_window_t window, const Picture& picture,
                   double& executed)
{
    std::vector<uint32_t> pixels;
    for (int i = 0; i < SAMPLE_ROWS; ++i) {
        const int row = (picture.height - 1) * i / (SAMPLE_ROWS - 1);
        if (!capture_rows(connection, window, picture, row, 1, pixels, executed) ||
            !rows_match(picture, row, pixels))
            return false;
    }
    return capture_rows(connection, window, picture, 0, picture.height, pixels, executed) &&
           rows_match(picture, 0, pixels);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s VIEWER PICTURE.jpg EXPECTED.bmp\n", argv[0]);
        return 2;
    }
    const Picture picture = read_bmp(argv[3]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        fail("cannot connect to the X server");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pid_atom = atom_named(connection, "_NET_WM_PID");

    char* viewer_argv[] = {argv[1], argv[2], nullptr};
    const double start = now();
    pid_t pid;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, viewer_argv, environ) != 0)
        fail(std::string("cannot run ") + argv[1]);

    xcb_window_t window = XCB_WINDOW_NONE;
    double shown = 0;
    double previous_capture = start;
    double painted = 0;
    double interval = 0;
    while (painted == 0) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            fail("the viewer ended before the picture was there");
        const double capture = now();
        if (capture - start > TIMEOUT_SECONDS) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            fail("no picture within a minute");
        }
        if (window == XCB_WINDOW_NONE) {
            window = find_window(connection, root, pid_atom, pid);
            if (window != XCB_WINDOW_NONE)
                shown = now();
        }
        double executed = 0;
        if (window != XCB_WINDOW_NONE && shows_picture(connection, window, picture, executed)) {
            painted = executed;
            interval = executed - previous_capture;
        }
        previous_capture = capture;
        usleep(1000);
    }
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    xcb_disconnect(connection);
    std::printf("%.0f %.0f %.0f\n", (shown - start) * 1e3, (painted - start) * 1e3, interval * 1e3);
    return 0;
}
