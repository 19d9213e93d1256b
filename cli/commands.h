#pragma once

namespace sandbox {
class Server;
}

namespace cli {

class Shell;

// The app's own verbs: `login`, `open`, `stats`, `wallet`, `single-destination`; and the way `back`
// closes the home map's open side menu.
void addAppCommands(Shell& shell);
// The window's rendering names what the app's screens hold: the order on show, and the home map's
// car type and side menu.
void showScreenDetails();
// The embedded sandbox's controls: `drivers`, `driver`, `push`, `orders`.
void addSandboxCommands(Shell& shell, sandbox::Server& server);
// Points the app's payment settings at the sandbox: its merchant ids and keys, the unified order, the
// wallets' payment services; an RSA key pair made now gives the app the private key and the sandbox
// the public one.
void pointPaymentsAt(const sandbox::Server& server);

}  // namespace cli
