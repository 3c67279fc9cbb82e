#include "report.hpp"

#include <cinttypes>

namespace harness {
namespace {

constexpr const char* kGreen = "\x1b[32m";
constexpr const char* kRed = "\x1b[31m";
constexpr const char* kYellow = "\x1b[33m";

std::string seconds_text(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f s", seconds);
  return buffer;
}

}  // namespace

void Report::write(std::string_view text) {
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) write_failed_ = true;
}

std::string Report::paint(std::string_view text, const char* sgr) const {
  if (!color_) return std::string(text);
  return std::string(sgr) + std::string(text) + "\x1b[0m";
}

void Report::run_started(std::size_t selected, std::size_t threads) {
  write("running " + std::to_string(selected) + (selected == 1 ? " case" : " cases") +
        " on up to " + std::to_string(threads) + (threads == 1 ? " thread\n" : " threads\n"));
}

void Report::case_finished(const CaseResult& result) {
  if (result.outcome == Outcome::Failed) failures_.push_back(result);
  if (quiet_) {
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
  line.append(" ").append(cases_[result.index].name);
  if (result.outcome == Outcome::Ignored && !result.message.empty()) {
    line.append(" (").append(result.message).append(")");
  }
  write(line + "\n");
}

void Report::run_finished(const Summary& summary) {
  if (quiet_ && summary.passed + summary.failed + summary.ignored > 0) write("\n");
  for (const auto& failure : failures_) {
    std::string text = "\nfailure in ";
    text.append(cases_[failure.index].name).append("\n").append(failure.message).append("\n");
    if (failure.where) {
      text.append("at ").append(failure.where->file).append(":");
      text.append(std::to_string(failure.where->line)).append(":");
      text.append(std::to_string(failure.where->column)).append("\n");
    }
    write(text);
  }
  const bool ok = summary.failed == 0;
  write("\nresult: " + (ok ? paint("ok", kGreen) : paint("FAILED", kRed)) + "; " +
        std::to_string(summary.passed) + " passed, " + std::to_string(summary.failed) +
        " failed, " + std::to_string(summary.ignored) + " ignored, " +
        std::to_string(summary.filtered_out) + " filtered out; finished in " +
        seconds_text(summary.seconds) + "\n");
}

bool Report::flush() {
  if (std::fflush(out_) != 0 || std::ferror(out_)) write_failed_ = true;
  return !write_failed_;
}

}  // namespace harness
