/*
 * Turns the events of a run into one of four reports: lines or single characters for people, one
 * JSON object per line, TAP version 13, or JUnit XML. Each report is a Report subclass whose event
 * methods the run calls as cases start and finish, writing through its Sink. Text that belongs at
 * the end, such as failures or JUnit testcase elements, is gathered with keep() into a KeptText
 * and written by run_finished. The shared ReportState counters number TAP points, end a line of
 * terse letters and total the JUnit elements. make_report and make_junit build the reports, and
 * write_listing prints the selected cases without running them.
 */
#include "report.hpp"

#include <string.h>

#include <cerrno>
#include <csignal>

#include "escape.hpp"
#include "slowest.hpp"
#include "vennastrel/cli/styled_text.hpp"

namespace vennastrel::harness {
namespace {

// Gives "FILE:LINE:COLUMN", for example "a.cpp:12:5", used by every report that shows where a
// failure happened.
std::string location_text(const SourceLocation& where) {
  return std::string(where.file) + ":" + std::to_string(where.line) + ":" +
         std::to_string(where.column);
}

// A case's time as the reports write it, in seconds.
std::string case_seconds(double seconds) {
  // Six decimals, so that 0.25 seconds is written as 0.250000 in the human, JSON and slowest
  // listings alike.
  return seconds_text(seconds, "%.6f");
}

// The slowest cases under a heading, a line "PREFIX S s  NAME" each,
// slowest first; empty when none were kept.
std::string slowest_text(SlowestCases& slowest, std::span<const CaseDescriptor> cases,
                         std::string_view heading, std::string_view prefix) {
  // Each timed entry carries an index into `cases` and its seconds; with nothing kept, the heading
  // is left out too.
  const auto timed_cases = slowest.take();
  if (timed_cases.empty()) return {};
  std::string text(heading);
  for (const auto& timed : timed_cases) {
    text.append(prefix).append(case_seconds(timed.seconds)).append(" s  ");
    text.append(terminal_text(cases[timed.index].name)).append("\n");
  }
  return text;
}

// The first four counts are always written and the last three only when nonzero, for example "3
// passed, 1 failed, 0 ignored, 2 filtered out, 1 skipped".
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

  // Chooses singular or plural for each count: count 1 with 4 threads gives "running 1 case on up
  // to 4 threads, reported as they finish".
  void run_started(const RunInfo& info) override {
    write("running " + std::to_string(info.count) + (info.count == 1 ? " case" : " cases") +
          " on up to " + std::to_string(info.threads) +
          (info.threads == 1 ? " thread" : " threads") + ", reported as they finish\n");
    if (info.seed) write("shuffled with seed " + std::to_string(*info.seed) + "\n");
  }

