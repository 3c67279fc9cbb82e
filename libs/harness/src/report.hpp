// The run's reports: one format on standard output, JUnit XML in a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "execute.hpp"
#include "options.hpp"
#include "vennastrel/fallible/result.hpp"
#include "vennastrel/harness/case.hpp"

namespace harness {

struct RunInfo {
  std::size_t count = 0;              // cases to run, repeats included
  std::size_t threads = 0;            // at most at once
  std::optional<std::uint64_t> seed;  // the shuffle's, when shuffled
};

struct Summary {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t filtered_out = 0;
  std::size_t not_run = 0;      // left unstarted after a failure with --fail-fast, or a signal
  std::size_t interrupted = 0;  // still running when a signal ended the run
  int signal = 0;               // the signal that ended the run; 0: none did
  double seconds = 0;
};

// Writes `text` and flushes the stream: 0, or the errno of the call that failed.
int write_all(std::FILE* stream, std::string_view text);

// "SIGINT", "SIGTERM", or "signal N".
std::string signal_name(int signal);

// One report of the run's events. Reports keep only what their last event
// needs, so that a long run's memory does not grow with every passed case.
class Report {
 public:
  virtual ~Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  virtual void run_started(const RunInfo&) {}
  virtual void case_started(std::size_t) {}
  virtual void case_finished(const CaseResult& result) = 0;
  virtual void run_finished(const Summary& summary) = 0;

  // Flushes (and for a file, closes) the stream: 0 when everything reached
  // it, otherwise the errno of the first write that failed.
  virtual int finish();

 protected:
  Report(std::FILE* out, std::span<const CaseDescriptor> cases) : out_(out), cases_(cases) {}
  void write(std::string_view text);
  std::string_view name(std::size_t index) const { return cases_[index].name; }
  // Records the errno of a failed call on the stream, unless an earlier one is recorded.
  void record_error();

  std::FILE* out_;
  std::span<const CaseDescriptor> cases_;
  int error_ = 0;
};

// Every event to every report, in the order they were added.
class Reports {
 public:
  void add(std::unique_ptr<Report> report) { reports_.push_back(std::move(report)); }
  void run_started(const RunInfo& info) {
    for (auto& r : reports_) r->run_started(info);
  }
  void case_started(std::size_t index) {
    for (auto& r : reports_) r->case_started(index);
  }
  void case_finished(const CaseResult& result) {
    for (auto& r : reports_) r->case_finished(result);
  }
  void run_finished(const Summary& summary) {
    for (auto& r : reports_) r->run_finished(summary);
  }

 private:
  std::vector<std::unique_ptr<Report>> reports_;
};

// What the reports on standard output say of the cases' times.
struct DurationSettings {
  bool each = false;        // --durations: every case's time in the pretty and terse reports
  std::size_t slowest = 0;  // --report-slowest: name this many slowest cases at the end
};

// The report on standard output in the requested format.
std::unique_ptr<Report> make_report(Format format, std::FILE* out,
                                    std::span<const CaseDescriptor> cases, bool color,
                                    const DurationSettings& durations = {});

// The JUnit XML report at `path`, created (and its first line written)
// before any case runs, so that a path that cannot be written fails the run
// at once; the errno of the failing call otherwise.
fallible::Result<std::unique_ptr<Report>, int> open_junit(const std::string& path,
                                                          std::string_view suite,
                                                          std::span<const CaseDescriptor> cases);

// "unit", "integration", "documentation" or "unclassified".
const char* kind_name(CaseKind kind);

// The selected cases as --list shows them; 0 or the errno of the failed write.
int write_listing(Format format, std::FILE* out, std::span<const CaseDescriptor> cases,
                  std::span<const std::size_t> selected);

}  // namespace harness
