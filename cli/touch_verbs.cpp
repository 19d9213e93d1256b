/*
 * Turns the shell's finger commands into ui::Driver calls. runTouchVerb matches words[0] against
 * drag, press and the row form of tap, checks how many words there are, parses the numbers with
 * the helpers below and hands them to the driver. Any other command answers false so the shell
 * tries its own verbs.
 */
#include "cli/touch_verbs.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "cli/shell.h"
#include "platform/ui/driver.h"

namespace cli {

namespace {

// At most nine digits, so std::stoi always fits an int; a sign, point or letter fails the test.
bool isRowNumber(const std::string& word) {
  return !word.empty() && word.size() <= 9 && word.find_first_not_of("0123456789") == std::string::npos;
}

// A number of the command line (a point may be negative or fractional); nullopt unless the
// whole word is one.
std::optional<double> numberFrom(const std::string& word) {
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(word, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // stod takes a leading number, so "3px" stops with used at 1 and is refused, as are inf and nan.
  if (used != word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::string touchVerbsHelp() {
  return "drag NAME X1 Y1 X2 Y2 [SECONDS] | press NAME | press TABLE SECTION ROW |\n"
         "tap TEXT in TABLE SECTION ROW";
}

bool runTouchVerb(const std::vector<std::string>& words, ui::Driver& driver) {
  const std::string& verb = words.at(0);
  const size_t n = words.size();
  if (verb == "drag") {
    const char* usage = "usage: drag NAME X1 Y1 X2 Y2 [SECONDS]";
    if (n != 6 && n != 7) throw std::runtime_error(usage);
    std::vector<double> numbers;
    for (size_t i = 2; i < n; ++i) {
      auto number = numberFrom(words[i]);
      if (!number) throw std::runtime_error(usage);
      numbers.push_back(*number);
    }
    std::optional<double> seconds;
    if (n == 7) {
      // The fifth number is the seventh word: `drag slider 10 20 200 20 0.5` gives numbers {10,
      // 20, 200, 20, 0.5}.
      if (numbers[4] < 0) throw std::runtime_error(usage);
      seconds = numbers[4];
    }
    driver.drag(words[1], {numbers[0], numbers[1]}, {numbers[2], numbers[3]}, seconds);
  } else if (verb == "press") {
    if (n < 2) throw std::runtime_error("usage: press NAME | press TABLE SECTION ROW");
    // `press drivers 0 3` long-presses row 3 of section 0; every other shape is one name joined
    // from the words.
    if (n == 4 && isRowNumber(words[2]) && isRowNumber(words[3]))
      driver.longPressRow(words[1], {std::stoi(words[2]), std::stoi(words[3])});
    else
      driver.longPress(joinWords(words, 1));
  } else if (verb == "tap" && n >= 6 && words[n - 4] == "in" && isRowNumber(words[n - 2]) &&
             isRowNumber(words[n - 1])) {
    // Drops the last four words: `tap Call in drivers 1 2` has n 6, text {tap, Call}, joined from
    // 1 as "Call".
    std::vector<std::string> text(words.begin(), words.end() - 4);
    driver.tapInRow(joinWords(text, 1), words[n - 3], {std::stoi(words[n - 2]), std::stoi(words[n - 1])});
  } else {
    return false;
  }
  return true;
}

}  // namespace cli
