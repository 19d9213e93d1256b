#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Driver;
class ViewController;
}  // namespace ui

namespace cli {

// The app's shell: reads commands, drives the window as a person would and prints the
// window's text rendering after every change.
class Shell {
 public:
  enum class Outcome { Continue, Quit, Failed };
  using Command = std::function<std::string(const std::vector<std::string>& args)>;

  explicit Shell(std::ostream& out);

  // On virtual time (scripts) `wait` moves the main loop's virtual clock, firing what falls due
  // in order and letting the work each step starts settle first; on real time it lets the
  // clock run.
  void setVirtualTime(bool on) { virtualTime_ = on; }
  bool virtualTime() const { return virtualTime_; }
  // Lets the work in progress finish: every request in flight, its reply and what follows it.
  // On virtual time every command ends with it (the network takes no time); on real time a
  // command ends once what is due has run, and only the verbs that wait for a reply settle.
  void settle();

  // Extra commands (the app adds offline/online, location ...). The handler returns what to
  // print; it throws std::runtime_error for a bad use.
  void addCommand(const std::string& name, const std::string& usage, Command handler);
  // A way back a screen offers besides its back buttons (the app adds the home map's open side
  // menu, which a tap beside it closes): it goes back and answers true, or answers false when it has
  // nothing to do here. `back` tries them in the order added, then the back buttons.
  using WayBack = std::function<bool(ui::Driver&)>;
  void addWayBack(WayBack way);

  // One command line. A failed `expect` is Failed; a command that cannot act prints an
  // error and is Failed too (in a script the run ends; at the terminal it goes on).
  Outcome execute(const std::string& line);
  // Runs a script to its end, or to its first failure. The exit status: 0 or 1.
  int runScript(std::istream& in);
  // Reads the terminal on a thread of its own and runs the main loop until quit or end of input.
  int runInteractive(std::istream& in);
  // Prints the window when it differs from what was printed last.
  void printIfChanged();
  // The terminal's print between commands: when the window differs from what was printed last,
  // only the lines that changed, under a "---- changed" line: "+ " before a line now on show,
  // "- " before one gone (a changed line is both), each with its indent, and each under the lines
  // that locate it (its screen, table, `Cell [s,r]` ...: the nesting the rendering shows), printed
  // after two blanks once for the changes within them. When another screen is on show the whole
  // window prints instead, once. Nothing while a command runs (except in a `wait` on the real
  // clock): what the command changes prints as the whole window at its end.
  void printChangedLines();
  std::string help() const;

 private:
  std::ostream& out_;
  void catchUp();
  // Lets the animations a command started end (on virtual time the clock moves to their end), so that
  // what they change (the car-type slider's snap) is on the window the command prints.
  void finishAnimations();
  void printWindow(const std::string& window);

  std::string lastPrinted_;
  // The screen on show when the whole window was printed last.
  std::weak_ptr<ui::ViewController> lastScreen_;
  // What the last command other than `expect` printed (an `expect` finds its text there too).
  std::string lastSaid_;
  bool virtualTime_ = false;
  bool commandRunning_ = false;
  std::map<std::string, std::pair<std::string, Command>> extra_;
  std::vector<WayBack> waysBack_;
};

// Splits a command line into words; "double quoted" words may hold blanks.
std::vector<std::string> splitWords(const std::string& line);
// The words from `from` on, joined by single blanks (a text argument that held blanks).
std::string joinWords(const std::vector<std::string>& words, size_t from);

}  // namespace cli
