// The reports for a person at a terminal: pretty, a line a case as it
// finishes, and terse, a character a case; both end with the failures and a
// summary line. They are one report at two densities.
#include <cstdint>

#include "escape.hpp"
#include "report.hpp"
#include "slowest.hpp"
#include "vennastrel/cli/styled_text.hpp"

namespace vennastrel::harness {
namespace {

// The first four counts are always shown, the rest only when nonzero: "5 passed, 1 failed, 0
// ignored, 2 filtered out, 3 not run".
std::string counts_text(const Summary& summary) {
  std::string text = std::to_string(summary.passed) + " passed, " + std::to_string(summary.failed) +
                     " failed, " + std::to_string(summary.ignored) + " ignored, " +
                     std::to_string(summary.filtered_out) + " filtered out";
  if (summary.skipped > 0) text += ", " + std::to_string(summary.skipped) + " skipped";
  if (summary.interrupted > 0) text += ", " + std::to_string(summary.interrupted) + " interrupted";
  if (summary.not_run > 0) text += ", " + std::to_string(summary.not_run) + " not run";
  return text;
}

// A line a case as it finishes, or a character a case; the failures and a
// summary line at the end.
class HumanReport final : public Report {
 public:
  // The terse report has no line a case to show its time on: with
  // --durations it lists every case's at the end.
  HumanReport(std::unique_ptr<Sink> sink, ReportState& state, KeptText failures,
              std::span<const CaseDescriptor> cases, bool color, bool terse,
              const DurationSettings& durations)
      : Report(std::move(sink), state, cases),
        failures_(std::move(failures)),
        color_(color),
        terse_(terse),
        each_(durations.each && !terse),
        slowest_(durations.each && terse ? SIZE_MAX : durations.slowest) {}

  // Singular and plural are chosen per count: 1 case on 8 threads reads "running 1 case on up to 8
  // threads, reported as they finish".
  void run_started(const RunInfo& info) override {
    write("running " + std::to_string(info.count) + (info.count == 1 ? " case" : " cases") +
          " on up to " + std::to_string(info.threads) +
          (info.threads == 1 ? " thread" : " threads") + ", reported as they finish\n");
    if (info.seed) write("shuffled with seed " + std::to_string(*info.seed) + "\n");
  }

