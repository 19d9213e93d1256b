#pragma once

#include <string>
#include <vector>

namespace ui {
class Driver;
}

namespace cli {

// The shell's verbs for fingers: `drag NAME X1 Y1 X2 Y2 [SECONDS]`, `press NAME`,
// `press TABLE SECTION ROW` and `tap TEXT in TABLE SECTION ROW`. Runs the command in words
// (words[0] is the verb) through the driver and answers true, or answers false when it is
// none of these (a plain `tap` is not). A bad use throws std::runtime_error; what a person
// cannot do throws ui::DriverError.
bool runTouchVerb(const std::vector<std::string>& words, ui::Driver& driver);
// Their lines of `help`.
std::string touchVerbsHelp();

}  // namespace cli
