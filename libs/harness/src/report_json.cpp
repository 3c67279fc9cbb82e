// The JSON report: one object a line for each event, as it happens; and the
// list of cases as --list --format json writes it.
#include "escape.hpp"
#include "report.hpp"
#include "slowest.hpp"

namespace vennastrel::harness {
namespace {

// Gives the "outcome" string of a case_finished line; "unknown" is reached only by a value outside
// the five listed enumerators.
const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed:
      return "passed";
    case Outcome::Failed:
      return "failed";
    case Outcome::Ignored:
      return "ignored";
    case Outcome::Interrupted:
      return "interrupted";
    case Outcome::Skipped:
      return "skipped";
  }
  return "unknown";
}

// One JSON object a line for each event, as it happens.
class JsonReport final : public Report {
 public:
  JsonReport(std::unique_ptr<Sink> sink, ReportState& state, std::span<const CaseDescriptor> cases,
             std::size_t slowest)
      : Report(std::move(sink), state, cases), slowest_(slowest) {}

  // Written once, before any case: count and threads always, seed only when shuffled, so 12 cases
  // on 4 threads with seed 7 give {"event":"run_started","count":12,"threads":4,"seed":7}.
  void run_started(const RunInfo& info) override {
    std::string line = "{\"event\":\"run_started\",\"count\":" + std::to_string(info.count) +
                       ",\"threads\":" + std::to_string(info.threads);
    if (info.seed) line += ",\"seed\":" + std::to_string(*info.seed);
    write(line + "}\n");
  }
  void case_started(std::size_t index) override {
    write("{\"event\":\"case_started\",\"name\":" + json_string(name(index)) + "}\n");
  }
  // Each result goes to slowest_ before its line is written, so the end's ranking covers every
  // finished case; the line is built whole and written with one call.
  void case_finished(const CaseResult& result) override {
    slowest_.add(result);
    std::string line = "{\"event\":\"case_finished\",\"name\":" + json_string(name(result.index)) +
                       ",\"outcome\":\"" + outcome_name(result.outcome) +
                       "\",\"seconds\":" + case_seconds(result.seconds) + ",\"message\":";
    // The first failure as "message" and "location", every one in "failures".
    const Failure* first = result.failures.empty() ? nullptr : &result.failures.front();
    // A case with failures takes its message from the first of them, otherwise from the result
    // itself; an empty message is written as null, not as an empty string.
    const std::string& message = first ? first->message : result.message;
    line += message.empty() ? "null" : json_string(message);
    // Only the first failure's location is lifted to the top level, and only when it has one; a
    // case with two failures shows the first in "message" and "location" and both in "failures".
    if (first && first->where) line += ",\"location\":" + json_string(location_text(*first->where));
    if (first) append_list(line, "failures", result.failures);
    if (!result.warnings.empty()) append_list(line, "warnings", result.warnings);
    write(line + "}\n");
  }

 private:
  // "KEY":[{"message":...,"location":...},...]
  static void append_list(std::string& line, std::string_view key,
                          const std::vector<Failure>& failures) {
    line.append(",\"").append(key).append("\":[");
    for (const auto& failure : failures) {
      // A comma goes before every element but the first, told apart by address, so the line stays
      // valid JSON.
      if (&failure != &failures.front()) line += ",";
      line += "{\"message\":" + json_string(failure.message);
      if (failure.where) line += ",\"location\":" + json_string(location_text(*failure.where));
      line += "}";
    }
    line += "]";
  }

 public:
  void run_finished(const Summary& summary) override {
    // The slowest line, when SlowestCases kept any, comes just before run_finished, so
    // run_finished is always this report's last line.
    if (const auto slowest = slowest_.take(); !slowest.empty()) {
      std::string line = "{\"event\":\"slowest\",\"cases\":[";
      for (const auto& timed : slowest) {
        if (&timed != &slowest.front()) line += ",";
        line += "{\"name\":" + json_string(name(timed.index)) +
                ",\"seconds\":" + case_seconds(timed.seconds) + "}";
      }
      write(line + "]}\n");
    }
    std::string line = "{\"event\":\"run_finished\",\"passed\":" + std::to_string(summary.passed) +
                       ",\"failed\":" + std::to_string(summary.failed) +
                       ",\"ignored\":" + std::to_string(summary.ignored) +
                       ",\"filtered_out\":" + std::to_string(summary.filtered_out) +
                       ",\"not_run\":" + std::to_string(summary.not_run);
    // skipped appears only when nonzero, and interrupted and signal only when a signal ended the
    // run, so a reader must treat a missing key as zero.
    if (summary.skipped != 0) line += ",\"skipped\":" + std::to_string(summary.skipped);
    if (summary.signal != 0) {
      line += ",\"interrupted\":" + std::to_string(summary.interrupted) +
              ",\"signal\":" + json_string(signal_name(summary.signal));
    }
    write(line + ",\"seconds\":" + seconds_text(summary.seconds, "%.6f") + "}\n");
  }

 private:
  SlowestCases slowest_;
};

const char* kind_name(CaseKind kind) {
  switch (kind) {
    case CaseKind::Unit:
      return "unit";
    case CaseKind::Integration:
      return "integration";
    case CaseKind::Documentation:
      return "documentation";
    case CaseKind::Unclassified:
      break;
  }
  return "unclassified";
}

// One object a line for --list: the case's name, source file and start line, ignored as a JSON
// boolean, and the kind's name.
std::string list_entry(const CaseDescriptor& c) {
  return "{\"name\":" + json_string(c.name) + ",\"file\":" + json_string(c.site.file) +
         ",\"line\":" + std::to_string(c.site.start_line) +
         ",\"ignored\":" + (c.ignored ? "true" : "false") + ",\"kind\":\"" + kind_name(c.kind) +
         "\"}\n";
}

}  // namespace

// A const object at namespace scope has internal linkage by default; this declaration gives it
// external linkage so other files can name it, and constinit requires compile-time initialization.
extern const ReportFormat kJsonReport;
constinit const ReportFormat kJsonReport{
    .name = "json",
    .title = "JSON",
    .summary = "a JSON object a line for each event",
    .file_help = "Also write the JSON report to PATH, which nothing a case prints can reach",
    .make = [](ReportSetup setup) -> fallible::Result<std::unique_ptr<Report>, int> {
      // Making this report cannot fail: it keeps no text and writes nothing until run_started.
      return std::unique_ptr<Report>(std::make_unique<JsonReport>(
          std::move(setup.sink), setup.state, setup.cases, setup.durations.slowest));
    },
    .list_entry = list_entry,
};

}  // namespace vennastrel::harness
