// The slowest case runs of a run, kept in memory bounded by how many are asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <queue>
#include <vector>

#include "execute.hpp"

namespace vennastrel::harness {

struct TimedCase {
  std::size_t index;  // in the registry
  double seconds;
};

class SlowestCases {
 public:
  explicit SlowestCases(std::size_t limit) : limit_(limit) {}

  // A case that did not run (ignored) has no time to count.
  void add(const CaseResult& result) {
    if (limit_ == 0 || result.outcome == Outcome::Ignored) return;
    kept_.push({result.index, result.seconds, added_++});
    if (kept_.size() > limit_) kept_.pop();
  }

  // Slowest first; of equal times, the one that finished first.
  std::vector<TimedCase> take() {
    std::vector<TimedCase> slowest(kept_.size());
    for (auto i = slowest.size(); i-- > 0; kept_.pop()) {
      slowest[i] = {kept_.top().index, kept_.top().seconds};
    }
    return slowest;
  }

 private:
  struct Entry {
    std::size_t index;
    double seconds;
    std::uint64_t order;
  };
  // The top is the entry to drop first: the fastest, of equal ones the latest.
  struct DropsFirst {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.seconds != b.seconds ? a.seconds > b.seconds : a.order < b.order;
    }
  };

  std::size_t limit_;
  std::uint64_t added_ = 0;
  std::priority_queue<Entry, std::vector<Entry>, DropsFirst> kept_;
};

}  // namespace vennastrel::harness
