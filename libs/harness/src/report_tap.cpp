#include "escape.hpp"
#include "report.hpp"
#include "slowest.hpp"

namespace vennastrel::harness {
namespace {

// TAP version 13, which every TAP parser reads (version 14 parsers too; the
// TAP::Harness that Debian ships refuses a version 14 line): a test point a
// case in the order they finish, each with a YAML block of its time and its
// failures, the plan last (fail-fast may start fewer cases), or "Bail out!"
// when a signal ended the run.
class TapReport final : public Report {
 public:
  TapReport(std::unique_ptr<Sink> sink, ReportState& state, std::span<const CaseDescriptor> cases,
            std::size_t slowest)
      : Report(std::move(sink), state, cases), slowest_(slowest) {}

  void run_started(const RunInfo& info) override {
    std::string header = "TAP version 13\n# cases are reported as they finish\n";
    if (info.seed) header += "# shuffled with seed " + std::to_string(*info.seed) + "\n";
    write(header);
  }
  void case_finished(const CaseResult& result) override {
    const auto number = state_.points.fetch_add(1, std::memory_order_relaxed) + 1;
    slowest_.add(result);
    const std::string point = std::to_string(number) + " - " + tap_text(name(result.index));
    const std::string duration =
        "  duration_ms: " + seconds_text(result.seconds * 1000, "%.3f") + "\n";
    switch (result.outcome) {
      case Outcome::Passed:
        write("ok " + point + "\n  ---\n" + duration + "  ...\n");
        return;
      case Outcome::Ignored:
      case Outcome::Skipped:
        write("ok " + point + " # SKIP" +
              (result.message.empty() ? "" : " " + tap_text(result.message)) + "\n");
        return;
      case Outcome::Failed:
      case Outcome::Interrupted:
        break;
    }
    // The first failure as the point's message, every one under "failures"
    // when there are more.
    std::string block = "not ok " + point + "\n  ---\n" + duration;
    if (result.failures.empty()) {
      block += "  message: " + yaml_string(result.message) + "\n";
    } else {
      block += tap_failure(result.failures.front(), "  ");
    }
    if (result.failures.size() > 1) {
      block += "  failures:\n";
      for (const auto& failure : result.failures) {
        std::string item = tap_failure(failure, "    ");
        item[2] = '-';
        block += item;
      }
    }
    write(block + "  ...\n");
  }
  void run_finished(const Summary& summary) override {
    if (summary.signal != 0) {
      write("Bail out! interrupted by " + signal_name(summary.signal) + "\n");
      return;
    }
    write(slowest_text(slowest_, cases_, "# cases by time, slowest first:\n", "#   ") + "1.." +
          std::to_string(state_.points.load(std::memory_order_relaxed)) + "\n");
  }

 private:
  static std::string tap_failure(const Failure& failure, const std::string& indent) {
    std::string text = indent + "message: " + yaml_string(failure.message) + "\n";
    if (failure.where) {
      text += indent + "at:\n" + indent + "  file: " + yaml_string(failure.where->file) + "\n" +
              indent + "  line: " + std::to_string(failure.where->line) + "\n" + indent +
              "  column: " + std::to_string(failure.where->column) + "\n";
    }
    return text;
  }

  SlowestCases slowest_;
};

}  // namespace

extern const ReportFormat kTapReport;
constinit const ReportFormat kTapReport{
    .name = "tap",
    .title = "TAP",
    .summary = "TAP version 13, with a YAML block a case",
    .file_help = "Also write the TAP report to PATH, which nothing a case prints can reach",
    .make = [](ReportSetup setup) -> fallible::Result<std::unique_ptr<Report>, int> {
      return std::unique_ptr<Report>(std::make_unique<TapReport>(
          std::move(setup.sink), setup.state, setup.cases, setup.durations.slowest));
    },
    // A TAP reader stops at "Bail out!"; "#" would start a directive and "\\" an escape.
    .fatal_prefix = "Bail out! ",
    .fatal_escaped = "#\\",
};

}  // namespace vennastrel::harness
