// terminal TLVO: the app at a terminal (a pseudo-terminal, as a person's) ends on `quit` and on
// Ctrl-D, the end of the terminal's input, whether they come at once after the launch or once the
// launch's loading has ended and the shell waits for commands. Each run in a fresh home, so the launch
// does all of its first work. A run that loses its ending never ends: the test's time limit ends it,
// and the case last started is the one that hung.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The first line of the help the shell prints as it starts waiting for commands.
constexpr const char* kReady = "tap TEXT-OR-NAME | type NAME TEXT";

struct Case {
  const char* name;
  const char* typed;  // what the person types: a line, or Ctrl-D (the terminal's end of input)
  bool afterLoading;  // typed once the shell waits for commands, else before the app even starts
};

bool writeAll(int fd, const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Runs the app on a new pseudo-terminal in `home`, types as the case says and reads all it prints until
// the terminal closes; its exit status, or -1. What it printed goes to `printed`.
int runAtTerminal(const char* tlvo, const std::string& home, const Case& c, std::string& printed) {
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) {
    std::perror("forkpty");
    return -1;
  }
  if (pid == 0) {
    execl(tlvo, tlvo, "--home", home.c_str(), static_cast<char*>(nullptr));
    std::perror("exec");
    std::_Exit(127);
  }
  bool typed = false;
  if (!c.afterLoading) typed = writeAll(terminal, c.typed);
  // Read until the app's side of the terminal is closed (EIO): the output must be drained all along,
  // or the app would block on a full terminal.
  char buffer[4096];
  for (;;) {
    ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    printed.append(buffer, static_cast<size_t>(n));
    if (!typed && printed.find(kReady) != std::string::npos) typed = writeAll(terminal, c.typed);
  }
  close(terminal);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (!typed) {
    std::printf("the app ended before it waited for commands\n");
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: terminal TLVO\n");
    return 2;
  }
  const Case cases[] = {
      {"quit at once", "quit\n", false},
      {"Ctrl-D at once", "\x04", false},
      {"quit after the loading", "quit\n", true},
      {"Ctrl-D after the loading", "\x04", true},
  };
  char pattern[] = "/tmp/tlvo-terminal-XXXXXX";
  const char* root = mkdtemp(pattern);
  if (!root) {
    std::perror("mkdtemp");
    return 2;
  }
  int failed = 0, index = 0;
  for (const auto& c : cases) {
    std::printf("%s: started\n", c.name);
    std::fflush(stdout);
    std::string printed;
    const int status = runAtTerminal(argv[1], std::string(root) + "/" + std::to_string(index++), c, printed);
    if (status == 0 && printed.find(kReady) != std::string::npos) {
      std::printf("%s: ended\n", c.name);
      continue;
    }
    ++failed;
    std::printf("FAIL: %s: exit status %d; the app printed:\n%s\n", c.name, status, printed.c_str());
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return failed == 0 ? 0 : 1;
}