  // A failed case's failures and any case's warnings are kept for the end, so they are not
  // interleaved with the lines of other cases.
  void case_finished(const CaseResult& result) override {
    if (result.outcome == Outcome::Failed) keep(failures_, failure_text(result));
    if (!result.warnings.empty()) keep(failures_, warning_text(result));
    // Every case is timed, in terse mode too, where the slowest list is unbounded so that it names
    // each case.
    slowest_.add(result);
    const Mark mark = mark_of(result.outcome);
    // Terse mode writes one letter with no newline; the points counter tells run_finished that a
    // line of letters is open.
    if (terse_) {
      write(paint(mark.letter, mark.style));
      state_.points.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    // One buffer for every line, as the reports are written one case at a
    // time: a passed case's line allocates nothing.
    std::string& line = line_;
    // clear() keeps the buffer's capacity, so after the first long name later lines reuse the same
    // memory.
    line.clear();
    // The pretty labels are all seven characters wide, so the names that follow line up in one
    // column.
    if (color_) {
      line.append(paint(mark.label, mark.style));
    } else {
      line.append(mark.label);
    }
    line.push_back(' ');
    append_terminal_text(line, name(result.index));
    // Only these outcomes show their message inline; a failed case's messages are listed at the
    // end from failures_.
    const bool says_why = result.outcome == Outcome::Ignored ||
                          result.outcome == Outcome::Interrupted ||
                          result.outcome == Outcome::Skipped;
    if (says_why && !result.message.empty()) {
      line.append(" (").append(terminal_text(result.message)).append(")");
    }
    // each_ is false in terse mode; an ignored case never ran, so it has no time worth showing.
    if (each_ && result.outcome != Outcome::Ignored) {
      line.append(" (").append(case_seconds(result.seconds)).append(" s)");
    }
    line.push_back('\n');
    write(line);
  }

  void run_finished(const Summary& summary) override {
    // Ends the line of terse letters before the failures are written.
    if (state_.points.load(std::memory_order_relaxed) > 0) write("\n");
    write(failures_);
    write(slowest_text(slowest_, cases_, "\ncases by time, slowest first:\n", "  "));
    // A signal outranks failures: an interrupted run with no failures is still reported as
    // interrupted, not ok.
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
    const char* label;   // pretty: seven characters wide
    const char* letter;  // terse
    cli::Style style;
  };
  // Failed leaves the switch and reaches the final return, which also serves any value outside the
  // enumeration.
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

  // Without colour the text passes through unchanged; with it, the text is wrapped in ANSI styling
  // codes.
  std::string paint(std::string_view text, const cli::Style& style) const {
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
  std::string listed(std::string_view heading, const CaseResult& result,
                     const std::vector<Failure>& failures) const {
    // The heading is followed by the case's name, then each failure's message and, when known, its
    // place on a separate "at" line.
    std::string text(heading);
    text.append(terminal_text(name(result.index))).append("\n");
    for (const auto& failure : failures) {
      // LineBreaks::Keep leaves the line breaks of a message that spans several lines, as a
      // multi-line check message reads best that way.
      text.append(terminal_text(failure.message, LineBreaks::Keep)).append("\n");
      if (failure.where) {
        text.append("at ").append(terminal_text(location_text(*failure.where))).append("\n");
      }
    }
    return text;
  }

  // Made by make_report; holds failure and warning text until run_finished.
  KeptText failures_;
  // Reused by each case_finished call in pretty mode.
  std::string line_;
  bool color_;
  bool terse_;
  bool each_;
  SlowestCases slowest_;
};

// "unknown" is returned only for a value outside the enumeration.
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

  void run_started(const RunInfo& info) override {
    std::string line = "{\"event\":\"run_started\",\"count\":" + std::to_string(info.count) +
                       ",\"threads\":" + std::to_string(info.threads);
    // The seed key is present only when the run shuffled its cases.
    if (info.seed) line += ",\"seed\":" + std::to_string(*info.seed);
    write(line + "}\n");
  }
  // Only the JSON report announces a case's start; the others wait for it to finish.
  void case_started(std::size_t index) override {
    write("{\"event\":\"case_started\",\"name\":" + json_string(name(index)) + "}\n");
  }
  void case_finished(const CaseResult& result) override {
    slowest_.add(result);
    std::string line = "{\"event\":\"case_finished\",\"name\":" + json_string(name(result.index)) +
                       ",\"outcome\":\"" + outcome_name(result.outcome) +
                       "\",\"seconds\":" + case_seconds(result.seconds) + ",\"message\":";
    // The first failure as "message" and "location", every one in "failures".
    const Failure* first = result.failures.empty() ? nullptr : &result.failures.front();
    // The first failure's message if any, else the result's own message; an empty message becomes
    // null, as for a passed case.
    const std::string& message = first ? first->message : result.message;
    line += message.empty() ? "null" : json_string(message);
    if (first && first->where) line += ",\"location\":" + json_string(location_text(*first->where));
    if (first) {
      line += ",\"failures\":[";
      for (const auto& failure : result.failures) {
        // Entries are compared by address with the first, so every entry but the first is preceded
        // by a comma.
        if (&failure != first) line += ",";
        line += "{\"message\":" + json_string(failure.message);
        if (failure.where) line += ",\"location\":" + json_string(location_text(*failure.where));
        line += "}";
      }
      line += "]";
    }
    // The warnings key appears only when the case produced warnings, whatever its outcome.
    if (!result.warnings.empty()) {
      line += ",\"warnings\":[";
      for (const auto& warning : result.warnings) {
        if (&warning != &result.warnings.front()) line += ",";
        line += "{\"message\":" + json_string(warning.message);
        if (warning.where) line += ",\"location\":" + json_string(location_text(*warning.where));
        line += "}";
      }
      line += "]";
    }
    write(line + "}\n");
  }
  void run_finished(const Summary& summary) override {
    // A "slowest" event comes before "run_finished", and only when some cases were kept.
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
    // skipped appears only when nonzero; interrupted and signal appear only when a signal ended
    // the run.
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
    // fetch_add returns the previous count, so the first case finished is point 1; the same
    // counter gives the plan at the end.
    const auto number = state_.points.fetch_add(1, std::memory_order_relaxed) + 1;
    slowest_.add(result);
    const std::string point = std::to_string(number) + " - " + tap_text(name(result.index));
    const std::string duration =
        "  duration_ms: " + seconds_text(result.seconds * 1000, "%.3f") + "\n";
    switch (result.outcome) {
      case Outcome::Passed:
        // A passed point carries a YAML block with only its duration.
        write("ok " + point + "\n  ---\n" + duration + "  ...\n");
        return;
      case Outcome::Ignored:
      case Outcome::Skipped:
        // Ignored and skipped cases both pass with a SKIP directive and no YAML block.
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
    // With no recorded failures, as for an interrupted case, the result's message stands in the
    // block.
    if (result.failures.empty()) {
      block += "  message: " + yaml_string(result.message) + "\n";
    } else {
      block += tap_failure(result.failures.front(), "  ");
    }
    // The failures list is written only when there is more than one, since a single failure
    // already fills the block's message.
    if (result.failures.size() > 1) {
      block += "  failures:\n";
      for (const auto& failure : result.failures) {
        std::string item = tap_failure(failure, "    ");
        // Turns the four-space indent into a YAML list item: "    message: x" becomes "  -
        // message: x", and the lines after it stay aligned under "message".
        item[2] = '-';
        block += item;
      }
    }
    write(block + "  ...\n");
  }
  void run_finished(const Summary& summary) override {
    // Bail out replaces both the slowest list and the plan, since the run ended early.
    if (summary.signal != 0) {
      write("Bail out! interrupted by " + signal_name(summary.signal) + "\n");
      return;
    }
    // The plan counts the points actually written: seven finished cases give "1..7".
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

// JUnit XML. The totals stand in the opening elements, so each case's
// element is kept, as it finishes, until the end writes them all.
class JunitReport final : public Report {
 public:
  JunitReport(std::unique_ptr<Sink> sink, ReportState& state, KeptText cases_kept,
              std::string_view suite, std::span<const CaseDescriptor> cases)
      : Report(std::move(sink), state, cases), kept_(std::move(cases_kept)), suite_(suite) {}

  // Written once, by make_junit, before any case finishes.
  static constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  void write_declaration() { write(kDeclaration); }

  void case_finished(const CaseResult& result) override {
    state_.points.fetch_add(1, std::memory_order_relaxed);
    // Only failed checks count as JUnit failures; interruptions and other kinds of failure, such
    // as exceptions, crashes and timeouts, count as errors.
    const bool check = result.outcome == Outcome::Failed && result.failure == FailureKind::Check;
    if (check) state_.failures.fetch_add(1, std::memory_order_relaxed);
    const bool error =
        result.outcome == Outcome::Interrupted || (result.outcome == Outcome::Failed && !check);
    if (error) state_.errors.fetch_add(1, std::memory_order_relaxed);
    keep(kept_, testcase(result));
  }

  void run_finished(const Summary& summary) override {
    // The same totals are written on both the testsuites and the testsuite element; skipped sums
    // ignored and skipped cases.
    const auto counts =
        "tests=\"" + std::to_string(state_.points.load(std::memory_order_relaxed)) +
        "\" failures=\"" + std::to_string(state_.failures.load(std::memory_order_relaxed)) +
        "\" errors=\"" + std::to_string(state_.errors.load(std::memory_order_relaxed)) +
        "\" skipped=\"" + std::to_string(summary.ignored + summary.skipped) + "\" time=\"" +
        junit_seconds(summary.seconds) + "\"";
    std::string head = "<testsuites " + counts + ">\n  <testsuite name=\"" + xml_text(suite_) +
                       "\" " + counts + ">\n";
    if (summary.signal != 0) {
      // The signal that ended the run is kept as a property, as the schema has no attribute for
      // it.
      head += "    <properties>\n      <property name=\"interrupted_by\" value=\"" +
              signal_name(summary.signal) + "\"/>\n    </properties>\n";
    }
    write(head);
    write(kept_);
    write("  </testsuite>\n</testsuites>\n");
  }

 private:
  // Seconds with at most three decimals, as the schema most CI servers
  // validate against (junit-10.xsd) allows.
  static std::string junit_seconds(double seconds) { return seconds_text(seconds, "%.3f"); }

  std::string testcase(const CaseResult& result) const {
    const auto& descriptor = cases_[result.index];
    // Splits at the last "::": "a::b::c" gives classname "a::b" and name "c"; a name without "::"
    // has an empty classname.
    const auto split = descriptor.name.rfind("::");
    const auto classname =
        split == std::string_view::npos ? std::string_view() : descriptor.name.substr(0, split);
    const auto short_name =
        split == std::string_view::npos ? descriptor.name : descriptor.name.substr(split + 2);
    std::string xml = "    <testcase classname=\"" + xml_text(classname) + "\" name=\"" +
                      xml_text(short_name) + "\" file=\"" + xml_text(descriptor.site.file) +
                      "\" line=\"" + std::to_string(descriptor.site.start_line) + "\" time=\"" +
                      junit_seconds(result.seconds) + "\"";
    // A passed case is a self-closing element with no child.
    if (result.outcome == Outcome::Passed) return xml + "/>\n";
    // The first failure is the element's message; the text holds every one.
    std::string message =
        result.failures.empty() ? result.message : result.failures.front().message;
    std::string text;
    // Failures are separated by a blank line, each followed by its place when known.
    for (const auto& failure : result.failures) {
      if (!text.empty()) text += "\n\n";
      text += failure.message;
      if (failure.where) text += "\nat " + location_text(*failure.where);
    }
    xml += ">\n";
    // Ignored and skipped cases get a skipped child rather than a failure.
    if (result.outcome == Outcome::Ignored || result.outcome == Outcome::Skipped) {
      xml += "      <skipped message=\"" + xml_text(message) + "\"/>\n";
    } else {
      const bool check = result.outcome == Outcome::Failed && result.failure == FailureKind::Check;
      const char* element = check ? "failure" : "error";
      // A failed case that is none of check, exception or crash is reported as a timeout.
      const char* type = result.outcome == Outcome::Interrupted     ? "interrupted"
                         : check                                    ? "check"
                         : result.failure == FailureKind::Exception ? "exception"
                         : result.failure == FailureKind::Crash     ? "crash"
                                                                    : "timeout";
      xml += "      <" + std::string(element) + " message=\"" + xml_text(message) + "\" type=\"" +
             type + "\">" + xml_text(text.empty() ? message : text) + "</" + element + ">\n";
    }
    return xml + "    </testcase>\n";
  }

  KeptText kept_;
  std::string suite_;
};

}  // namespace

// sigabbrev_np gives the name without its SIG prefix, or null for a number with no name: 2 gives
// "SIGINT", an unknown number gives "signal 99".
std::string signal_name(int signal) {
  const char* abbreviation = ::sigabbrev_np(signal);
  return abbreviation ? "SIG" + std::string(abbreviation) : "signal " + std::to_string(signal);
}

// errno is cleared first so that an older value is not reported; the flush is tried even after a
// short write, and a failure with no errno set is reported as EIO.
int write_all(std::FILE* stream, std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  if (std::fflush(stream) == 0 && written && !std::ferror(stream)) return 0;
  return errno != 0 ? errno : EIO;
}

// A copy error is recorded on the sink, so later writes and error() see it.
void Report::write(const KeptText& kept) {
  if (const int e = kept.copy_to(*sink_)) sink_->fail(e);
}

void Report::keep(KeptText& kept, std::string_view text) {
  // Once the sink has failed nothing more is kept, since it could never be written.
  if (sink_->error() != 0) return;
  if (const int e = kept.append(text)) sink_->fail(e);
}

fallible::Result<std::unique_ptr<Report>, int> make_report(
    Format format, std::unique_ptr<Sink> sink, ReportState& state,
    std::span<const CaseDescriptor> cases, bool color, const DurationSettings& durations) {
  switch (format) {
    case Format::Json:
      return std::unique_ptr<Report>(
          std::make_unique<JsonReport>(std::move(sink), state, cases, durations.slowest));
    case Format::Tap:
      return std::unique_ptr<Report>(
          std::make_unique<TapReport>(std::move(sink), state, cases, durations.slowest));
    case Format::Terse:
    case Format::Pretty:
      break;
  }
  // Only the human reports keep text for the end; if that store cannot be made, its error is
  // returned instead of a report.
  auto failures = KeptText::make();
  if (!failures) return fallible::fail(failures.error());
  return std::unique_ptr<Report>(std::make_unique<HumanReport>(std::move(sink), state,
                                                               std::move(*failures), cases, color,
                                                               format == Format::Terse, durations));
}

fallible::Result<std::unique_ptr<Report>, int> make_junit(std::unique_ptr<Sink> sink,
                                                          ReportState& state,
                                                          std::string_view suite,
                                                          std::span<const CaseDescriptor> cases) {
  auto kept = KeptText::make();
  if (!kept) return fallible::fail(kept.error());
  auto report =
      std::make_unique<JunitReport>(std::move(sink), state, std::move(*kept), suite, cases);
  // The declaration is written at once, so a sink that cannot be written is found before any case
  // runs.
  report->write_declaration();
  if (const int error = report->error()) return fallible::fail(error);
  return std::unique_ptr<Report>(std::move(report));
}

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

// `selected` holds indexes into `cases`, listed in the order given; the whole listing is built
// first and written with one call.
int write_listing(Format format, std::FILE* out, std::span<const CaseDescriptor> cases,
                  std::span<const std::size_t> selected) {
  std::string listing;
  for (const auto index : selected) {
    const auto& c = cases[index];
    // Every format but JSON lists names alone, one per line.
    if (format != Format::Json) {
      listing.append(terminal_text(c.name)).append("\n");
      continue;
    }
    listing.append("{\"name\":")
        .append(json_string(c.name))
        .append(",\"file\":")
        .append(json_string(c.site.file))
        .append(",\"line\":")
        .append(std::to_string(c.site.start_line))
        .append(",\"ignored\":")
        .append(c.ignored ? "true" : "false")
        .append(",\"kind\":\"")
        .append(kind_name(c.kind))
        .append("\"}\n");
  }
  return write_all(out, listing);
}

}  // namespace vennastrel::harness
