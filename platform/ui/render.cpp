/*
 * Turns a view tree into indented text lines. Renderer walks the tree depth first and picks a line
 * format from each view's dynamic type. Views owned by a controller, modal panels, HUDs, tables
 * and navigation bars each get their own layout, and any other view goes through describe and
 * itemLines. Each line passes through visibleText before it is written. An optional ScreenDetail
 * callback, held in a function-local static, adds app-specific words to plain screen lines.
 */
#include "platform/ui/render.h"

#include <cmath>
#include <sstream>
#include <vector>

#include <unicode/utf8.h>

#include "platform/foundation/value.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

ScreenDetail& screenDetail() {
  // Empty until setScreenDetail replaces it; every later rendering then uses the new callback.
  static ScreenDetail detail;
  return detail;
}

// Escapes only the double quote. Control characters are left for visibleText, which runs on the
// whole finished line.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"')
      out += "\\\"";
    else
      out += c;
  }
  return out + "\"";
}

class Renderer {
 public:
  std::string text() const { return out_.str(); }

  void children(const View& view, int depth) {
    // auto deduces a value here, so this is a copy, and reordering it leaves the view's own
    // subview order untouched.
    auto subviews = view.subviews();
    // The bar is in front of its screen but reads first.
    std::stable_partition(subviews.begin(), subviews.end(),
                          [](const auto& v) { return dynamic_cast<NavigationBar*>(v.get()) != nullptr; });
    // stable_partition keeps the relative order inside both groups, so the remaining views still
    // read back to front.
    for (const auto& v : subviews) node(*v, depth);
  }

  void node(const View& view, int depth) {
    // An alpha below 0.01 counts as invisible, the same as hidden, and the whole subtree is
    // skipped.
    if (view.isHidden() || view.alpha() < 0.01) {
      // A hidden control is marked as such; other hidden views are left out.
      if (dynamic_cast<const Control*>(&view)) {
        std::string own = describe(view);
        // A hidden control with nothing to describe still prints its kind, so its presence shows.
        line(depth, (own.empty() ? view.kind() : own) + " (hidden)");
      }
      return;
    }
    if (auto vc = view.viewController()) {
      // Container controllers print a kind word and never take the screen detail; only plain
      // screens do.
      bool container =
          dynamic_cast<NavigationController*>(vc.get()) || dynamic_cast<TabBarController*>(vc.get());
      std::string detail = !container && screenDetail() ? screenDetail()(*vc) : "";
      line(depth, (container ? (dynamic_cast<NavigationController*>(vc.get()) ? "Navigation " : "Tabs ")
                             : "Screen ") +
                      vc->screenName() + (vc->title().empty() ? "" : " " + quoted(vc->title())) +
                      (detail.empty() ? "" : " " + detail));
      children(view, depth + 1);
    } else if (auto panel = dynamic_cast<const ModalPanel*>(&view)) {
      modalPanel(*panel, depth);
    } else if (auto hud = dynamic_cast<const ProgressHUD*>(&view)) {
      std::string text = hud->mode() == ProgressHUD::Mode::Text ? "Toast" : "HUD";
      for (const auto* t : {&hud->labelText(), &hud->detailsLabelText()})
        if (!t->empty()) text += " " + quoted(*t);
      // Only a text-mode HUD with a pending delayed hide reports time. Subtracting 1e-9 before
      // ceil rounds up without overshooting: 1.2 s left shows 2, and exactly 2.0 shows 2, not 3.
      if (auto left = hud->secondsUntilHidden(); left && hud->mode() == ProgressHUD::Mode::Text)
        text += " (blocks taps " + std::to_string(static_cast<long long>(std::ceil(*left - 1e-9))) + " s)";
      line(depth, text);
    } else if (auto table = dynamic_cast<const TableView*>(&view)) {
      line(depth, "Table" + nameOf(view) + gestures(view));
      // tableRows takes a non-const table because it asks the table for its cells.
      tableRows(const_cast<TableView&>(*table), depth + 1);
    } else if (dynamic_cast<const NavigationBar*>(&view)) {
      line(depth, "NavBar");
      children(view, depth + 1);
    } else {
      std::string own = describe(view);
      if (!own.empty()) line(depth, own + gestures(view));
      for (const auto& item : itemLines(view)) line(depth + 1, item);
      // A view with no line of its own passes its children up at its own depth, while its item
      // lines still indent one level below it.
      children(view, own.empty() ? depth : depth + 1);
    }
  }

