// Runs a registry of cases as the process's command line asks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>

#include "vennastrel/diagnostic/terminal.hpp"
#include "vennastrel/harness/case.hpp"

namespace vennastrel::harness {

// Where the run writes and what it knows of its surroundings.
struct RunContext {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // What the automatic colour choice looks at, for each stream.
  diagnostic::ColorEnvironment out_color;
  diagnostic::ColorEnvironment err_color;
  unsigned processors = 1;
  // HARNESS_SHARD_INDEX and HARNESS_TOTAL_SHARDS, the shard a CI job asks
  // for when the command line names none; empty: not set.
  std::string shard_index;
  std::string total_shards;
  // What a test runner that starts the executable for each shard sets, read
  // as GoogleTest's executables read it: TEST_SHARD_INDEX, TEST_TOTAL_SHARDS
  // (the index from 0), then GTEST_SHARD_INDEX, GTEST_TOTAL_SHARDS, the shard
  // when neither the line nor HARNESS_ names one; TEST_SHARD_STATUS_FILE, the
  // file touched to say the run shards; XML_OUTPUT_FILE, where the JUnit
  // report goes; TESTBRIDGE_TEST_ONLY, the filter; TEST_PREMATURE_EXIT_FILE,
  // the file that lasts only while the run does. Empty: not set.
  std::string test_shard_index;
  std::string test_total_shards;
  std::string gtest_shard_index;
  std::string gtest_total_shards;
  std::string shard_status_file;
  std::string xml_output_file;
  std::string test_only;
  std::string premature_exit_file;
};

RunContext process_context();

// Reads the harness's options and name filters from `arguments` (program
// path first), runs the selected cases in this process and reports them.
// Returns 0 when every selected case passed or nothing was to be run, 101
// otherwise. It installs no signal handler and forks no supervising process:
// that is test_main's, which owns its process.
int run(std::span<const CaseDescriptor> cases, std::span<const std::string> arguments,
        const RunContext& context);

// The process entry's hand-over: returns when every selected case passed,
// ends the process with status 101 otherwise, or with 128 + the signal's
// number when SIGINT or SIGTERM ended the run (after its reports are written).
// The cases run in a child process, which is where it returns; the calling
// process waits for it, finishes the reports should a case end the child
// (status 101 for an exit, 128 + the signal's number for a crash), and ends
// with the child's status. Call it before the process starts any thread of
// its own.
void test_main(int argc, char** argv, const CaseDescriptor* cases, std::size_t count);
void test_main(int argc, char** argv, std::span<const CaseDescriptor> cases);

}  // namespace vennastrel::harness
