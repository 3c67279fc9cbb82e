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
#include "harness/case.hpp"
#include "options.hpp"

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
  std::size_t not_run = 0;  // left unstarted after a failure with --fail-fast
  double seconds = 0;
};

class Report {
 public:
  virtual ~Report() = default;
  virtual void run_started(const RunInfo& info) = 0;
  virtual void case_started(std::size_t) {}
  virtual void case_finished(const CaseResult& result) = 0;
  virtual void run_finished(const Summary& summary) = 0;

  // Whether everything reached the stream.
  bool flush();

 protected:
  Report(std::FILE* out, std::span<const CaseDescriptor> cases) : out_(out), cases_(cases) {}
  void write(std::string_view text);
  std::string_view name(std::size_t index) const { return cases_[index].name; }

  std::FILE* out_;
  std::span<const CaseDescriptor> cases_;

 private:
  bool write_failed_ = false;
};

std::unique_ptr<Report> make_report(Format format, std::FILE* out,
                                    std::span<const CaseDescriptor> cases, bool color);

// Writes the JUnit XML report of the finished cases; false when it cannot.
bool write_junit(const std::string& path, std::string_view suite,
                 std::span<const CaseDescriptor> cases, std::span<const CaseResult> results,
                 const Summary& summary);

}  // namespace harness
