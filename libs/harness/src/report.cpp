#include "report.hpp"

#include <string.h>

#include <cerrno>
#include <iterator>

#include "escape.hpp"
#include "record.hpp"
#include "slowest.hpp"

namespace vennastrel::harness {

// Each defined in its format's file, report_NAME.cpp.
extern const ReportFormat kPrettyReport;
extern const ReportFormat kTerseReport;
extern const ReportFormat kJsonReport;
extern const ReportFormat kTapReport;
extern const ReportFormat kJunitReport;

namespace {

// The formats, a row each; the first is the one on standard output unless
// --format names another.
constexpr const ReportFormat* kFormats[] = {&kPrettyReport, &kTerseReport, &kJsonReport,
                                            &kTapReport, &kJunitReport};

// A state in the record for the report on standard output and for each file.
static_assert(1 + std::size(kFormats) <= kMaxReports);

}  // namespace

std::span<const ReportFormat* const> report_formats() {
  return kFormats;
}

const ReportFormat* find_report_format(std::string_view name) {
  for (const auto* format : kFormats) {
    if (format->name == name) return format;
  }
  return nullptr;
}

std::string signal_name(int signal) {
  const char* abbreviation = ::sigabbrev_np(signal);
  return abbreviation ? "SIG" + std::string(abbreviation) : "signal " + std::to_string(signal);
}

int write_all(std::FILE* stream, std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  if (std::fflush(stream) == 0 && written && !std::ferror(stream)) return 0;
  return errno != 0 ? errno : EIO;
}

void Report::write(const KeptText& kept) {
  if (const int e = kept.copy_to(*sink_)) sink_->fail(e);
}

void Report::keep(KeptText& kept, std::string_view text) {
  if (sink_->error() != 0) return;
  if (const int e = kept.append(text)) sink_->fail(e);
}

std::string location_text(const SourceLocation& where) {
  return std::string(where.file) + ":" + std::to_string(where.line) + ":" +
         std::to_string(where.column);
}

std::string case_seconds(double seconds) {
  return seconds_text(seconds, "%.6f");
}

std::string slowest_text(SlowestCases& slowest, std::span<const CaseDescriptor> cases,
                         std::string_view heading, std::string_view prefix) {
  const auto timed_cases = slowest.take();
  if (timed_cases.empty()) return {};
  std::string text(heading);
  for (const auto& timed : timed_cases) {
    text.append(prefix).append(case_seconds(timed.seconds)).append(" s  ");
    text.append(terminal_text(cases[timed.index].name)).append("\n");
  }
  return text;
}

int write_listing(const ReportFormat& format, std::FILE* out, std::span<const CaseDescriptor> cases,
                  std::span<const std::size_t> selected) {
  std::string listing;
  for (const auto index : selected) {
    if (format.list_entry) {
      listing.append(format.list_entry(cases[index]));
    } else {
      listing.append(terminal_text(cases[index].name)).append("\n");
    }
  }
  return write_all(out, listing);
}

}  // namespace vennastrel::harness
