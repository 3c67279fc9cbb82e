// The run's report on standard output.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "execute.hpp"
#include "harness/case.hpp"

namespace harness {

struct Summary {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t filtered_out = 0;
  double seconds = 0;
};

class Report {
 public:
  Report(std::FILE* out, std::span<const CaseDescriptor> cases, bool color, bool quiet)
      : out_(out), cases_(cases), color_(color), quiet_(quiet) {}

  void run_started(std::size_t selected, std::size_t threads);
  void case_finished(const CaseResult& result);
  void run_finished(const Summary& summary);

  // Whether everything reached the stream.
  bool flush();

 private:
  void write(std::string_view text);
  std::string paint(std::string_view text, const char* sgr) const;

  std::FILE* out_;
  std::span<const CaseDescriptor> cases_;
  bool color_;
  bool quiet_;
  bool write_failed_ = false;
  std::vector<CaseResult> failures_;
};

}  // namespace harness
