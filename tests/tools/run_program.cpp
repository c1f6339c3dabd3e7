/*
 * Starts a program as a child with chosen standard streams, signals, limits and user, feeds its
 * input, and gathers its output and the way it ended. run_program opens the pipes or
 * pseudo-terminals before forking; the child turns them into its standard streams and executes the
 * program, while the parent closes its copies of the child's ends and passes its own pipe ends to
 * exchange. The child is reaped after exchange has seen the output pipes end, and its status
 * completes the result. A descriptor of -1 stands for a stream not in use.
 */
#include "run_program.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void make_pipe(int fds[2])
{
    // Close-on-exec leaves the program only the copies dup2 makes. If it inherited the writing end
    // of its own input pipe, it would never see that input end.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
}

// A pseudo-terminal: `ours` is the side the test reads or writes, `child` the
// one the program gets as a standard stream; neither is inherited further.
void make_terminal(int& ours, int& child)
{
    if (openpty(&ours, &child, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    fcntl(ours, F_SETFD, FD_CLOEXEC);
    fcntl(child, F_SETFD, FD_CLOEXEC);
}

// Feeds the input pipe and reads both output pipes to their ends without
// letting any of them fill up. The input pipe, once fed, stays open for
// `hold_seconds` or until the outputs end.
void exchange(int in_fd, const std::string* input, int out_fd, int err_fd, int hold_seconds,
              ProgramResult& result)
{
    int held_fd = -1;
    auto hold_until = std::chrono::steady_clock::now() + std::chrono::seconds(hold_seconds);
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    size_t input_sent = 0;
    int open_count = 0;
    // poll skips negative descriptors, so they are not counted either. A held input leaves the
    // count too, which lets the loop finish with the outputs before the hold is over.
    for (pollfd& fd : fds)
        open_count += fd.fd >= 0;
    char buffer[65536];
    while (open_count > 0) {
        int timeout = -1;
        if (held_fd >= 0) {
            auto left = hold_until - std::chrono::steady_clock::now();
            // Rounded up, since 0.4 ms cut to 0 would end the hold early. The hold runs from the
            // start of exchange: of 2 seconds, 0.5 spent feeding leaves 1.5.
            timeout = static_cast<int>(
                std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        int ready = poll(fds, 3, timeout);
        if (ready == 0 && held_fd >= 0) {
            close(held_fd);
            held_fd = -1;
            result.input_end_awaited = true;
        }
        if (ready <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            // A hang-up also leads here: remaining data is read first, then a result of 0 marks
            // the end.
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            // An event without POLLOUT counts as a failed write, after which the pipe is closed
            // and not held. An empty input writes 0 bytes, which equals its size, so it is
            // finished at once.
            ssize_t n = fds[2].revents & POLLOUT ? write(fds[2].fd, input->data() + input_sent,
                                                         input->size() - input_sent)
                                                 : -1;
            if (n > 0)
                input_sent += static_cast<size_t>(n);
            if (n < 0 || input_sent == input->size()) {
                if (n >= 0 && hold_seconds > 0)
                    held_fd = fds[2].fd;
                else
                    close(fds[2].fd);
                fds[2].fd = -1;
                --open_count;
            }
        }
    }
    if (held_fd >= 0)
        close(held_fd);
}

}  // namespace

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options)
{
    int out_pipe[2];
    int err_pipe[2];
    int in_pipe[2] = {-1, -1};
    make_pipe(err_pipe);
    if (options.input != nullptr)
        make_pipe(in_pipe);
    int terminal = -1;
    int child_out = -1;
    int input_terminal = -1;
    int child_in = -1;
    if (options.input_terminal)
        make_terminal(input_terminal, child_in);
    if (options.output == OUTPUT_TERMINAL) {
        make_terminal(terminal, child_out);
        out_pipe[0] = -1;
    } else {
        make_pipe(out_pipe);
        child_out = out_pipe[1];
        if (options.output == OUTPUT_CLOSED_PIPE) {
            close(out_pipe[0]);
            out_pipe[0] = -1;
        }
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The test ignores SIGPIPE for the input pipe; the program must not
    // inherit that.
    std::signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        // Comes after the SIGPIPE reset so that a list naming SIGPIPE still takes effect; ignored
        // signals stay ignored across execv.
        for (int signal_number : options.ignored_signals)
            std::signal(signal_number, SIG_IGN);
        for (const std::string& setting : options.environment)
            putenv(const_cast<char*>(setting.c_str()));
        if (options.file_size_limit >= 0) {
            rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                            static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.user >= 0) {
            auto id = static_cast<uid_t>(options.user);
            // The groups change first, because setresuid gives up the privilege that changing them
            // needs.
            if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 ||
                setresuid(id, id, id) != 0)
                _exit(126);
        }
        if (in_pipe[0] >= 0)
            dup2(in_pipe[0], STDIN_FILENO);
        if (child_in >= 0)
            dup2(child_in, STDIN_FILENO);
        dup2(child_out, STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and unflushed buffers
        // copied from the test process.
        _exit(127);
    }
    // While the parent holds a writing end, its reads would never report the end of output and
    // exchange would not return.
    close(child_out);
    close(err_pipe[1]);
    if (in_pipe[0] >= 0)
        close(in_pipe[0]);
    if (child_in >= 0)
        close(child_in);

    ProgramResult result;
    exchange(in_pipe[1], options.input, out_pipe[0], err_pipe[0], options.hold_input_seconds,
             result);
    int status = 0;
    // Waiting before the pipes are drained could hang, as a program blocked on a full pipe cannot
    // exit.
    waitpid(pid, &status, 0);
    if (terminal >= 0)
        close(terminal);
    if (input_terminal >= 0)
        close(input_terminal);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.end_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}