 private:
  // Returns " #name" with a leading space, or "", so callers can append it directly.
  static std::string nameOf(const View& view) { return view.name().empty() ? "" : " #" + view.name(); }

  static std::string gestures(const View& view) {
    std::string out;
    for (const auto& g : view.gestureRecognizers()) out += " [" + g->kind() + "]";
    return out;
  }

  static std::string controlFlags(const Control& c) {
    std::string out;
    if (!c.isEnabled()) out += " (disabled)";
    if (c.isSelected()) out += " (selected)";
    return out;
  }

  // The line of a view, or empty when it has nothing of its own to show.
  static std::string describe(const View& view) {
    std::string name = nameOf(view);
    if (auto label = dynamic_cast<const Label*>(&view)) {
      // An unnamed, empty label prints nothing, while a named empty one prints its name with "".
      if (name.empty() && label->text().empty()) return "";
      return "Label" + name + " " + quoted(label->text());
    }
    if (auto button = dynamic_cast<const Button*>(&view)) {
      std::string out = "Button" + name;
      if (!button->currentTitle().empty()) out += " " + quoted(button->currentTitle());
      if (!button->currentImage().empty()) out += " image=" + button->currentImage();
      return out + controlFlags(*button);
    }
    if (auto field = dynamic_cast<const TextField*>(&view)) {
      std::string out = "TextField" + name;
      // A secure field never shows its text, and an empty field shows its placeholder instead.
      if (!field->text().empty()) out += " " + quoted(field->isSecureTextEntry() ? "•••" : field->text());
      if (field->text().empty() && !field->placeholder().empty())
        out += " placeholder=" + quoted(field->placeholder());
      if (field->isFirstResponder()) out += " (editing)";
      if (field->isClearButtonShowing()) out += " (clear button)";
      return out + controlFlags(*field);
    }
    if (auto textView = dynamic_cast<const TextView*>(&view))
      return "TextView" + name + " " + quoted(textView->text());
    if (auto sw = dynamic_cast<const Switch*>(&view))
      return "Switch" + name + (sw->isOn() ? " on" : " off") + controlFlags(*sw);
    if (auto slider = dynamic_cast<const Slider*>(&view))
      return "Slider" + name + " value=" + foundation::formatNumber(slider->value()) + controlFlags(*slider);
    if (auto image = dynamic_cast<const ImageView*>(&view)) {
      std::string out;
      if (!image->imageName().empty()) out += " image=" + image->imageName();
      if (!image->imageURL().empty()) out += " url=" + image->imageURL();
      // Loaded image data appears only as its kind and byte count, so no raw bytes reach the
      // output.
      if (const auto& bytes = image->image())
        out += " image=<" + bytes->kindName() + " " + std::to_string(bytes->data().size()) + " bytes>";
      if (image->isAnimating()) out += " (animating)";
      if (name.empty() && out.empty()) return "";
      return "Image" + name + out;
    }
    if (dynamic_cast<const ActivityIndicator*>(&view)) return "Spinner" + name;
    if (auto segments = dynamic_cast<const SegmentedControl*>(&view))
      return "Segmented" + name + controlFlags(*segments);
    if (dynamic_cast<const PickerView*>(&view)) return "Picker" + name;
    if (dynamic_cast<const TabBar*>(&view)) return "TabBar" + name;
    if (auto ring = dynamic_cast<const CircularProgressView*>(&view)) {
      std::string out = "Progress" + name;
      if (ring->showsText()) out += " " + ring->progressText();
      if (ring->isIndeterminate()) out += " (indeterminate)";
      return out;
    }
    if (auto web = dynamic_cast<const WebView*>(&view)) {
      std::string out = "WebView" + name;
      if (!web->currentURL().empty()) out += " url=" + web->currentURL();
      if (!web->pageTitle().empty()) out += " title=" + quoted(web->pageTitle());
      if (web->isLoading()) out += " (loading)";
      if (web->didFail()) out += " (failed)";
      return out;
    }
    // An unnamed scroll view prints no line, so its contents rise a level.
    if (dynamic_cast<const ScrollView*>(&view)) return name.empty() ? "" : "ScrollView" + name;
    // Other types supply their own state text, and controls also get the enabled and selected
    // flags. A view with neither a name nor a state prints its bare kind only when it has gesture
    // recognizers.
    std::string state = view.renderedState();
    if (auto control = dynamic_cast<const Control*>(&view)) state += controlFlags(*control);
    if (!name.empty() || !state.empty()) return view.kind() + name + state;
    return view.gestureRecognizers().empty() ? "" : view.kind();
  }

