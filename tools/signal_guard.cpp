#include "tools/signal_guard.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

// The signals whose default action ends the program and that a program may
// catch.
constexpr int ENDING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU, SIGPROF, SIGVTALRM, SIGPOLL};
constexpr int FAILING_WRITE_SIGNALS[] = {SIGXFSZ, SIGPIPE};

// A short name, so that the folder of an OUTPUT with the longest name the
// file system allows has room for it too.
constexpr char TEMP_PREFIX[] = ".orvane-convert-";
constexpr int TEMP_RANDOM_CHARACTERS = 8;
char temp_name[sizeof TEMP_PREFIX + TEMP_RANDOM_CHARACTERS];
int temp_dir_fd = -1;
volatile sig_atomic_t temp_exists = 0;

void remove_temp_and_end(int signal_number)
{
    if (temp_exists)
        unlinkat(temp_dir_fd, temp_name, 0);
    temp_exists = 0;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(signal_number, &action, nullptr);
    // Delivered, with the default action, once the handler returns.
    raise(signal_number);
}

// Between the creation or the renaming of the file and the note of it, no
// handler may run.
void block_ending_signals(sigset_t& previous)
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : ENDING_SIGNALS)
        sigaddset(&set, signal_number);
    sigprocmask(SIG_BLOCK, &set, &previous);
}

void restore_signal_mask(const sigset_t& previous)
{
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void make_temp_name(int attempt)
{
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned LETTER_COUNT = sizeof LETTERS - 1;
    uint8_t random[TEMP_RANDOM_CHARACTERS] = {};
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's random numbers: the process and the attempt.
        uint64_t value = static_cast<uint64_t>(getpid()) << 8 | static_cast<uint64_t>(attempt);
        for (uint8_t& byte : random) {
            byte = static_cast<uint8_t>(value % LETTER_COUNT);
            value /= LETTER_COUNT;
        }
    }
    char* at = temp_name;
    for (const char* c = TEMP_PREFIX; *c != '\0'; ++c)
        *at++ = *c;
    for (uint8_t byte : random)
        *at++ = LETTERS[byte % LETTER_COUNT];
    *at = '\0';
}

}  // namespace

void install_signal_guard()
{
    struct sigaction action = {};
    sigfillset(&action.sa_mask);
    for (int signal_number : ENDING_SIGNALS) {
        struct sigaction previous = {};
        sigaction(signal_number, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN)
            continue;
        action.sa_handler = remove_temp_and_end;
        sigaction(signal_number, &action, nullptr);
    }
    action.sa_handler = SIG_IGN;
    for (int signal_number : FAILING_WRITE_SIGNALS)
        sigaction(signal_number, &action, nullptr);
}

int create_guarded_temp(int dir_fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        sigset_t previous;
        block_ending_signals(previous);
        make_temp_name(attempt);
        int fd =
            openat(dir_fd, temp_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int saved = errno;
        if (fd >= 0) {
            temp_dir_fd = dir_fd;
            temp_exists = 1;
        }
        restore_signal_mask(previous);
        if (fd >= 0 || saved != EEXIST) {
            errno = saved;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

int rename_guarded_temp(const char* name)
{
    sigset_t previous;
    block_ending_signals(previous);
    int result = renameat(temp_dir_fd, temp_name, temp_dir_fd, name);
    int saved = errno;
    if (result == 0)
        temp_exists = 0;
    restore_signal_mask(previous);
    errno = saved;
    return result;
}

void remove_guarded_temp()
{
    sigset_t previous;
    block_ending_signals(previous);
    if (temp_exists)
        unlinkat(temp_dir_fd, temp_name, 0);
    temp_exists = 0;
    restore_signal_mask(previous);
}
