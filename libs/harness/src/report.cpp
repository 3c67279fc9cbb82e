#include "report.hpp"

#include <fstream>

#include "escape.hpp"

namespace harness {
namespace {

std::string seconds_text(double seconds, const char* format = "%.2f") {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, seconds);
  return buffer;
}

std::string location_text(const SourceLocation& where) {
  return std::string(where.file) + ":" + std::to_string(where.line) + ":" +
         std::to_string(where.column);
}

std::string counts_text(const Summary& summary) {
  std::string text = std::to_string(summary.passed) + " passed, " + std::to_string(summary.failed) +
                     " failed, " + std::to_string(summary.ignored) + " ignored, " +
                     std::to_string(summary.filtered_out) + " filtered out";
  if (summary.not_run > 0) text += ", " + std::to_string(summary.not_run) + " not run";
  return text;
}

// A line a case as it completes, or a character a case; the failures and a
// summary line at the end.
class HumanReport final : public Report {
 public:
  HumanReport(std::FILE* out, std::span<const CaseDescriptor> cases, bool color, bool terse)
      : Report(out, cases), color_(color), terse_(terse) {}

  void run_started(const RunInfo& info) override {
    write("running " + std::to_string(info.count) + (info.count == 1 ? " case" : " cases") +
          " on up to " + std::to_string(info.threads) +
          (info.threads == 1 ? " thread\n" : " threads\n"));
    if (info.seed) write("shuffled with seed " + std::to_string(*info.seed) + "\n");
  }

  void case_finished(const CaseResult& result) override {
    if (result.outcome == Outcome::Failed) failures_.push_back(result);
    if (terse_) {
      switch (result.outcome) {
        case Outcome::Passed:
          write(paint(".", kGreen));
          break;
        case Outcome::Failed:
          write(paint("F", kRed));
          break;
        case Outcome::Ignored:
          write(paint("i", kYellow));
          break;
      }
      wrote_characters_ = true;
      return;
    }
    std::string line;
    switch (result.outcome) {
      case Outcome::Passed:
        line = paint("ok     ", kGreen);
        break;
      case Outcome::Failed:
        line = paint("FAILED ", kRed);
        break;
      case Outcome::Ignored:
        line = paint("ignored", kYellow);
        break;
    }
    line.append(" ").append(name(result.index));
    if (result.outcome == Outcome::Ignored && !result.message.empty()) {
      line.append(" (").append(result.message).append(")");
    }
    write(line + "\n");
  }

  void run_finished(const Summary& summary) override {
    if (wrote_characters_) write("\n");
    for (const auto& failure : failures_) {
      std::string text = "\nfailure in ";
      text.append(name(failure.index)).append("\n").append(failure.message).append("\n");
      if (failure.where) text.append("at ").append(location_text(*failure.where)).append("\n");
      write(text);
    }
    const bool ok = summary.failed == 0;
    write("\nresult: " + (ok ? paint("ok", kGreen) : paint("FAILED", kRed)) + "; " +
          counts_text(summary) + "; finished in " + seconds_text(summary.seconds) + " s\n");
  }

 private:
  static constexpr const char* kGreen = "\x1b[32m";
  static constexpr const char* kRed = "\x1b[31m";
  static constexpr const char* kYellow = "\x1b[33m";

  std::string paint(std::string_view text, const char* sgr) const {
    if (!color_) return std::string(text);
    return std::string(sgr) + std::string(text) + "\x1b[0m";
  }

  bool color_;
  bool terse_;
  bool wrote_characters_ = false;
  std::vector<CaseResult> failures_;
};

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed:
      return "passed";
    case Outcome::Failed:
      return "failed";
    case Outcome::Ignored:
      return "ignored";
  }
  return "unknown";
}

// One JSON object a line for each event.
class JsonReport final : public Report {
 public:
  JsonReport(std::FILE* out, std::span<const CaseDescriptor> cases) : Report(out, cases) {}

  void run_started(const RunInfo& info) override {
    std::string line = "{\"event\":\"run_started\",\"count\":" + std::to_string(info.count) +
                       ",\"threads\":" + std::to_string(info.threads);
    if (info.seed) line += ",\"seed\":" + std::to_string(*info.seed);
    write(line + "}\n");
  }
  void case_started(std::size_t index) override {
    write("{\"event\":\"case_started\",\"name\":" + json_string(name(index)) + "}\n");
  }
  void case_finished(const CaseResult& result) override {
    std::string line = "{\"event\":\"case_finished\",\"name\":" + json_string(name(result.index)) +
                       ",\"outcome\":\"" + outcome_name(result.outcome) +
                       "\",\"seconds\":" + seconds_text(result.seconds, "%.6f") + ",\"message\":";
    line += result.message.empty() ? "null" : json_string(result.message);
    if (result.where) line += ",\"location\":" + json_string(location_text(*result.where));
    write(line + "}\n");
  }
  void run_finished(const Summary& summary) override {
    write("{\"event\":\"run_finished\",\"passed\":" + std::to_string(summary.passed) +
          ",\"failed\":" + std::to_string(summary.failed) +
          ",\"ignored\":" + std::to_string(summary.ignored) + ",\"filtered_out\":" +
          std::to_string(summary.filtered_out) + ",\"not_run\":" + std::to_string(summary.not_run) +
          ",\"seconds\":" + seconds_text(summary.seconds, "%.6f") + "}\n");
  }
};

