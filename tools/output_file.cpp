#include "tools/output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/bmp_file.h"

namespace {

constexpr int GUARDED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file while it exists, for the signal handler to remove.
char temp_path[PATH_MAX + 8];
volatile sig_atomic_t temp_exists = 0;

void remove_temp_and_reraise(int signal_number)
{
    if (temp_exists)
        unlink(temp_path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void set_guard(bool blocked, sigset_t& previous)
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : GUARDED_SIGNALS)
        sigaddset(&set, signal_number);
    if (blocked)
        sigprocmask(SIG_BLOCK, &set, &previous);
    else
        sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void install_handlers()
{
    struct sigaction action = {};
    action.sa_handler = remove_temp_and_reraise;
    sigemptyset(&action.sa_mask);
    for (int signal_number : GUARDED_SIGNALS)
        sigaction(signal_number, &action, nullptr);
}

// Gives the file the permissions an ordinary creation would (0666 less the
// umask) instead of mkstemp's 0600.
int set_creation_mode(int fd)
{
    mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask);
}

}  // namespace

int write_output_file(const char* path, GlobalHandle dib)
{
    if (std::snprintf(temp_path, sizeof temp_path, "%s.XXXXXX", path) >=
        static_cast<int>(sizeof temp_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    install_handlers();

    // No signal may come between creating the file and noting that it exists.
    sigset_t previous;
    set_guard(true, previous);
    int fd = mkstemp(temp_path);
    temp_exists = fd >= 0;
    set_guard(false, previous);
    if (fd < 0)
        return -1;

    int failure = 0;
    if (set_creation_mode(fd) != 0 || write_bmp(fd, dib) != 0)
        failure = errno;
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && std::rename(temp_path, path) != 0)
        failure = errno;
    if (failure != 0)
        unlink(temp_path);
    temp_exists = 0;
    errno = failure;
    return failure == 0 ? 0 : -1;
}
