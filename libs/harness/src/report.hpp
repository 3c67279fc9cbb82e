// The run's reports: one format on standard output, others in files of their own.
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
#include "record.hpp"
#include "sink.hpp"
#include "vennastrel/fallible/result.hpp"
#include "vennastrel/harness/case.hpp"

namespace vennastrel::harness {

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
  std::size_t skipped = 0;      // ended by skip()
  int signal = 0;               // the signal that ended the run; 0: none did
  double seconds = 0;
};

// Writes `text` and flushes the stream: 0, or the errno of the call that failed.
int write_all(std::FILE* stream, std::string_view text);

// "SIGINT", "SIGSEGV" and so on, or "signal N".
std::string signal_name(int signal);

// One report of the run's events. Reports keep only what their last event
// needs, and that in their ReportState and in kept text, so that a long run's
// memory does not grow with every passed case, and so that a copy of the
// report in a supervising process can write its end after the run's process
// has ended: such a copy shares the state and the descriptors.
class Report {
 public:
  virtual ~Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  virtual void run_started(const RunInfo&) {}
  virtual void case_started(std::size_t) {}
  virtual void case_finished(const CaseResult& result) = 0;
  virtual void run_finished(const Summary& summary) = 0;

  // Closes the report's own descriptor: 0 when everything reached it,
  // otherwise the errno of the first write that failed.
  int finish() { return sink_->close(); }
  int error() const { return sink_->error(); }
  int fd() const { return sink_->fd(); }
  ReportState& state() { return state_; }

 protected:
  Report(std::unique_ptr<Sink> sink, ReportState& state, std::span<const CaseDescriptor> cases)
      : sink_(std::move(sink)), state_(state), cases_(cases) {}
  void write(std::string_view text) { sink_->write(text); }
  // Writes what `kept` holds.
  void write(const KeptText& kept);
  // Keeps `text` for the end, or records why it could not.
  void keep(KeptText& kept, std::string_view text);
  std::string_view name(std::size_t index) const { return cases_[index].name; }

  std::unique_ptr<Sink> sink_;
  ReportState& state_;
  std::span<const CaseDescriptor> cases_;
};

// Every event to every report, in the order they were added; once a
// report's end is written, it takes no more events.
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
    for (auto& r : reports_) {
      if (!r->state().finished.load(std::memory_order_relaxed)) r->case_finished(result);
    }
  }
  void run_finished(const Summary& summary) {
    for (auto& r : reports_) {
      if (r->state().finished.load(std::memory_order_relaxed)) continue;
      r->run_finished(summary);
      r->state().finished.store(true, std::memory_order_relaxed);
    }
  }
  // No report can be written any more.
  bool all_failed() const {
    for (const auto& r : reports_) {
      if (r->error() == 0) return false;
    }
    return !reports_.empty();
  }

 private:
  std::vector<std::unique_ptr<Report>> reports_;
};

// What the reports on standard output say of the cases' times.
struct DurationSettings {
  bool each = false;        // --durations: every case's time in the pretty and terse reports
  std::size_t slowest = 0;  // --report-slowest: name this many slowest cases at the end
};

// What a report is made from.
struct ReportSetup {
  std::unique_ptr<Sink> sink;
  ReportState& state;
  std::span<const CaseDescriptor> cases;
  bool color = false;  // the destination shows colours
  DurationSettings durations;
  std::string_view suite;  // the run's name: the program's
};

// A report format: how the options name it and what they say of it, and how
// its report is made. Each format is a file of its own, report_NAME.cpp, and
// a row of the table in report.cpp.
struct ReportFormat {
  std::string_view name = {};            // its --format value, and its file's option: --NAME PATH
  std::string_view title = {};           // in messages: "the TITLE report to PATH"
  std::string_view summary = {};         // its --format value's help; empty: written to a file only
  std::string_view file_help = {};       // --NAME's help; empty: on standard output only
  std::string_view file_long_help = {};  // --NAME's long help; empty: file_help alone
  // The report, or the errno when it cannot be made (the text it keeps has
  // no temporary file; a first line that cannot be written).
  fallible::Result<std::unique_ptr<Report>, int> (*make)(ReportSetup setup) = nullptr;
  // What --list writes of a case in this format; null: its name, a line.
  std::string (*list_entry)(const CaseDescriptor& descriptor) = nullptr;
  // The line that a fatal signal writes to the report from its handler:
  // this, then what the process received and the case it ran; empty: none.
  // The characters of `fatal_escaped` show as \xNN in the case's name.
  std::string_view fatal_prefix = {};
  std::string_view fatal_escaped = {};
};

// Every format, in the order the options show them.
std::span<const ReportFormat* const> report_formats();
// The format named `name`; null when there is none.
const ReportFormat* find_report_format(std::string_view name);

class SlowestCases;

// What every report writes alike.
std::string location_text(const SourceLocation& where);
// A case's time, in seconds.
std::string case_seconds(double seconds);
// The slowest cases under a heading, a line "PREFIX S s  NAME" each,
// slowest first; empty when none were kept.
std::string slowest_text(SlowestCases& slowest, std::span<const CaseDescriptor> cases,
                         std::string_view heading, std::string_view prefix);

// The selected cases as --list shows them in `format`; 0 or the errno of the failed write.
int write_listing(const ReportFormat& format, std::FILE* out, std::span<const CaseDescriptor> cases,
                  std::span<const std::size_t> selected);

}  // namespace vennastrel::harness
