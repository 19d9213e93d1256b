/*
 * Turns the shell's commands for pickers, tables, text fields, segments, tabs and the photo picker
 * into ui::Driver calls. runWidgetVerb matches the verb, checks the word count with need and the
 * numbers with wholeNumber, both throwing a "usage: " error, and joins any trailing words into one
 * text argument. An unknown verb answers false.
 */
#include "cli/widget_verbs.h"

#include <stdexcept>

#include "cli/shell.h"
#include "platform/ui/driver.h"

namespace cli {

namespace {

int wholeNumber(const std::string& word, const char* usage) {
  // Nine digits at most keeps std::stoi inside an int; an empty word, sign or point is a bad use.
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
    throw std::runtime_error(std::string("usage: ") + usage);
  return std::stoi(word);
}

void need(bool ok, const char* usage) {
  if (!ok) throw std::runtime_error(std::string("usage: ") + usage);
}

}  // namespace

std::string widgetVerbsHelp() {
  return "pick PICKER COMPONENT ROW-TEXT | delete TABLE SECTION ROW | return NAME | clear NAME | erase NAME "
         "|\n"
         "segment NAME TITLE | tab TITLE | photo FILE | photo cancel";
}

bool runWidgetVerb(const std::vector<std::string>& words, ui::Driver& driver) {
  const std::string& verb = words.at(0);
  if (verb == "pick") {
    const char* usage = "pick PICKER COMPONENT ROW-TEXT";
    need(words.size() >= 4, usage);
    // `pick sizes 1 Large car` picks the row titled "Large car" in component 1.
    driver.pickRow(words[1], wholeNumber(words[2], usage), joinWords(words, 3));
  } else if (verb == "delete") {
    const char* usage = "delete TABLE SECTION ROW";
    need(words.size() == 4, usage);
    driver.deleteRow(words[1], ui::IndexPath{wholeNumber(words[2], usage), wholeNumber(words[3], usage)});
  } else if (verb == "return") {
    need(words.size() == 2, "return NAME");
    driver.pressReturn(words[1]);
  } else if (verb == "clear") {
    need(words.size() == 2, "clear NAME");
    driver.clearText(words[1]);
  } else if (verb == "erase") {
    need(words.size() == 2, "erase NAME");
    driver.eraseText(words[1]);
  } else if (verb == "segment") {
    need(words.size() >= 3, "segment NAME TITLE");
    driver.selectSegment(words[1], joinWords(words, 2));
  } else if (verb == "tab") {
    need(words.size() >= 2, "tab TITLE");
    driver.selectTab(joinWords(words, 1));
  } else if (verb == "photo") {
    need(words.size() >= 2, "photo FILE | photo cancel");
    std::string file = joinWords(words, 1);
    // Only a rest that is exactly "cancel" closes the picker; `photo my cancel.jpg` joins to a
    // file name.
    if (file == "cancel")
      driver.cancelPhotoPicker();
    else
      driver.pickPhoto(file);
  } else {
    // Returning false lets the shell treat the verb as one of its extra commands or an unknown
    // one.
    return false;
  }
  return true;
}

}  // namespace cli