// TAP version 14: a test point a case in the order they complete, a YAML
// block for each failure, the plan last (fail-fast may start fewer cases).
class TapReport final : public Report {
 public:
  TapReport(std::FILE* out, std::span<const CaseDescriptor> cases) : Report(out, cases) {}

  void run_started(const RunInfo& info) override {
    write("TAP version 14\n");
    if (info.seed) write("# shuffled with seed " + std::to_string(*info.seed) + "\n");
  }
  void case_finished(const CaseResult& result) override {
    ++points_;
    const std::string point = std::to_string(points_) + " - " + tap_description(name(result.index));
    switch (result.outcome) {
      case Outcome::Passed:
        write("ok " + point + "\n");
        return;
      case Outcome::Ignored:
        write("ok " + point + " # SKIP" +
              (result.message.empty() ? "" : " " + one_line(result.message)) + "\n");
        return;
      case Outcome::Failed:
        break;
    }
    std::string block =
        "not ok " + point + "\n  ---\n  message: " + json_string(result.message) + "\n";
    if (result.where) {
      block += "  at:\n    file: " + json_string(result.where->file) +
               "\n    line: " + std::to_string(result.where->line) +
               "\n    column: " + std::to_string(result.where->column) + "\n";
    }
    write(block + "  ...\n");
  }
  void run_finished(const Summary&) override { write("1.." + std::to_string(points_) + "\n"); }

 private:
  // A description may not hold "#", which starts a directive, nor a line break.
  static std::string tap_description(std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c == '#' || c == '\\') out.push_back('\\');
      out.push_back(c == '\n' || c == '\r' ? ' ' : c);
    }
    return out;
  }
  static std::string one_line(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
  }

  std::size_t points_ = 0;
};

}  // namespace

void Report::write(std::string_view text) {
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) write_failed_ = true;
}

bool Report::flush() {
  if (std::fflush(out_) != 0 || std::ferror(out_)) write_failed_ = true;
  return !write_failed_;
}

std::unique_ptr<Report> make_report(Format format, std::FILE* out,
                                    std::span<const CaseDescriptor> cases, bool color) {
  switch (format) {
    case Format::Json:
      return std::make_unique<JsonReport>(out, cases);
    case Format::Tap:
      return std::make_unique<TapReport>(out, cases);
    case Format::Terse:
      return std::make_unique<HumanReport>(out, cases, color, true);
    case Format::Pretty:
      break;
  }
  return std::make_unique<HumanReport>(out, cases, color, false);
}

bool write_junit(const std::string& path, std::string_view suite,
                 std::span<const CaseDescriptor> cases, std::span<const CaseResult> results,
                 const Summary& summary) {
  std::size_t failures = 0, errors = 0;
  for (const auto& result : results) {
    if (result.outcome != Outcome::Failed) continue;
    (result.failure == FailureKind::Check ? failures : errors) += 1;
  }
  const auto counts = "tests=\"" + std::to_string(results.size()) + "\" failures=\"" +
                      std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
                      "\" skipped=\"" + std::to_string(summary.ignored) + "\" time=\"" +
                      seconds_text(summary.seconds, "%.6f") + "\"";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites " + counts + ">\n";
  xml += "  <testsuite name=\"" + xml_text(suite) + "\" " + counts + ">\n";
  for (const auto& result : results) {
    const auto& descriptor = cases[result.index];
    const auto split = descriptor.name.rfind("::");
    const auto classname =
        split == std::string_view::npos ? std::string_view() : descriptor.name.substr(0, split);
    const auto short_name =
        split == std::string_view::npos ? descriptor.name : descriptor.name.substr(split + 2);
    xml += "    <testcase classname=\"" + xml_text(classname) + "\" name=\"" +
           xml_text(short_name) + "\" file=\"" + xml_text(descriptor.site.file) + "\" line=\"" +
           std::to_string(descriptor.site.start_line) + "\" time=\"" +
           seconds_text(result.seconds, "%.6f") + "\"";
    if (result.outcome == Outcome::Passed) {
      xml += "/>\n";
      continue;
    }
    xml += ">\n";
    if (result.outcome == Outcome::Ignored) {
      xml += "      <skipped message=\"" + xml_text(result.message) + "\"/>\n";
    } else {
      const char* element = result.failure == FailureKind::Check ? "failure" : "error";
      const char* type = result.failure == FailureKind::Check       ? "check"
                         : result.failure == FailureKind::Exception ? "exception"
                                                                    : "timeout";
      std::string text = result.message;
      if (result.where) text += "\nat " + location_text(*result.where);
      xml += "      <" + std::string(element) + " message=\"" + xml_text(result.message) +
             "\" type=\"" + type + "\">" + xml_text(text) + "</" + element + ">\n";
    }
    xml += "    </testcase>\n";
  }
  xml += "  </testsuite>\n</testsuites>\n";
  std::ofstream file(path, std::ios::binary);
  file << xml;
  file.close();
  return static_cast<bool>(file);
}

}  // namespace harness
