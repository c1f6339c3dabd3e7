// What the converter does with each kind of OUTPUT: one case per kind, each
// in a scratch folder of its own, judged on the folder it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "run_program.h"
#include "support/temp_file.h"

namespace {

namespace fs = std::filesystem;

// Runs the converter on many kinds of output and checks the bytes, the permissions, the links and
// the names it leaves behind. output_cases() builds a table; for each entry EachKindOfOutput makes
// a Scratch, lets prepare set up the folder and name the output, runs the converter with the
// entry's options, collects what a reader thread received and then calls check. Entries that need
// device nodes or an ordinary user are passed over where that cannot be had. The later tests hold
// set-ups that do not fit the table: an overlong link, an overlay mount, an unreadable folder and
// the flushing to disk.
const std::string CONVERTER = ORVANE_CONVERT;
// Loaded into the converter through LD_PRELOAD; ORVANE_RAISE_AT_WRITE and ORVANE_FSYNC_LOG in the
// environment go with it.
const std::string OUTPUT_HOOKS = ORVANE_OUTPUT_HOOKS;
const std::string FIXTURE = std::string(ORVANE_FIXTURE_DIR) + "/422_33x17.jpg";
// Cannot be mistaken for a BMP, so reading it back means that the earlier file is intact.
const std::string OLD_CONTENTS = "old contents";

// Gives the bytes as a string so that they compare directly with ProgramResult::out and
// expected_bmp().
std::string text_of(const std::string& path)
{
    std::vector<uint8_t> bytes = read_file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Creates the file or empties an existing one in place, which keeps its mode and its links. The
// unnamed stream closes at the end of the statement, so the bytes are there for whatever runs
// next.
void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The BMP of FIXTURE as the converter writes it to a pipe.
const std::string& expected_bmp()
{
    // The converter runs once, at the first call, and later calls share the result. The exit code
    // is not looked at here; EachKindOfOutput asserts that the picture is not empty before it uses
    // it.
    static const std::string bmp = run_program(CONVERTER, {FIXTURE, "-"}).out;
    return bmp;
}

// Reading the umask means setting it to 0 for a moment, for the whole process, so no other thread
// should be creating files during the call.
mode_t current_umask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// lstat does not follow a link, so a symbolic link shows as a link. The type bits are kept, hence
// comparisons such as S_IFREG | 0640. If lstat fails, the test is marked as failed and the result
// is 0.
mode_t mode_of(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// The state of one case, passed from prepare to the test loop and to check. prepare sets received
// and release together when it starts a reader, and may change expected.
struct Scratch {
    fs::path dir;
    std::string input;                      // the picture converted, a copy of FIXTURE
    std::future<std::string> received;      // what a reader got, for FIFOs and sockets
    std::function<void()> release;          // ends a reader that the converter never reached
    std::string expected = expected_bmp();  // what the reader must get
    // Set when chown worked, so that check knows whether the owner and group have to be found
    // again.
    bool owner_given = false;

    std::string at(const std::string& name) const { return (dir / name).string(); }

    // Every name in the folder and its subfolders, sorted.
    std::vector<std::string> names() const
    {
        // The iterator's order is unspecified, so the names are sorted and the expected lists must
        // be in byte order too: "hard.jpg" before "in.jpg". Links are listed under their own names
        // and not followed.
        std::vector<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            all.push_back(entry.path().lexically_relative(dir).string());
        std::sort(all.begin(), all.end());
        return all;
    }
};

using Names = std::vector<std::string>;

// A reader of the FIFO at `path`, and its release. It opens the FIFO before
// the converter runs, without waiting for a writer, and then waits for data
// or for the writer's close: a FIFO that has had no writer yet shows neither.
void read_fifo(Scratch& s, const std::string& path)
{
    // Without O_NONBLOCK this open would wait for a writer, and the converter that is to write has
    // not been started yet.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    // Reads in a thread of its own, because the caller goes on to wait for the converter, and a
    // FIFO holds only a limited amount before its writer blocks.
    s.received = std::async(std::launch::async, [fd] {
        std::string got;
        char buffer[4096];
        for (;;) {
            pollfd ready = {fd, POLLIN, 0};
            poll(&ready, 1, -1);
            // Three outcomes: bytes are kept, 0 means that the last writer has closed, and EAGAIN
            // means that a writer is there without data, so poll waits again. Other errors end the
            // loop like a close.
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EAGAIN)
                break;
        }
        close(fd);
        return got;
    });
    // Opening for writing and closing at once gives the waiting reader its end of stream.
    // O_NONBLOCK makes the open fail, instead of wait, if the reader has gone by then.
    s.release = [path] { close(open(path.c_str(), O_WRONLY | O_NONBLOCK)); };
}

sockaddr_un socket_address(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array, 108 bytes on Linux. snprintf stays inside it and ends it with a
    // zero, but a longer path would be cut and name another file, so the scratch folder's path has
    // to be short.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}

// The result of connect is not checked, since the only use is to wake a waiting accept. The
// descriptor belongs to the caller, who closes it.
int connect_to(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = socket_address(path);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// A listener on a socket at `path` that takes one connection, and its
// release.
void accept_once(Scratch& s, const std::string& path)
{
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = socket_address(path);
    // bind is what creates the socket file at the path.
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Done before the thread starts and before the converter runs, so a connection made before
    // accept is called waits in the queue and is not refused.
    EXPECT_EQ(listen(listener, 1), 0);
    // A connection closed without data lets accept return and the first read find the end.
    s.release = [path] { close(connect_to(path)); };
    s.received = std::async(std::launch::async, [listener] {
        int connection = accept(listener, nullptr, nullptr);
        std::string got;
        char buffer[4096];
        ssize_t n;
        // Ends at the peer's close or at a read error, and is skipped altogether when accept
        // failed.
        while (connection >= 0 && (n = read(connection, buffer, sizeof buffer)) > 0)
            got.append(buffer, static_cast<size_t>(n));
        close(connection);
        close(listener);
        return got;
    });
}

// Gives `path` the modification time of `model`, to the nanosecond.
void take_modification_time(const std::string& path, const std::string& model)
{
    struct stat info = {};
    ASSERT_EQ(stat(model.c_str(), &info), 0);
    // utimensat takes the access time first and the modification time second. Both come from the
    // model with their nanoseconds, so a comparison finer than a second still sees equal times.
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Tries to make a node instead of asking for the user id, because root in a container may lack the
// right to do so. Everything made on the way is removed again.
bool can_make_devices()
{
    std::string pattern = (fs::temp_directory_path() / "orvane-mknod-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    std::string node = pattern + "/null";
    // On Linux, character device 1, 3 is the null device.
    bool made = mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    unlink(node.c_str());
    rmdir(pattern.c_str());
    return made;
}

// One row of the table. The rows are filled by position, so the order of the members matters: an
// entry that ends in {}, false, true has default run options, needs no devices and needs an
// ordinary user.
struct OutputCase {
    const char* name;
    // Prepares the folder and gives the OUTPUT argument.
    std::function<std::string(Scratch&)> prepare;
    // Called once the converter has ended and any reader has been collected, while the folder
    // still exists.
    std::function<void(const Scratch&, const ProgramResult&)> check;
    RunOptions run = {};
    bool needs_devices = false;  // mknod, for root with the capability
    bool needs_user = false;     // a folder's permissions do not hold for root
};

// Uses EXPECT, so the checks after it still run and show what was left on disk. A warning on
// standard error fails a conversion that otherwise succeeded.
void expect_converted(const ProgramResult& result)
{
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

// Written into as it is: still of its kind, nothing beside it.
std::function<void(const Scratch&, const ProgramResult&)> written_into(std::string name,
                                                                       bool (*kind)(mode_t))
{
    // name is captured by value because the returned function outlives this call. kind is a plain
    // function pointer, which the table's lambdas convert to as they capture nothing.
    return [name, kind](const Scratch& s, const ProgramResult& r) {
        expect_converted(r);
        EXPECT_TRUE(kind(mode_of(s.at(name))));
        EXPECT_EQ(s.names(), (Names{"in.jpg", name}));
    };
}

// Refused before any write: the input and the folder as they were.
std::function<void(const Scratch&, const ProgramResult&)> refused_as_input(Names names)
{
    return [names](const Scratch& s, const ProgramResult& r) {
        EXPECT_EQ(r.exit_code, 1);
        // Only the end of the message is looked for, because the name before it changes with the
        // way the case spells the input.
        EXPECT_NE(r.err.find(" is the input file; not written over\n"), std::string::npos) << r.err;
        // The input began as a copy of FIXTURE, so the original serves to show that it has not
        // changed.
        EXPECT_EQ(text_of(s.input), text_of(FIXTURE));
        EXPECT_EQ(s.names(), names);
    };
}

// ASan would refuse to start behind the preloaded library.
const char ASAN_BEHIND_PRELOAD[] = "ASAN_OPTIONS=verify_asan_link_order=0";

// Ended by `signal_number` while the temporary file existed: nothing left of
// it, the earlier file untouched.
OutputCase ended_by(const char* name, int signal_number)
{
    OutputCase c{name,
                 [](Scratch& s) {
                     write_text(s.at("out.bmp"), OLD_CONTENTS);
                     return s.at("out.bmp");
                 },
                 [signal_number](const Scratch& s, const ProgramResult& r) {
                     // The process must die of the signal itself, so that a parent sees this in
                     // the wait status, and not exit with a code of its own after cleaning up.
                     EXPECT_EQ(r.end_signal, signal_number) << r.err;
                     EXPECT_EQ(text_of(s.at("out.bmp")), OLD_CONTENTS);
                     EXPECT_EQ(s.names(), (Names{"in.jpg", "out.bmp"}));
                 }};
    // The hook library gets the signal number as decimal text. The test loop adds the sanitizer
    // setting to this list later.
    c.run.environment = {"LD_PRELOAD=" + OUTPUT_HOOKS,
                         "ORVANE_RAISE_AT_WRITE=" + std::to_string(signal_number)};
    return c;
}

std::vector<OutputCase> output_cases()
{
    // 251 letters and the four of ".bmp" make 255. A temporary name formed by adding to the
    // output's name would be too long for the file system.
    const std::string long_name = std::string(251, 'n') + ".bmp";  // NAME_MAX bytes
    std::vector<OutputCase> cases = {
        {"new file gets 0666 less the umask", [](Scratch& s) { return s.at("out.bmp"); },
         [](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_EQ(text_of(s.at("out.bmp")), expected_bmp());
             // With a umask of 022 this is a regular file of mode 0644.
             EXPECT_EQ(mode_of(s.at("out.bmp")), S_IFREG | (0666 & ~current_umask()));
             EXPECT_EQ(s.names(), (Names{"in.jpg", "out.bmp"}));
         }},
        {"existing file keeps its permission bits, owner and group",
         [](Scratch& s) {
             write_text(s.at("out.bmp"), OLD_CONTENTS);
             // An unusual mode on purpose: others may read and the group may not. The common
             // umasks 022 and 077 give 0644 and 0600, so 0604 can only have come from the earlier
             // file.
             chmod(s.at("out.bmp").c_str(), 0604);
             // Only root may give a file away, and not in every container.
             s.owner_given = chown(s.at("out.bmp").c_str(), 1234, 5678) == 0;
             return s.at("out.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_EQ(text_of(s.at("out.bmp")), expected_bmp());
             struct stat info = {};
             ASSERT_EQ(stat(s.at("out.bmp").c_str(), &info), 0);
             EXPECT_EQ(info.st_mode, S_IFREG | 0604);
             if (s.owner_given) {
                 EXPECT_EQ(info.st_uid, 1234u);
                 EXPECT_EQ(info.st_gid, 5678u);
             }
             EXPECT_EQ(s.names(), (Names{"in.jpg", "out.bmp"}));
         }},
        {"hard-linked file is replaced, its other name keeps the old file",
         [](Scratch& s) {
             write_text(s.at("out.bmp"), OLD_CONTENTS);
             fs::create_hard_link(s.at("out.bmp"), s.at("other.bmp"));
             return s.at("out.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_EQ(text_of(s.at("out.bmp")), expected_bmp());
             // A rename gives the name out.bmp a new file and leaves the old one under its other
             // name. Writing in place would have changed both.
             EXPECT_EQ(text_of(s.at("other.bmp")), OLD_CONTENTS);
         }},
        {"symbolic link stays and its target is replaced beside it",
         [](Scratch& s) {
             fs::create_directory(s.dir / "real");
             fs::create_directory(s.dir / "links");
             write_text(s.at("real/pic.bmp"), OLD_CONTENTS);
             chmod(s.at("real/pic.bmp").c_str(), 0640);
             // The link's text counts from its own folder, links, and not from the working
             // directory. The temporary file belongs in "real" too, next to the file it replaces.
             fs::create_symlink("../real/pic.bmp", s.dir / "links/out.bmp");
             return s.at("links/out.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_EQ(fs::read_symlink(s.dir / "links/out.bmp"), "../real/pic.bmp");
             EXPECT_EQ(text_of(s.at("real/pic.bmp")), expected_bmp());
             EXPECT_EQ(mode_of(s.at("real/pic.bmp")), S_IFREG | 0640);
             // The full list covers both subfolders, so a temporary file left beside the link or
             // beside its target would show.
             EXPECT_EQ(s.names(),
                       (Names{"in.jpg", "links", "links/out.bmp", "real", "real/pic.bmp"}));
         }},
        {"chain of links ends at the file replaced",
         [](Scratch& s) {
             write_text(s.at("pic.bmp"), OLD_CONTENTS);
             // One link is relative and the next absolute, so both ways of resolving are used on
             // the path from a.bmp through b.bmp to pic.bmp.
             fs::create_symlink("pic.bmp", s.dir / "b.bmp");
             fs::create_symlink(s.at("b.bmp"), s.dir / "a.bmp");
             return s.at("a.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_TRUE(fs::is_symlink(s.dir / "a.bmp"));
             EXPECT_TRUE(fs::is_symlink(s.dir / "b.bmp"));
             EXPECT_EQ(text_of(s.at("pic.bmp")), expected_bmp());
         }},
        {"dangling link gets its target created",
         [](Scratch& s) {
             // made.bmp does not exist yet: there is no mode to take over, and the new file gets
             // the one the umask allows.
             fs::create_symlink("made.bmp", s.dir / "out.bmp");
             return s.at("out.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_TRUE(fs::is_symlink(s.dir / "out.bmp"));
             EXPECT_EQ(text_of(s.at("made.bmp")), expected_bmp());
             EXPECT_EQ(mode_of(s.at("made.bmp")), S_IFREG | (0666 & ~current_umask()));
             EXPECT_EQ(s.names(), (Names{"in.jpg", "made.bmp", "out.bmp"}));
         }},
        {"loop of links is refused",
         [](Scratch& s) {
             fs::create_symlink("b.bmp", s.dir / "a.bmp");
             fs::create_symlink("a.bmp", s.dir / "b.bmp");
             return s.at("a.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             EXPECT_EQ(r.exit_code, 1);
             // The message gives the name from the command line and not the link at which the
             // search gave up.
             EXPECT_EQ(r.err, "orvane-convert: cannot write " + s.at("a.bmp") +
                                  ": Too many levels of symbolic links\n");
             EXPECT_EQ(s.names(), (Names{"a.bmp", "b.bmp", "in.jpg"}));
         }},
        {"name of NAME_MAX bytes, new and replaced",
         [long_name](Scratch& s) {
             write_text(s.at(long_name), OLD_CONTENTS);
             return s.at(long_name);
         },
         [long_name](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_EQ(text_of(s.at(long_name)), expected_bmp());
             EXPECT_EQ(s.names(), (Names{"in.jpg", long_name}));
         }},
        {"FIFO is written into and stays a FIFO",
         [](Scratch& s) {
             EXPECT_EQ(mkfifo(s.at("pipe.bmp").c_str(), 0600), 0);
             // The reader must have the FIFO open before the converter starts, or the converter's
             // own open could wait for one.
             read_fifo(s, s.at("pipe.bmp"));
             return s.at("pipe.bmp");
         },
         written_into("pipe.bmp", [](mode_t mode) { return S_ISFIFO(mode); })},
        {"FIFO after a failed decode: its reader gets an empty stream",
         [](Scratch& s) {
             write_text(s.input, "not a picture");
             EXPECT_EQ(mkfifo(s.at("pipe.bmp").c_str(), 0600), 0);
             read_fifo(s, s.at("pipe.bmp"));
             // The reader is still waiting for an end of stream, so the converter has to open and
             // close the FIFO although it has no picture to write. The test loop then compares
             // what was received with this empty text.
             s.expected = "";
             return s.at("pipe.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             EXPECT_EQ(r.exit_code, 1);
             EXPECT_TRUE(S_ISFIFO(mode_of(s.at("pipe.bmp"))));
         }},
        {"socket is written into and stays a socket",
         [](Scratch& s) {
             // Binding inside accept_once creates the socket, so there is no separate step to make
             // it.
             accept_once(s, s.at("sock"));
             return s.at("sock");
         },
         written_into("sock", [](mode_t mode) { return S_ISSOCK(mode); })},
        {"device is written into and stays a device",
         [](Scratch& s) {
             // A node in the scratch folder stands in for the system's own, so a converter that
             // replaced it with a file would spoil only this copy.
             EXPECT_EQ(mknod(s.at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
             return s.at("null");
         },
         written_into("null", [](mode_t mode) { return S_ISCHR(mode); }),
         {},
         true},
        {"/dev/stdout is written into", [](Scratch&) { return std::string("/dev/stdout"); },
         [](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_EQ(r.out, expected_bmp());
             // No file named after the device or the stream may turn up in the folder.
             EXPECT_EQ(s.names(), (Names{"in.jpg"}));
         }},
        {"/proc/self/fd/1 is written into", [](Scratch&) { return std::string("/proc/self/fd/1"); },
         [](const Scratch&, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_EQ(r.out, expected_bmp());
         }},
        {"a link to /dev/stdout is written through",
         [](Scratch& s) {
             // Two links or more lie between the name and the open stream: this one and
             // /dev/stdout, which on Linux is itself a link.
             fs::create_symlink("/dev/stdout", s.dir / "out.bmp");
             return s.at("out.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_EQ(r.out, expected_bmp());
             EXPECT_TRUE(fs::is_symlink(s.dir / "out.bmp"));
         }},
        {"the input by its own name", [](Scratch& s) { return s.input; },
         refused_as_input({"in.jpg"})},
        {"the input spelled with ./", [](Scratch& s) { return (s.dir / "." / "in.jpg").string(); },
         refused_as_input({"in.jpg"})},
        {"the input through a hard link",
         [](Scratch& s) {
             fs::create_hard_link(s.input, s.dir / "hard.jpg");
             return s.at("hard.jpg");
         },
         refused_as_input({"hard.jpg", "in.jpg"})},
        {"the input through a symbolic link",
         [](Scratch& s) {
             // Following the link leads to the input, so the rule that a link's target is replaced
             // must give way to the refusal.
             fs::create_symlink("in.jpg", s.dir / "soft.bmp");
             return s.at("soft.bmp");
         },
         refused_as_input({"in.jpg", "soft.bmp"})},
        {"a copy with the input's size, time and contents counts as the input",
         [](Scratch& s) {
             // A separate file with its own inode number, so equal device and inode numbers cannot
             // be the only ground for the refusal. The overlay test below has one file appear
             // under two device numbers.
             fs::copy_file(s.input, s.at("copy.jpg"));
             take_modification_time(s.at("copy.jpg"), s.input);
             return s.at("copy.jpg");
         },
         refused_as_input({"copy.jpg", "in.jpg"})},
        {"a file of the input's size and time but other contents is replaced",
         [](Scratch& s) {
             std::string other = text_of(s.input);
             // Flips the lowest bit of the last byte, so 0xD9 would become 0xD8. The size stays
             // equal, and a comparison that stopped before the end of the file would miss the
             // difference.
             other.back() = static_cast<char>(other.back() ^ 1);
             write_text(s.at("other.jpg"), other);
             // Has to come after the writing, which sets a new modification time.
             take_modification_time(s.at("other.jpg"), s.input);
             return s.at("other.jpg");
         },
         [](const Scratch& s, const ProgramResult& r) {
             expect_converted(r);
             EXPECT_EQ(text_of(s.at("other.jpg")), expected_bmp());
         }},
        {"file that may not be written is not replaced",
         [](Scratch& s) {
             write_text(s.at("out.bmp"), OLD_CONTENTS);
             // Replacing a file by rename asks for rights on the folder only and would succeed
             // here, so the converter must respect the file's own mode as well.
             chmod(s.at("out.bmp").c_str(), 0444);
             return s.at("out.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             EXPECT_EQ(r.exit_code, 1);
             EXPECT_EQ(r.err,
                       "orvane-convert: cannot write " + s.at("out.bmp") + ": Permission denied\n");
             EXPECT_EQ(text_of(s.at("out.bmp")), OLD_CONTENTS);
         },
         {},
         false,
         true},
        {"folder that may not be written: the earlier file stays",
         [](Scratch& s) {
             fs::create_directory(s.dir / "locked");
             write_text(s.at("locked/out.bmp"), OLD_CONTENTS);
             // The file inside may still be written, but no new name can be made in the folder, so
             // a temporary file cannot be created beside it.
             chmod(s.at("locked").c_str(), 0555);
             return s.at("locked/out.bmp");
         },
         [](const Scratch& s, const ProgramResult& r) {
             // Gives the rights back before the checks, so that the loop can remove the folder
             // afterwards whatever they find.
             chmod(s.at("locked").c_str(), 0755);
             EXPECT_EQ(r.exit_code, 1);
             EXPECT_EQ(r.err, "orvane-convert: cannot write " + s.at("locked/out.bmp") +
                                  ": Permission denied\n");
             EXPECT_EQ(text_of(s.at("locked/out.bmp")), OLD_CONTENTS);
             EXPECT_EQ(s.names(), (Names{"in.jpg", "locked", "locked/out.bmp"}));
         },
         {},
         false,
         true},
    };

    OutputCase too_large{"file size limit: EFBIG reported, nothing left",
                         [](Scratch& s) {
                             write_text(s.at("out.bmp"), OLD_CONTENTS);
                             return s.at("out.bmp");
                         },
                         [](const Scratch& s, const ProgramResult& r) {
                             EXPECT_EQ(r.exit_code, 1);
                             EXPECT_EQ(r.err, "orvane-convert: cannot write " + s.at("out.bmp") +
                                                  ": File too large\n");
                             EXPECT_EQ(text_of(s.at("out.bmp")), OLD_CONTENTS);
                             EXPECT_EQ(s.names(), (Names{"in.jpg", "out.bmp"}));
                         }};
    // The colour table of a BMP with 256 colours alone takes 256 * 4 = 1024 bytes, so the limit is
    // reached before the file is complete.
    too_large.run.file_size_limit = 1000;
    cases.push_back(too_large);

    // Signals whose default action ends the process at once, with no chance to remove the
    // temporary file.
    static const struct {
        const char* name;
        int signal_number;
    } ENDING[] = {
        {"SIGINT during the write", SIGINT},   {"SIGTERM during the write", SIGTERM},
        {"SIGHUP during the write", SIGHUP},   {"SIGQUIT during the write", SIGQUIT},
        {"SIGALRM during the write", SIGALRM}, {"SIGUSR1 during the write", SIGUSR1},
        {"SIGUSR2 during the write", SIGUSR2}, {"SIGXCPU during the write", SIGXCPU},
    };
    for (const auto& e : ENDING)
        cases.push_back(ended_by(e.name, e.signal_number));

    OutputCase ignored = ended_by("SIGHUP ignored at start stays ignored", SIGHUP);
    // An ignored signal stays ignored across exec, which is how nohup works. A converter that set
    // its own handler without looking would be ended by the signal here.
    ignored.run.ignored_signals = {SIGHUP};
    // Takes the place of the check from ended_by, while the preloaded library and the signal
    // number stay: the signal is the same and the conversion must now finish.
    ignored.check = [](const Scratch& s, const ProgramResult& r) {
        expect_converted(r);
        EXPECT_EQ(text_of(s.at("out.bmp")), expected_bmp());
        EXPECT_EQ(s.names(), (Names{"in.jpg", "out.bmp"}));
    };
    cases.push_back(ignored);
    return cases;
}

TEST(ConvertOutput, EachKindOfOutput)
{
    // If the reference were empty, the comparisons with it would say nothing, so the whole table
    // stops here.
    ASSERT_FALSE(expected_bmp().empty());
    for (OutputCase& c : output_cases()) {
        SCOPED_TRACE(c.name);
        // Passed over quietly: the other entries still run and the test does not count as skipped.
        if ((c.needs_devices && !can_make_devices()) || (c.needs_user && geteuid() == 0))
            continue;
        Scratch scratch;
        std::string pattern = (fs::temp_directory_path() / "orvane-output-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch.dir = pattern;
        scratch.input = scratch.at("in.jpg");
        fs::copy_file(FIXTURE, scratch.input);

        // Must come before the run, since it also starts the reader of a FIFO or socket.
        std::string output = c.prepare(scratch);
        c.run.environment.push_back(ASAN_BEHIND_PRELOAD);
        ProgramResult result = run_program(CONVERTER, {scratch.input, output}, c.run);
        // The future is valid only in cases where prepare started a reader.
        if (scratch.received.valid()) {
            // The converter itself must have ended the reader's stream; the
            // release only keeps a fault from hanging the test.
            bool ended =
                scratch.received.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            EXPECT_TRUE(ended);
            // The failure is already recorded; ending the stream now lets get() below return.
            if (!ended)
                scratch.release();
            // Waits for the thread to finish, so no reader is left when check runs and the folder
            // is removed.
            EXPECT_EQ(scratch.received.get(), scratch.expected);
        }
        c.check(scratch, result);
        fs::remove_all(scratch.dir);
    }
}

// A link deep down whose text, joined to its folder's path, is longer than
// PATH_MAX: the kernel follows it, from the link's folder, and so does the
// converter. The file it ends at is replaced.
TEST(ConvertOutput, LinkLongerThanAPathIsFollowed)
{
    std::string pattern = (fs::temp_directory_path() / "orvane-output-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path deep = pattern;
    // Each step adds a slash and 250 letters and is taken only while "/out.bmp" still fits after
    // it. From a 25-byte start such as /tmp/orvane-output-XXXXXX, 16 steps give 25 + 16 * 251 =
    // 4041 bytes; with "/out.bmp" that stays under 4096, while the link's text would bring it to
    // 4300.
    while (deep.string().size() + 252 + sizeof "/out.bmp" < PATH_MAX)
        deep /= std::string(250, 'd');
    fs::create_directories(deep);
    const std::string far(250, 'f');
    fs::create_symlink(far + "/pic.bmp", deep / "out.bmp");
    ASSERT_GT(deep.string().size() + 1 + far.size() + sizeof "/pic.bmp", size_t{PATH_MAX});
    // The file itself is only reached from a folder nearer to it.
    int folder = open(deep.c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // Works from the open folder, so the kernel is handed only the short relative name and not the
    // whole path.
    ASSERT_EQ(mkdirat(folder, far.c_str(), 0755), 0);
    std::string file = far + "/pic.bmp";
    int fd = openat(folder, file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, OLD_CONTENTS.data(), OLD_CONTENTS.size()),
              static_cast<ssize_t>(OLD_CONTENTS.size()));
    close(fd);

    // The argument itself fits into PATH_MAX; only the link's text joined to the folder does not.
    ProgramResult result = run_program(CONVERTER, {FIXTURE, (deep / "out.bmp").string()});
    expect_converted(result);
    std::string written;
    // Opened again by name: the replacement is a new file, and a descriptor kept from before would
    // still show the old one.
    fd = openat(folder, file.c_str(), O_RDONLY);
    char buffer[4096];
    // If the open failed the loop does not run, and the empty result fails the comparison below.
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
        written.append(buffer, static_cast<size_t>(n));
    close(fd);
    close(folder);
    // Compared inside EXPECT_TRUE so that a failure reports the size and does not print the whole
    // bitmap.
    EXPECT_TRUE(written == expected_bmp()) << written.size() << " bytes";
    EXPECT_TRUE(fs::is_symlink(deep / "out.bmp"));
    // std::filesystem cannot remove what lies beyond PATH_MAX.
    run_program("/bin/rm", {"-rf", pattern});
}

// An overlay shows the file of its lower folder under another device number:
// converting the file it shows onto the lower file is still refused, and the
// JPEG stays. The overlay is mounted in a mount namespace of the converter's
// own, where the kernel lets this user do that.
TEST(ConvertOutput, InputThroughAnOverlayIsNotWrittenOver)
{
    const std::string unshare = "/usr/bin/unshare";
    if (access(unshare.c_str(), X_OK) != 0)
        GTEST_SKIP() << "no " << unshare;
    std::string pattern = (fs::temp_directory_path() / "orvane-overlay-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path dir = pattern;
    // An overlay shows lower with upper on top of it at the mount point merged; work is an empty
    // folder it needs on the same file system as upper.
    for (const char* name : {"lower", "upper", "work", "merged"})
        fs::create_directory(dir / name);
    std::string lower = (dir / "lower/lin.jpg").string();
    fs::copy_file(FIXTURE, lower);
    std::string mount = "mount -t overlay overlay -o lowerdir=" + (dir / "lower").string() +
                        ",upperdir=" + (dir / "upper").string() +
                        ",workdir=" + (dir / "work").string() + " " + (dir / "merged").string();

    // A trial run: -r makes the user root in a new user namespace and -m gives a mount namespace.
    // The mount goes away with the shell, which is why the real run below mounts again.
    ProgramResult mounted = run_program(unshare, {"-rm", "sh", "-c", mount});
    if (mounted.exit_code != 0) {
        fs::remove_all(dir);
        GTEST_SKIP() << "cannot mount an overlay here: " << mounted.err;
    }
    // After the script, sh takes the next word as $0 and the rest as "$@". So $0 is the converter
    // and the two file names reach it unchanged, without passing through the script's own text.
    ProgramResult result =
        run_program(unshare, {"-rm", "sh", "-c", mount + " && exec \"$0\" \"$@\"", CONVERTER,
                              (dir / "merged/lin.jpg").string(), lower});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "orvane-convert: " + lower + " is the input file; not written over\n");
    // The lower file is the real JPEG behind both names, so this is where an overwrite would show.
    EXPECT_TRUE(text_of(lower) == text_of(FIXTURE)) << "the JPEG was written over";
    fs::remove_all(dir);
}

// A folder that the user may write and search but not read, as another
// user's drop box of mode 0733 is: the new file is made there all the same,
// and nothing else is left in it.
TEST(ConvertOutput, WriteOnlyFolderTakesANewFile)
{
    RunOptions run;
    // Root may read any folder: the converter then runs as nobody.
    if (geteuid() == 0) {
        run.user = 65534;
        // Tries the change of user on a program that does nothing, so a system that forbids it
        // leads to a skip and not to a failure of the converter.
        if (run_program("/bin/true", {}, run).exit_code != 0)
            GTEST_SKIP() << "cannot run a program as user 65534 here";
    }
    std::string pattern = (fs::temp_directory_path() / "orvane-output-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path dir = pattern;
    fs::path dropbox = dir / "dropbox";
    fs::create_directory(dropbox);
    // mkdtemp makes the folder 0700. Another user needs the search bit on it to get through to the
    // drop box inside.
    ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
    // Write and search for everyone, read for nobody, not even the owner.
    ASSERT_EQ(chmod(dropbox.c_str(), 0333), 0);
    std::vector<uint8_t> bytes = read_file_bytes(FIXTURE);
    std::string jpeg(bytes.begin(), bytes.end());
    // The picture comes through standard input, so the other user needs no access to the folder of
    // the fixture.
    run.input = &jpeg;

    ProgramResult result = run_program(CONVERTER, {"-", (dropbox / "out.bmp").string()}, run);
    // Read permission has to be back before the folder is listed below and removed.
    chmod(dropbox.c_str(), 0755);
    expect_converted(result);
    EXPECT_EQ(text_of((dropbox / "out.bmp").string()), expected_bmp());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dropbox))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, (Names{"out.bmp"}));
    fs::remove_all(dir);
}

// What reaches the disk before the exit: nothing is flushed by default, as
// with cp; --sync flushes a replaced file and then its folder, which holds
// the rename, and a regular file behind standard output.
TEST(ConvertOutput, FlushesToTheDiskOnlyWithSync)
{
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool existing;       // out.bmp is there before the run
        bool through_shell;  // standard output sent to out.bmp, OUTPUT "-"
        // The whole text expected in the log. The order of the lines counts: the file first, then
        // the folder that holds its new name.
        const char* flushed;
    } cases[] = {
        {"replaced file", {}, true, false, ""},
        {"replaced file, --sync", {"--sync"}, true, false, "file\nfolder\n"},
        {"new file, --sync", {"--sync"}, false, false, "file\nfolder\n"},
        {"standard output to a file", {}, true, true, ""},
        {"standard output to a file, --sync", {"--sync"}, true, true, "file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = (fs::temp_directory_path() / "orvane-sync-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        std::string out = dir + "/out.bmp";
        std::string log = dir + "/fsync.log";
        if (c.existing)
            write_text(out, OLD_CONTENTS);
        RunOptions run;
        run.environment = {"LD_PRELOAD=" + OUTPUT_HOOKS, "ORVANE_FSYNC_LOG=" + log,
                           ASAN_BEHIND_PRELOAD};
        std::vector<std::string> args = c.options;
        ProgramResult result;
        if (c.through_shell) {
            // In the script $0 is the converter and $1 the output; shift drops the latter. With
            // --sync the converter is started with --sync, FIXTURE and "-", and its standard
            // output already leads to out.bmp.
            args.insert(args.begin(),
                        {"-c", "out=$1; shift; exec \"$0\" \"$@\" > \"$out\"", CONVERTER, out});
            args.insert(args.end(), {FIXTURE, "-"});
            result = run_program("/bin/sh", args, run);
        } else {
            args.insert(args.end(), {FIXTURE, out});
            result = run_program(CONVERTER, args, run);
        }
        expect_converted(result);
        EXPECT_EQ(text_of(out), expected_bmp());
        // A log that was never created counts as empty: no flush was recorded.
        EXPECT_EQ(fs::exists(log) ? text_of(log) : "", c.flushed);
        fs::remove_all(dir);
    }
}

}  // namespace
