// The paths through a case's subcases: which subcase each run of the case
// enters, so that every path to an innermost one runs once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vennastrel::harness {

// The subcases a run may enter, each filter a path of names, "A/B": those on
// the way down the path and every one inside its end, where each name holds
// its part of the path (is it, with `exact`). No filters: every subcase.
// Set before the run starts, read while it runs.
void set_subcase_filters(std::vector<std::string> filters, bool exact);

class SubcaseTracker {
 public:
  SubcaseTracker();
  ~SubcaseTracker();
  SubcaseTracker(const SubcaseTracker&) = delete;
  SubcaseTracker& operator=(const SubcaseTracker&) = delete;

  // A run of the case starts: no subcase is entered.
  void start_run();
  // Whether this run enters the subcase met now.
  bool enter(std::string_view name, std::uint32_t line);
  void leave(bool unwinding);
  // Every path has run, or a run found nothing more to do.
  bool finished() const;
  // Whether the run that ended left something new done.
  bool progressed();
  // The names of the subcases entered now, outermost first; while the
  // stack unwinds, those it was in when it started to.
  std::vector<std::string_view> path() const;

 private:
  struct Node;
  std::unique_ptr<Node> root_;
  Node* current_;
  std::vector<std::string_view> unwound_;
  std::size_t done_ = 0;
  std::size_t done_before_run_ = 0;
};

// "\n  subcase: A / B" for the path the case is in, or nothing.
std::string subcase_context(const SubcaseTracker& tracker);

}  // namespace vennastrel::harness
