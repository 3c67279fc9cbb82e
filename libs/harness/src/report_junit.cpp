/*
 * Writes a JUnit XML report whose opening elements need the whole run's totals. make_junit wraps
 * the sink around a fresh KeptText and writes the XML declaration at once, returning the sink's
 * errno if that write failed. As each case finishes, case_finished raises the counters in the
 * shared ReportState and keeps the case's testcase element. run_finished then writes the opening
 * elements with the totals, every kept element in finishing order, and the closing tags. Since the
 * counts live in the state and the elements in kept text, a copy sharing both can write the end.
 */
#include "escape.hpp"
#include "report.hpp"

namespace vennastrel::harness {
namespace {

// JUnit XML. The totals stand in the opening elements, so each case's
// element is kept, as it finishes, until the end writes them all.
class JunitReport final : public Report {
 public:
  JunitReport(std::unique_ptr<Sink> sink, ReportState& state, KeptText cases_kept,
              std::string_view suite, std::span<const CaseDescriptor> cases)
      : Report(std::move(sink), state, cases), kept_(std::move(cases_kept)), suite_(suite) {}

  static constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  void write_declaration() { write(kDeclaration); }

  // tests counts every finished case, failures only failed checks, errors interrupted cases and
  // every other kind of failure; passed, ignored and skipped cases add to neither of the last two.
  void case_finished(const CaseResult& result) override {
    state_.points.fetch_add(1, std::memory_order_relaxed);
    const bool check = result.outcome == Outcome::Failed && result.failure == FailureKind::Check;
    if (check) state_.failures.fetch_add(1, std::memory_order_relaxed);
    const bool error =
        result.outcome == Outcome::Interrupted || (result.outcome == Outcome::Failed && !check);
    if (error) state_.errors.fetch_add(1, std::memory_order_relaxed);
    keep(kept_, testcase(result));
  }

  void run_finished(const Summary& summary) override {
    // The same attribute string goes on both testsuites and testsuite, and skipped comes from the
    // summary, not the state: 3 passed, 1 failed check, 1 crash and 2 ignored give tests="7"
    // failures="1" errors="1" skipped="2".
    const auto counts =
        "tests=\"" + std::to_string(state_.points.load(std::memory_order_relaxed)) +
        "\" failures=\"" + std::to_string(state_.failures.load(std::memory_order_relaxed)) +
        "\" errors=\"" + std::to_string(state_.errors.load(std::memory_order_relaxed)) +
        "\" skipped=\"" + std::to_string(summary.ignored + summary.skipped) + "\" time=\"" +
        junit_seconds(summary.seconds) + "\"";
    std::string head = "<testsuites " + counts + ">\n  <testsuite name=\"" + xml_text(suite_) +
                       "\" " + counts + ">\n";
    // A properties element naming the signal, such as SIGINT, appears only when a signal ended the
    // run.
    if (summary.signal != 0) {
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
    // The name splits at its last "::": "net::http::parses" gives classname "net::http" and name
    // "parses"; a name without "::" gets an empty classname and stays whole.
    const auto split = descriptor.name.rfind("::");
    const auto classname =
        split == std::string_view::npos ? std::string_view() : descriptor.name.substr(0, split);
    const auto short_name =
        split == std::string_view::npos ? descriptor.name : descriptor.name.substr(split + 2);
    std::string xml = "    <testcase classname=\"" + xml_text(classname) + "\" name=\"" +
                      xml_text(short_name) + "\" file=\"" + xml_text(descriptor.site.file) +
                      "\" line=\"" + std::to_string(descriptor.site.start_line) + "\" time=\"" +
                      junit_seconds(result.seconds) + "\"";
    if (result.outcome == Outcome::Passed) return xml + "/>\n";
    // The first failure is the element's message; the text holds every one.
    std::string message =
        result.failures.empty() ? result.message : result.failures.front().message;
    std::string text;
    for (const auto& failure : result.failures) {
      if (!text.empty()) text += "\n\n";
      text += failure.message;
      if (failure.where) text += "\nat " + location_text(*failure.where);
    }
    xml += ">\n";
    // Ignored and skipped cases both become a skipped element, with their reason as its message.
    if (result.outcome == Outcome::Ignored || result.outcome == Outcome::Skipped) {
      xml += "      <skipped message=\"" + xml_text(message) + "\"/>\n";
    } else {
      const bool check = result.outcome == Outcome::Failed && result.failure == FailureKind::Check;
      const char* element = check ? "failure" : "error";
      // Interrupted is tested first; a failed check is a failure element and every other kind an
      // error, and a kind that is neither exception nor crash is typed timeout.
      const char* type = result.outcome == Outcome::Interrupted     ? "interrupted"
                         : check                                    ? "check"
                         : result.failure == FailureKind::Exception ? "exception"
                         : result.failure == FailureKind::Crash     ? "crash"
                                                                    : "timeout";
      // With no failures recorded, the element's text repeats the message.
      xml += "      <" + std::string(element) + " message=\"" + xml_text(message) + "\" type=\"" +
             type + "\">" + xml_text(text.empty() ? message : text) + "</" + element + ">\n";
    }
    return xml + "    </testcase>\n";
  }

  KeptText kept_;
  std::string suite_;
};

// The report's first line is written at once, so that a path that cannot be
// written fails the run before any case runs.
fallible::Result<std::unique_ptr<Report>, int> make_junit(ReportSetup setup) {
  auto kept = KeptText::make();
  if (!kept) return fallible::fail(kept.error());
  auto report = std::make_unique<JunitReport>(std::move(setup.sink), setup.state, std::move(*kept),
                                              setup.suite, setup.cases);
  // error() holds the errno of the sink's first failed write; on failure the report and its sink
  // are destroyed here.
  report->write_declaration();
  if (const int error = report->error()) return fallible::fail(error);
  return std::unique_ptr<Report>(std::move(report));
}

}  // namespace

extern const ReportFormat kJunitReport;
// With no summary, junit is no --format value, so this report is written only to a file.
constinit const ReportFormat kJunitReport{
    .name = "junit",
    .title = "JUnit",
    .file_help = "Also write a JUnit XML report to PATH",
    .file_long_help =
        "Also write a JUnit XML report to PATH. Each file report is created before "
        "any case runs, and a FIFO must have a reader by then",
    .make = make_junit,
};

}  // namespace vennastrel::harness
