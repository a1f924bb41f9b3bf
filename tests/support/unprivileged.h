#pragma once
// Permission checks as an ordinary user sees them, also when the tests run as root (as in CI):
// the body runs in a child process that first gives up root for the user nobody.

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace tavimo::testing {

// Runs `body` in a child process, unprivileged, and returns the text it returned, or a text
// that says why the child could not give it.
inline std::string runUnprivileged(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no child";
    if (child == 0) {
        ::close(fds[0]);
        std::string text;
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
            const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
                ::setuid(0) == 0) {
                text = "could not give up root";
            }
        }
        if (text.empty())
            text = body();
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t wrote = ::write(fds[1], text.data() + at, text.size() - at);
            if (wrote <= 0)
                ::_exit(1);
            at += static_cast<std::size_t>(wrote);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed: " + text;
    return text;
}

}  // namespace tavimo::testing
