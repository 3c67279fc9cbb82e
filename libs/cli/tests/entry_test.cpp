// The entry conventions: colour choice, streams, statuses and lost writes.
#include "vennastrel/cli/entry.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sample_command.hpp"
#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;

namespace {

using cli::ColorChoice;
using cli::ColorEnvironment;

struct Captured {
  int status;
  std::string out;
  std::string err;
};

// Rewinds first because writing leaves the position at the end, then reads 4096-byte chunks until
// fread returns 0; it closes the file, so each stream can be read back once and must not be
// touched afterwards.
std::string read_back(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Gives both streams fresh temporary files and the same colour environment, so colour on either
// stream depends only on the environment and choice passed in; the body writes "ran\n" and returns
// 0, so that output with status 0 shows the body actually ran.
Captured run(std::vector<std::string> arguments, ColorEnvironment environment = {},
             ColorChoice choice = ColorChoice::Auto) {
  const auto command = cli_test::sample_command(choice);
  cli::Output output{std::tmpfile(), std::tmpfile(), environment, environment};
  // run_command takes the whole argument list with the program name first, so callers pass only
  // the words after it.
  arguments.insert(arguments.begin(), "tool");
  const int status = cli::run_command(
      command, arguments,
      [](cli::Matches&, const cli::Output& o) {
        std::fputs("ran\n", o.out);
        return 0;
      },
      output);
  // Both temporary files are closed by read_back here, so nothing outlives the call.
  return {status, read_back(output.out), read_back(output.err)};
}

// Help and version count as success: status 0, text on standard output and nothing on standard
// error, even though no positional is given.
TEST(RunCommand, StreamsAndStatuses) {
  const auto ok = run({"in"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "ran\n");
  for (const char* flag : {"-h", "--help", "-V", "--version"}) {
    const auto shown = run({flag});
    EXPECT_EQ(shown.status, 0) << flag;
    EXPECT_FALSE(shown.out.empty()) << flag;
    EXPECT_EQ(shown.err, "") << flag;
  }
  // Each line the sample command rejects must give status 2, leave standard output empty and start
  // standard error with "error: "; the empty list checks that a missing positional is a usage
  // failure too.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{},
                                                                     {"--bogus", "in"},
                                                                     {"--level", "x", "in"},
                                                                     {"--mode", "fats", "in"},
                                                                     {"-v", "-v", "in"},
                                                                     {"--pair", "k"},
                                                                     {"in", "\xFF"},
                                                                     {"--verbose=1", "in"}}) {
    const auto failed = run(arguments);
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.out, "");
    EXPECT_TRUE(failed.err.starts_with("error: ")) << failed.err;
  }
}

// The two environments differ only in their last field, so under Auto that field alone decides
// styling; Always styles help even into a pipe, and Never keeps it plain even on a terminal.
TEST(RunCommand, StyledOnlyWhereColourIsChosen) {
  ColorEnvironment terminal{{}, {}, {}, "xterm", true};
  ColorEnvironment pipe{{}, {}, {}, "xterm", false};
  EXPECT_NE(run({"--bogus"}, terminal).err.find("\x1b["), std::string::npos);
  EXPECT_EQ(run({"--bogus"}, pipe).err.find("\x1b["), std::string::npos);
  EXPECT_NE(run({"-h"}, pipe, ColorChoice::Always).out.find("\x1b["), std::string::npos);
  EXPECT_EQ(run({"-h"}, terminal, ColorChoice::Never).out.find("\x1b["), std::string::npos);
}

// The pipe's read end is closed and then the descriptor under the stream is closed too, so writes
// through `closed` fail with a bad-descriptor error rather than a broken pipe.
TEST(RunCommand, ClosedStandardOutputIsReported) {
  std::FILE* err = std::tmpfile();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  std::FILE* closed = ::fdopen(fds[1], "w");
  ASSERT_NE(closed, nullptr);
  ::close(fds[1]);  // the stream now writes to a closed descriptor; nothing opens one after it
  auto command = cli_test::sample_command();
  cli::Output output{closed, err, {}, {}};
  const std::vector<std::string> help{"tool", "--help"};
  // Help ends the run before any body would be called, so an empty body is enough; a failed write
  // of the help text still turns status 0 into 1.
  EXPECT_EQ(cli::run_command(command, help, {}, output), 1);
  const std::vector<std::string> body{"tool", "in"};
  // The body returns 3 only if fputs itself fails, yet the run yields 1, because a lost write to
  // standard output is reported with status 1.
  EXPECT_EQ(
      cli::run_command(
          command, body,
          [](cli::Matches&, const cli::Output& o) { return std::fputs("x", o.out) < 0 ? 3 : 0; },
          output),
      1);
  // Two failing runs leave exactly one report line on standard error, with the reason text of
  // EBADF.
  EXPECT_EQ(read_back(output.err),
            "error: could not write to standard output: Bad file descriptor\n");
  std::fclose(closed);
}

// Each lost write is said once, with the reason of the call that failed.
TEST(RunCommand, LostWritesAreReportedOnceWithTheirReason) {
  // Three bodies cover every way to lose text: one returns write_out's result, one drops that
  // result, one writes with fputs directly; each must still produce exactly one report.
  const auto write_help = [](cli::Matches&, const cli::Output& o) {
    return cli::write_out("some text", o) ? 0 : 1;
  };
  const auto ignore_failure = [](cli::Matches&, const cli::Output& o) {
    cli::write_out("some text", o);
    return 0;
  };
  const auto unchecked = [](cli::Matches&, const cli::Output& o) {
    std::fputs("some text", o.out);
    return 0;
  };
  const std::vector<std::string> help{"tool", "--help"};
  const std::vector<std::string> body{"tool", "in"};
  // The help case pairs with an empty body, as help never reaches it; arguments are held by
  // pointer so the vectors are not copied into the table.
  const std::pair<const std::vector<std::string>*, cli::CommandBody> cases[] = {
      {&help, {}}, {&body, write_help}, {&body, ignore_failure}, {&body, unchecked}};
  for (const auto& [arguments, run_body] : cases) {
    // Writes to /dev/full fail with ENOSPC; a fresh stream per case keeps one case's error state
    // out of the next.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    auto command = cli_test::sample_command();
    cli::Output output{full, std::tmpfile(), {}, {}};
    // Status 1 even where the body itself returned 0, because the lost write overrides a
    // successful body.
    EXPECT_EQ(cli::run_command(command, *arguments, run_body, output), 1);
    EXPECT_EQ(read_back(output.err),
              "error: could not write to standard output: No space left on device\n");
    std::fclose(full);
  }
}

// A dash writes to output.out; each failing path writes one line to standard error quoting the
// path and the system reason, in call order, and out holds only the dash's text.
TEST(WriteFile, DashIsStandardOutputAndFailuresNameTheirReason) {
  cli::Output output{std::tmpfile(), std::tmpfile(), {}, {}};
  EXPECT_TRUE(cli::write_file("-", "to out", output));
  // The folder does not exist, so the open fails with ENOENT before anything is written.
  const std::string missing = testing::TempDir() + "no-such-folder/file";
  EXPECT_FALSE(cli::write_file(missing, "lost", output));
  EXPECT_FALSE(cli::write_file("/dev/full", "lost", output));
  EXPECT_EQ(read_back(output.out), "to out");
  EXPECT_EQ(read_back(output.err),
            "error: could not write \"" + missing +
                "\": No such file or directory\n"
                "error: could not write \"/dev/full\": No space left on device\n");
}

}  // namespace
