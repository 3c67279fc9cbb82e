#include "subcase.hpp"

#include <algorithm>

#include "recorder.hpp"
#include "vennastrel/harness/harness.hpp"

namespace vennastrel::harness {
namespace {

// Each filter a path, "A/B": a subcase is entered when the names from the
// outermost down to it agree with the path as far as both go, so that the
// subcases on the way to B are entered, and every one inside B.
struct Filters {
  std::vector<std::vector<std::string>> paths;
  bool exact = false;
};

Filters& filters() {
  static Filters instance;
  return instance;
}

std::vector<std::string> split_path(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto slash = text.find('/', start);
    parts.push_back(text.substr(start, slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

bool agrees(const std::vector<std::string_view>& names, const std::vector<std::string>& path,
            bool exact) {
  for (std::size_t i = 0; i < names.size() && i < path.size(); ++i) {
    const bool same =
        exact ? names[i] == path[i] : names[i].find(path[i]) != std::string_view::npos;
    if (!same) return false;
  }
  return true;
}

bool selected(const std::vector<std::string_view>& names) {
  const auto& f = filters();
  if (f.paths.empty()) return true;
  return std::any_of(f.paths.begin(), f.paths.end(),
                     [&](const auto& path) { return agrees(names, path, f.exact); });
}

}  // namespace

void set_subcase_filters(std::vector<std::string> texts, bool exact) {
  Filters& f = filters();
  f.paths.clear();
  for (const auto& text : texts) f.paths.push_back(split_path(text));
  f.exact = exact;
}

struct SubcaseTracker::Node {
  std::string name;
  std::uint32_t line = 0;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  bool done = false;
  bool entered_child = false;  // this run has entered one of the children
  void reset() {
    entered_child = false;
    for (auto& child : children) child->reset();
  }
};

SubcaseTracker::SubcaseTracker() : root_(std::make_unique<Node>()), current_(root_.get()) {}

SubcaseTracker::~SubcaseTracker() = default;

void SubcaseTracker::start_run() {
  root_->reset();
  current_ = root_.get();
  unwound_.clear();
  done_before_run_ = done_;
}

bool SubcaseTracker::enter(std::string_view name, std::uint32_t line) {
  Node& parent = *current_;
  Node* child = nullptr;
  for (auto& existing : parent.children) {
    if (existing->line == line && existing->name == name) child = existing.get();
  }
  if (!child) {
    parent.children.push_back(std::make_unique<Node>());
    child = parent.children.back().get();
    child->name = std::string(name);
    child->line = line;
    child->parent = &parent;
    std::vector<std::string_view> names;
    for (const Node* node = child; node->parent; node = node->parent) names.push_back(node->name);
    std::reverse(names.begin(), names.end());
    // Left out by the filters: nothing of it is to run.
    if (!selected(names)) {
      child->done = true;
      ++done_;
    }
  }
  // One subcase at each level a run: the next run takes the next one.
  if (child->done || parent.entered_child) return false;
  parent.entered_child = true;
  current_ = child;
  unwound_.clear();
  return true;
}

void SubcaseTracker::leave(bool unwinding) {
  Node& node = *current_;
  // Done when every subcase met inside it is; the innermost one that an
  // exception left is done too, since a run of it again would stop there
  // again, while those around it may have others to run.
  const bool innermost = unwinding && unwound_.empty();
  if (innermost) unwound_ = path();
  const bool all = std::all_of(node.children.begin(), node.children.end(),
                               [](const auto& child) { return child->done; });
  if ((all || innermost) && !node.done) {
    node.done = true;
    ++done_;
  }
  current_ = node.parent;
}

bool SubcaseTracker::finished() const {
  return std::all_of(root_->children.begin(), root_->children.end(),
                     [](const auto& child) { return child->done; });
}

bool SubcaseTracker::progressed() {
  return done_ != done_before_run_;
}

std::vector<std::string_view> SubcaseTracker::path() const {
  if (!unwound_.empty()) return unwound_;
  std::vector<std::string_view> names;
  for (const Node* node = current_; node && node->parent; node = node->parent) {
    names.push_back(node->name);
  }
  std::reverse(names.begin(), names.end());
  return names;
}

std::string subcase_context(const SubcaseTracker& tracker) {
  const auto names = tracker.path();
  if (names.empty()) return {};
  std::string text = "\n  subcase: ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += " / ";
    text += names[i];
  }
  return text;
}

CaseRecorder::CaseRecorder() = default;
CaseRecorder::~CaseRecorder() = default;

namespace detail {

Subcase::Subcase(Text name, Text, SourceLocation where) : entered_(true) {
  CaseRecorder* recorder = current_recorder();
  // Outside a case, as on a thread of its own, every subcase runs.
  if (!recorder) return;
  if (!recorder->subcases) {
    recorder->subcases = std::make_unique<SubcaseTracker>();
    recorder->subcases->start_run();
  }
  entered_ = recorder->subcases->enter({name.data(), name.size()}, where.line);
}

Subcase::~Subcase() {
  if (!entered_) return;
  if (CaseRecorder* recorder = current_recorder(); recorder && recorder->subcases) {
    recorder->subcases->leave(std::uncaught_exceptions() > 0);
  }
}

}  // namespace detail
}  // namespace vennastrel::harness