  // What a view shows inside itself besides its subviews: a page's text, the segments.
  static std::vector<std::string> itemLines(const View& view) {
    std::vector<std::string> out = view.renderedItems();
    if (auto web = dynamic_cast<const WebView*>(&view)) {
      if (!web->pageText().empty()) out.push_back("Text " + quoted(web->pageText()));
    } else if (auto picker = dynamic_cast<const PickerView*>(&view)) {
      // Lists every row of every component, fetching each title through the delegate and marking
      // the clamped selection.
      for (int c = 0; c < picker->numberOfComponents(); ++c) {
        int selected = picker->selectedRowInComponent(c);
        for (int r = 0; r < picker->numberOfRowsInComponent(c); ++r)
          out.push_back("Row [" + std::to_string(c) + "," + std::to_string(r) + "] " +
                        quoted(picker->titleForRow(r, c)) + (r == selected ? " (selected)" : ""));
      }
    } else if (auto bar = dynamic_cast<const TabBar*>(&view)) {
      auto titles = bar->itemTitles();
      auto images = bar->itemImages();
      for (size_t i = 0; i < titles.size(); ++i)
        out.push_back("Tab " + ui::quoted(titles[i]) + (images[i].empty() ? "" : " image=" + images[i]) +
                      (static_cast<int>(i) == bar->selectedIndex() ? " (selected)" : ""));
    } else if (auto segments = dynamic_cast<const SegmentedControl*>(&view)) {
      for (int i = 0; i < segments->numberOfSegments(); ++i)
        out.push_back("Segment " + quoted(segments->titleForSegmentAtIndex(i)) +
                      (i == segments->selectedSegmentIndex() ? " (selected)" : ""));
    }
    return out;
  }

  void modalPanel(const ModalPanel& panel, int depth) {
    std::string head = panel.kind();
    // Tag 0 counts as no tag and is omitted.
    if (panel.tag() != 0) head += " tag=" + std::to_string(panel.tag());
    head += " " + quoted(panel.title());
    if (auto alert = dynamic_cast<const AlertView*>(&panel)) head += " " + quoted(alert->message());
    line(depth, head);
    // The named title and message views are skipped because the head line already carries the
    // panel's title and, for alerts, its message.
    for (const auto& v : panel.subviews())
      if (v->name() != "alertTitle" && v->name() != "alertMessage" && v->name() != "sheetTitle")
        node(*v, depth + 1);
  }

  static std::string accessory(CellAccessory a) {
    switch (a) {
      case CellAccessory::DisclosureIndicator:
        return " >";
      case CellAccessory::DetailDisclosureButton:
        return " (i)>";
      case CellAccessory::Checkmark:
        return " ✓";
      case CellAccessory::None:
        break;
    }
    return "";
  }

