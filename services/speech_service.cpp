#include "speech_service.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace Gui::SpeechService {

namespace {

bool Answers(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path)
        return true; // not a path a socket can have: leave it to the library
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

} // namespace

std::string DefaultSocket(const Environment& environment) {
    // The library takes an address or a command that is set at all, even
    // empty; an empty runtime folder it takes as none.
    const char* runtime = environment("XDG_RUNTIME_DIR");
    if (environment("SPEECHD_ADDRESS") != nullptr || environment("SPEECHD_CMD") != nullptr ||
        runtime == nullptr || runtime[0] == '\0')
        return {};
    return std::string(runtime) + "/speech-dispatcher/speechd.sock";
}

void EnsureRunning(const std::string& socket) {
    if (socket.empty() || Answers(socket))
        return;
    // The library's own start: the service detaches and this first process
    // ends once the service listens. None of this process's open files is
    // handed on: the service outlives the application.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string path = socket;
    char command[] = "/usr/bin/speech-dispatcher"; // the program the library starts
    char spawn[] = "--spawn";
    char method[] = "--communication-method";
    char unixSocket[] = "unix_socket";
    char socketPath[] = "--socket-path";
    char* argv[] = {command, spawn, method, unixSocket, socketPath, path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, command, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace Gui::SpeechService
