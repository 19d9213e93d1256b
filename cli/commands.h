#pragma once

namespace sandbox {
class Server;
}

namespace cli {

class Shell;

// The app's own verbs: `login`, `open`, `stats`.
void addAppCommands(Shell& shell);
// The embedded sandbox's controls: `drivers`, `driver`, `push`.
void addSandboxCommands(Shell& shell, sandbox::Server& server);

}  // namespace cli
