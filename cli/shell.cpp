#include "cli/shell.h"

#include <algorithm>
#include <atomic>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "cli/touch_verbs.h"
#include "cli/widget_verbs.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/render.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace cli {

namespace {

// A message as the terminal shows it: each of its lines as the window's rendering writes a text, so a
// view's text named in an error, or a line the script holds, never acts on the terminal.
std::string shown(const std::string& message) {
  std::string out;
  size_t start = 0;
  for (size_t end; (end = message.find('\n', start)) != std::string::npos; start = end + 1)
    out += ui::visibleText(message.substr(start, end - start)) + "\n";
  return out + ui::visibleText(message.substr(start));
}

std::string joinFrom(const std::vector<std::string>& words, size_t from) {
  std::string out;
  for (size_t i = from; i < words.size(); ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

bool isWholeNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

double secondsFrom(const std::string& word) {
  size_t used = 0;
  double seconds = -1;
  try {
    seconds = std::stod(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != word.size() || !(seconds >= 0)) throw std::runtime_error("wait takes a number of seconds");
  return seconds;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

size_t indentOf(const std::string& line) {
  return std::min(line.find_first_not_of(' '), line.size());
}

// For each line of a rendering, the line it sits in (the nearest line above it indented less), or
// kNone for a line at the top.
constexpr size_t kNone = static_cast<size_t>(-1);
std::vector<size_t> enclosingLines(const std::vector<std::string>& lines) {
  std::vector<size_t> parent(lines.size(), kNone), open;
  for (size_t i = 0; i < lines.size(); ++i) {
    while (!open.empty() && indentOf(lines[open.back()]) >= indentOf(lines[i])) open.pop_back();
    if (!open.empty()) parent[i] = open.back();
    open.push_back(i);
  }
  return parent;
}

// The lines of `before` gone from `after` ("- ") and those new in it ("+ "), in the order of the
// window: the lines both keep are a longest common subsequence of the two. Each changed line comes
// under the lines that hold it (its screen, table, row ...), printed as kept ("  ") once for a run of
// changes within them, so that a change in one row of a list tells which row.
std::string changedLines(const std::string& before, const std::string& after) {
  const auto a = linesOf(before), b = linesOf(after);
  const size_t n = a.size(), m = b.size();
  // kept[i][j]: the longest run kept by a[i..] and b[j..].
  std::vector<std::vector<size_t>> kept(n + 1, std::vector<size_t>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      kept[i][j] = a[i] == b[j] ? kept[i + 1][j + 1] + 1 : std::max(kept[i + 1][j], kept[i][j + 1]);
  // A line is known by the window it is in and its place there; a kept line by its place in `before`.
  struct Change {
    bool gone;
    size_t at;
  };
  std::vector<Change> changes;
  std::vector<size_t> keptAs(m, kNone);  // for a line of `after` that is kept, its place in `before`
  std::vector<bool> keptBefore(n, false);
  for (size_t i = 0, j = 0; i < n || j < m;) {
    if (i < n && j < m && a[i] == b[j]) {
      keptBefore[i] = true;
      keptAs[j++] = i++;
    } else if (j == m || (i < n && kept[i + 1][j] >= kept[i][j + 1])) {
      changes.push_back({true, i++});
    } else {
      changes.push_back({false, j++});
    }
  }
  const auto aHeld = enclosingLines(a), bHeld = enclosingLines(b);
  using Key = std::pair<int, size_t>;  // 0 kept (place in `before`), 1 gone, 2 new
  auto keyOf = [&](bool gone, size_t at) -> Key {
    if (gone) return {keptBefore[at] ? 0 : 1, at};
    return keptAs[at] != kNone ? Key{0, keptAs[at]} : Key{2, at};
  };
  std::vector<std::pair<size_t, Key>> shown;  // the lines printed that hold what comes next
  std::string out;
  auto print = [&](bool gone, size_t at) {
    const Key key = keyOf(gone, at);
    const std::string& line = gone ? a[at] : b[at];
    out += (key.first == 0 ? "  " : key.first == 1 ? "- " : "+ ") + line + "\n";
    while (!shown.empty() && shown.back().first >= indentOf(line)) shown.pop_back();
    shown.emplace_back(indentOf(line), key);
  };
  for (const auto& change : changes) {
    const auto& held = change.gone ? aHeld : bHeld;
    std::vector<size_t> path;
    for (size_t up = held[change.at]; up != kNone; up = held[up]) path.push_back(up);
    // A changed line that holds this one printed before it, in the order of the window.
    for (auto up = path.rbegin(); up != path.rend(); ++up) {
      const Key key = keyOf(change.gone, *up);
      if (key.first == 0 &&
          std::none_of(shown.begin(), shown.end(), [&](const auto& s) { return s.second == key; }))
        print(change.gone, *up);
    }
    print(change.gone, change.at);
  }
  return out;
}

// The screen a person has in front of them (a presented one, the top of a navigation stack ...).
std::shared_ptr<ui::ViewController> screenOnShow() {
  auto window = ui::Application::shared().keyWindow();
  return window ? window->visibleViewController() : nullptr;
}

}  // namespace

std::string joinWords(const std::vector<std::string>& words, size_t from) {
  return joinFrom(words, from);
}

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"')
        quoted = false;
      else
        word += c;
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

Shell::Shell(std::ostream& out) : out_(out) {}

void Shell::addCommand(const std::string& name, const std::string& usage, Command handler) {
  extra_[name] = {usage, std::move(handler)};
}

void Shell::addWayBack(WayBack way) {
  waysBack_.push_back(std::move(way));
}

std::string Shell::help() const {
  std::string text =
      "tap TEXT-OR-NAME | type NAME TEXT | row TABLE SECTION ROW | alert BUTTON | back | wait SECONDS |\n"
      "screen | expect TEXT | help | quit\n" +
      touchVerbsHelp() + "\n" + widgetVerbsHelp();
  for (const auto& [name, entry] : extra_) text += "\n" + entry.first;
  return text;
}

void Shell::settle() {
  foundation::RunLoop::main().settle();
}

void Shell::catchUp() {
  if (virtualTime_)
    settle();
  else
    foundation::RunLoop::main().drain();
}

void Shell::finishAnimations() {
  auto& loop = foundation::RunLoop::main();
  // An animation's completion may start another: a few rounds, then what is left is shown as it stands.
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    const double left = ui::View::animationsEndTime() - loop.now();
    if (left <= 0) return;
    if (virtualTime_)
      loop.advanceSettled(left);
    else
      loop.runFor(left);
  }
}

void Shell::printWindow(const std::string& window) {
  lastPrinted_ = window;
  lastScreen_ = screenOnShow();
  out_ << "----\n" << window << std::flush;
}

void Shell::printIfChanged() {
  std::string now = ui::renderWindow();
  if (now != lastPrinted_) printWindow(now);
}

void Shell::printChangedLines() {
  if (commandRunning_) return;
  std::string now = ui::renderWindow();
  if (now == lastPrinted_) return;
  auto screen = screenOnShow();
  if (lastScreen_.owner_before(screen) || screen.owner_before(lastScreen_)) return printWindow(now);
  out_ << "---- changed\n" << changedLines(lastPrinted_, now) << std::flush;
  lastPrinted_ = now;
}

Shell::Outcome Shell::execute(const std::string& line) {
  auto words = splitWords(line);
  if (words.empty() || words[0][0] == '#') return Outcome::Continue;
  const std::string& cmd = words[0];
  auto& loop = foundation::RunLoop::main();
  ui::Driver driver;
  if (cmd != "expect") lastSaid_.clear();
  // The terminal's print between commands may fall due while the command's work settles: it waits
  // for the command's own print of the whole window.
  struct Running {
    bool& flag;
    bool was;
    ~Running() { flag = was; }
  } running{commandRunning_, std::exchange(commandRunning_, true)};
  try {
    if (cmd == "quit" || cmd == "exit") return Outcome::Quit;
    if (cmd == "help") {
      out_ << help() << "\n";
      return Outcome::Continue;
    }
    if (cmd == "screen") {
      printWindow(ui::renderWindow());
      return Outcome::Continue;
    }
    if (cmd == "expect") {
      std::string text = joinFrom(words, 1);
      catchUp();
      std::string now = ui::renderWindow();
      if (now.find(text) != std::string::npos || lastSaid_.find(text) != std::string::npos)
        return Outcome::Continue;
      out_ << "expect failed: \"" << shown(text) << "\" is not on the window:\n" << now << std::flush;
      return Outcome::Failed;
    }
    if (cmd == "wait") {
      if (words.size() != 2) throw std::runtime_error("usage: wait SECONDS");
      if (virtualTime_) {
        loop.advanceSettled(secondsFrom(words[1]));
      } else {
        commandRunning_ = false;  // what changes while the person waits prints as it shows
        loop.runFor(secondsFrom(words[1]));
        commandRunning_ = true;
      }
    } else if (runTouchVerb(words, driver)) {
    } else if (cmd == "tap") {
      if (words.size() < 2) throw std::runtime_error("usage: tap TEXT-OR-NAME");
      driver.tap(joinFrom(words, 1));
    } else if (cmd == "type") {
      if (words.size() < 3) throw std::runtime_error("usage: type NAME TEXT");
      driver.typeText(words[1], joinFrom(words, 2));
    } else if (cmd == "row") {
      if (words.size() != 4 || !isWholeNumber(words[2]) || !isWholeNumber(words[3]))
        throw std::runtime_error("usage: row TABLE SECTION ROW");
      driver.selectRow(words[1], ui::IndexPath{std::stoi(words[2]), std::stoi(words[3])});
    } else if (cmd == "alert") {
      if (words.size() < 2) throw std::runtime_error("usage: alert BUTTON");
      std::string button = joinFrom(words, 1);
      try {
        driver.pressAlertButton(button);
      } catch (const ui::DriverError&) {
        if (!isWholeNumber(button)) throw;
        driver.pressAlertButton(std::stoi(button));
      }
    } else if (cmd == "back") {
      if (std::none_of(waysBack_.begin(), waysBack_.end(), [&](const WayBack& way) { return way(driver); }))
        driver.goBack();
    } else if (runWidgetVerb(words, driver)) {
    } else if (auto it = extra_.find(cmd); it != extra_.end()) {
      std::string said = it->second.second(std::vector<std::string>(words.begin() + 1, words.end()));
      if (!said.empty()) out_ << shown(said) << "\n";
      lastSaid_ = said;
    } else {
      throw std::runtime_error("unknown command \"" + cmd + "\" (help lists them)");
    }
  } catch (const std::exception& e) {
    out_ << "error: " << shown(e.what()) << "\n" << std::flush;
    return Outcome::Failed;
  }
  catchUp();
  finishAnimations();
  catchUp();
  printIfChanged();
  return Outcome::Continue;
}

int Shell::runScript(std::istream& in) {
  printIfChanged();  // the window as the launch left it
  catchUp();
  printIfChanged();
  std::string line;
  while (std::getline(in, line)) {
    out_ << "> " << shown(line) << "\n";
    switch (execute(line)) {
      case Outcome::Continue:
        break;
      case Outcome::Quit:
        return 0;
      case Outcome::Failed:
        return 1;
    }
  }
  return 0;
}

int Shell::runInteractive(std::istream& in) {
  auto& loop = foundation::RunLoop::main();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The terminal is read on its own thread; each line runs on the main loop.
  std::thread reader([this, &in, done] {
    auto& loop = foundation::RunLoop::main();
    std::string line;
    while (!*done && std::getline(in, line)) {
      loop.post([this, line, done] {
        if (*done) return;
        if (execute(line) == Outcome::Quit) {
          *done = true;
          foundation::RunLoop::main().stop();
        }
      });
    }
    loop.post([done] {
      *done = true;
      foundation::RunLoop::main().stop();
    });
  });
  // Changes that arrive without a command (replies, timers) are printed as they show, only the
  // lines that changed, so a count-down does not bury what the person types.
  auto refresh = loop.schedule(0.25, true, [this](foundation::Timer&) { printChangedLines(); });
  loop.drain();
  printIfChanged();
  out_ << help() << "\n" << std::flush;
  loop.run();
  refresh->invalidate();
  *done = true;
  reader.detach();  // a blocked terminal read cannot be interrupted; the process is ending
  return 0;
}

}  // namespace cli
