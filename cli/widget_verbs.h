#pragma once

#include <string>
#include <vector>

namespace ui {
class Driver;
}

namespace cli {

// The shell's verbs for pickers, tables, text fields, segments, tabs and the photo picker:
// runs the command in words (words[0] is the verb) through the driver and answers true, or
// answers false when the verb is none of these. A bad use throws std::runtime_error; what a
// person cannot do throws ui::DriverError.
bool runWidgetVerb(const std::vector<std::string>& words, ui::Driver& driver);
// Their lines of `help`.
std::string widgetVerbsHelp();

}  // namespace cli