  void case_finished(const CaseResult& result) override {
    // A failed case's text and any case's warnings are kept rather than written, so they appear
    // together after all per-case output.
    if (result.outcome == Outcome::Failed) keep(failures_, failure_text(result));
    if (!result.warnings.empty()) keep(failures_, warning_text(result));
    slowest_.add(result);
    const Mark mark = mark_of(result.outcome);
    // Terse writes one character with no newline and counts it in state_.points, which only this
    // branch raises; run_finished uses that count to end the line.
    if (terse_) {
      write(paint(mark.letter, mark.style));
      state_.points.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    // One buffer for every line, as the reports are written one case at a
    // time: a passed case's line allocates nothing.
    std::string& line = line_;
    line.clear();
    if (color_) {
      line.append(paint(mark.label, mark.style));
    } else {
      line.append(mark.label);
    }
    line.push_back(' ');
    append_terminal_text(line, name(result.index));
    // The reason is shown in parentheses only for ignored, interrupted and skipped cases that
    // carry a message, as in "ignored net::slow (needs network)".
    const bool says_why = result.outcome == Outcome::Ignored ||
                          result.outcome == Outcome::Interrupted ||
                          result.outcome == Outcome::Skipped;
    if (says_why && !result.message.empty()) {
      line.append(" (").append(terminal_text(result.message)).append(")");
    }
    // With --durations, each non-ignored case's line ends in its time as "(T s)"; the terse report
    // never sets each_.
    if (each_ && result.outcome != Outcome::Ignored) {
      line.append(" (").append(case_seconds(result.seconds)).append(" s)");
    }
    line.push_back('\n');
    write(line);
  }

  void run_finished(const Summary& summary) override {
    // The newline closes the terse line of characters; in the pretty report points stays 0 and
    // nothing is added.
    if (state_.points.load(std::memory_order_relaxed) > 0) write("\n");
    write(failures_);
    write(slowest_text(slowest_, cases_, "\ncases by time, slowest first:\n", "  "));
    // A signal outranks failures: a run ended by SIGINT with no failures still reads "interrupted
    // by SIGINT", not ok.
    const std::string verdict = summary.signal != 0
                                    ? paint("interrupted by " + signal_name(summary.signal), kRed)
                                : summary.failed == 0 ? paint("ok", kGreen)
                                                      : paint("FAILED", kRed);
    write("\nresult: " + verdict + "; " + counts_text(summary) + "; finished in " +
          seconds_text(summary.seconds, "%.2f") + " s\n");
  }

 private:
  static constexpr cli::Style kGreen{
      .bold = false, .underline = false, .foreground = cli::ansi::green};
  static constexpr cli::Style kRed{.bold = false, .underline = false, .foreground = cli::ansi::red};
  static constexpr cli::Style kYellow{
      .bold = false, .underline = false, .foreground = cli::ansi::yellow};

  struct Mark {
    // The padded labels make every case name in the pretty report start at the same column.
    const char* label;   // pretty: seven characters wide
    const char* letter;  // terse
    cli::Style style;
  };
  // Failed breaks to the shared return, which also covers any value outside the listed ones.
  static Mark mark_of(Outcome outcome) {
    switch (outcome) {
      case Outcome::Passed:
        return {"ok     ", ".", kGreen};
      case Outcome::Failed:
        break;
      case Outcome::Ignored:
        return {"ignored", "i", kYellow};
      case Outcome::Interrupted:
        return {"stopped", "!", kRed};
      case Outcome::Skipped:
        return {"skipped", "s", kYellow};
    }
    return {"FAILED ", "F", kRed};
  }

  std::string paint(std::string_view text, const cli::Style& style) const {
    // Without colour the text is returned unchanged, so callers may paint regardless of the
    // setting.
    if (!color_) return std::string(text);
    return cli::StyledText().append(style, text).ansi();
  }

  // What the end shows of a failed case, and of the warnings of any case.
  std::string failure_text(const CaseResult& result) const {
    return listed("\nfailure in ", result, result.failures);
  }
  std::string warning_text(const CaseResult& result) const {
    return listed("\nwarnings of ", result, result.warnings);
  }
  // Each block starts on a blank line after the previous output; only the failure messages are
  // passed LineBreaks::Keep, while the name and location are not.
  std::string listed(std::string_view heading, const CaseResult& result,
                     const std::vector<Failure>& failures) const {
    std::string text(heading);
    text.append(terminal_text(name(result.index))).append("\n");
    for (const auto& failure : failures) {
      text.append(terminal_text(failure.message, LineBreaks::Keep)).append("\n");
      if (failure.where) {
        text.append("at ").append(terminal_text(location_text(*failure.where))).append("\n");
      }
    }
    return text;
  }

  KeptText failures_;
  std::string line_;
  bool color_;
  bool terse_;
  // each_ is set only for the pretty report; the terse one with --durations gets SIZE_MAX as its
  // slowest count instead, so its end lists every case's time.
  bool each_;
  SlowestCases slowest_;
};

// Both densities keep failure text, so both need a KeptText and fail with its errno when it cannot
// be made; unlike the JUnit report, nothing is written at creation.
fallible::Result<std::unique_ptr<Report>, int> make_human(ReportSetup setup, bool terse) {
  auto failures = KeptText::make();
  if (!failures) return fallible::fail(failures.error());
  return std::unique_ptr<Report>(
      std::make_unique<HumanReport>(std::move(setup.sink), setup.state, std::move(*failures),
                                    setup.cases, setup.color, terse, setup.durations));
}

}  // namespace

extern const ReportFormat kPrettyReport;
// Neither human format has file_help, so each is written to standard output only.
constinit const ReportFormat kPrettyReport{
    .name = "pretty",
    .title = "pretty",
    .summary = "a line a case, then the failures",
    .make = [](ReportSetup setup) { return make_human(std::move(setup), false); },
};

extern const ReportFormat kTerseReport;
constinit const ReportFormat kTerseReport{
    .name = "terse",
    .title = "terse",
    .summary = "a character a case, then the failures",
    .make = [](ReportSetup setup) { return make_human(std::move(setup), true); },
};

}  // namespace vennastrel::harness