  void sectionEdge(const std::shared_ptr<View>& edge, const std::string& head, int depth) {
    if (!edge || edge->isHidden()) return;
    auto label = std::dynamic_pointer_cast<Label>(edge);
    // An unnamed label header folds into the section line itself. Anything else prints the head
    // line and then its view one level deeper.
    if (label && label->name().empty()) {
      line(depth, head + " " + quoted(label->text()));
      return;
    }
    line(depth, head);
    node(*edge, depth + 1);
  }

  void tableRows(TableView& table, int depth) {
    if (auto bg = table.backgroundView()) node(*bg, depth);
    if (auto header = table.tableHeaderView()) node(*header, depth);
    for (int s = 0; s < table.numberOfSections(); ++s) {
      sectionEdge(table.headerViewForSection(s), "Section " + std::to_string(s), depth);
      for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
        auto cell = table.cellForRowAtIndexPath({s, r});
        // Hidden cells are skipped along with everything inside them.
        if (cell->isHidden()) continue;
        line(depth, "Cell [" + std::to_string(s) + "," + std::to_string(r) + "]" + nameOf(*cell) +
                        accessory(cell->accessoryType()) + (cell->isSelected() ? " (selected)" : ""));
        children(*cell, depth + 1);
      }
      sectionEdge(table.footerViewForSection(s), "Footer " + std::to_string(s), depth);
    }
    if (auto footer = table.tableFooterView()) node(*footer, depth);
  }

  void line(int depth, const std::string& text) {
    // Two spaces per level. visibleText runs on the finished line, so names, titles and quoted
    // texts are all escaped.
    out_ << std::string(depth * 2, ' ') << visibleText(text) << "\n";
  }

  std::ostringstream out_;
};

}  // namespace

// A line as a terminal shows it without acting on any of it: every control character (C0, DEL and
// the C1 controls U+0080 to U+009F) and every byte that is not UTF-8 is written as an escape, so that
// a text typed or sent by a server can neither move the cursor, nor clear or retitle the screen, nor
// break the line; everything else is written byte for byte.
std::string visibleText(const std::string& text) {
  static constexpr char hex[] = "0123456789abcdef";
  // Writes the prefix and then two lowercase hex digits of the low byte; for example, 0x1b gives
  // \x1b.
  auto escape = [](std::string& out, const char* prefix, unsigned value) {
    out += prefix;
    out += hex[(value >> 4) & 0xf];
    out += hex[value & 0xf];
  };
  std::string out;
  out.reserve(text.size());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    // U8_NEXT advances i past one code point, or past the bytes of a malformed sequence, and sets
    // c negative when they are not valid UTF-8.
    U8_NEXT(text.data(), i, length, c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0) {
      // Each byte of a malformed sequence is escaped on its own; for example, a lone 0xff becomes
      // \xff.
      for (int32_t b = start; b < i; ++b) escape(out, "\\x", static_cast<unsigned char>(text[b]));
    } else if (c < 0x20 || c == 0x7f) {
      escape(out, "\\x", static_cast<unsigned>(c));
    } else if (c >= 0x80 && c <= 0x9f) {
      escape(out, "\\u00", static_cast<unsigned>(c));
    } else {
      // Copies the original bytes of the code point instead of re-encoding c.
      out.append(text, static_cast<size_t>(start), static_cast<size_t>(i - start));
    }
  }
  return out;
}

std::string renderWindow() {
  return renderWindow(Application::shared().keyWindow());
}

std::string renderWindow(const std::shared_ptr<Window>& window) {
  if (!window) return "";
  // Runs the pending layout first, so the text reflects the laid-out tree.
  window->layoutIfNeeded();
  Renderer r;
  // Starts at the window's subviews, so the window itself prints no line, whereas renderView
  // starts at the view itself.
  r.children(*window, 0);
  return r.text();
}

void setScreenDetail(ScreenDetail detail) {
  screenDetail() = std::move(detail);
}

std::string renderView(const std::shared_ptr<View>& view) {
  if (!view) return "";
  view->layoutIfNeeded();
  Renderer r;
  r.node(*view, 0);
  return r.text();
}

}  // namespace ui
