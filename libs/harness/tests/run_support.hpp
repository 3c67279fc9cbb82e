// Runs a registry in this process with its reports in temporary files.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "vennastrel/harness/runner.hpp"

namespace harness = vennastrel::harness;

namespace harness_test {

struct Run {
  int status;
  std::string out;
  std::string err;
};

// Rewinds first, since the run leaves the position at the end. Reads 4096 bytes at a time until
// fread gives 0, then closes the file, so a stream can be read back only once.
inline std::string read_back(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Both streams are anonymous temporary files, and processors is fixed at 4 so the reports do not
// vary with the machine.
inline harness::RunContext test_context() {
  harness::RunContext context;
  context.out = std::tmpfile();
  context.err = std::tmpfile();
  context.processors = 4;
  return context;
}

inline Run run(std::span<const harness::CaseDescriptor> cases, std::vector<std::string> arguments,
               harness::RunContext context = test_context()) {
  arguments.insert(arguments.begin(), "runner");
  const int status = harness::run(cases, arguments, context);
  return {status, read_back(context.out), read_back(context.err)};
}

}  // namespace harness_test
