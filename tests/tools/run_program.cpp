#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void make_pipe(int fds[2])
{
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
}

// Reads both pipes to their ends without letting either fill up.
void drain(int out_fd, int err_fd, ProgramResult& result)
{
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 0;
    for (pollfd& fd : fds)
        open_count += fd.fd >= 0;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

}  // namespace

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          StandardOutput output)
{
    int out_pipe[2];
    int err_pipe[2];
    make_pipe(err_pipe);
    int terminal = -1;
    int child_out = -1;
    if (output == OUTPUT_TERMINAL) {
        if (openpty(&terminal, &child_out, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        fcntl(terminal, F_SETFD, FD_CLOEXEC);
        fcntl(child_out, F_SETFD, FD_CLOEXEC);
        out_pipe[0] = -1;
    } else {
        make_pipe(out_pipe);
        child_out = out_pipe[1];
        if (output == OUTPUT_CLOSED_PIPE) {
            close(out_pipe[0]);
            out_pipe[0] = -1;
        }
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(child_out, STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(child_out);
    close(err_pipe[1]);

    ProgramResult result;
    drain(out_pipe[0], err_pipe[0], result);
    int status = 0;
    waitpid(pid, &status, 0);
    if (terminal >= 0)
        close(terminal);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
