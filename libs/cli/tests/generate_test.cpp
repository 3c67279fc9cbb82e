// Completion scripts and manual pages generated from a declaration, tried in
// the real shells and roff tools.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sample_command.hpp"
#include "scratch.hpp"
#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/generate.hpp"
#include "vennastrel/cli/value_parsers.hpp"

namespace cli = vennastrel::cli;

namespace {

namespace fs = std::filesystem;
using cli::Shell;

// The driver scripts live under the source tree's tests/shell folder: bash_complete.sh defines the
// bash_complete function called once per line, zsh_complete.zsh is run by zsh with the fpath
// folder and the lines, and tab_complete.zsh is run by zsh with the name of the shell under test.
// The path is fixed when the test is built, so the tests find the drivers wherever the test binary
// runs.
const fs::path kDrivers = fs::path(VENNASTREL_SOURCE_ROOT) / "tests" / "shell";

using cli_test::Scratch;
using cli_test::write;

// Holds only the names of the entries directly inside `folder`, not their paths and not what
// sub-folders hold. Tests compare this set with what they created in the play folder, so a
// declared text such as "$(touch made-by-dollar)" that a shell ran would show up as an extra name.
// A folder that does not exist makes the iterator throw.
std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The outcome of one child process, as run() collects it.
struct Ran {
  // The exit code, or 128 plus the signal number when a signal ended the child, or -1 when no
  // child was started because pipe or fork failed.
  int status = -1;
  // The child's standard output and standard error share one pipe, so the two are interleaved in
  // the order the child wrote them.
  std::string out;  // both streams
};

// Runs the command (no shell in between) in `cwd`.
Ran run(const std::vector<std::string>& command, const fs::path& cwd) {
  // The argument vector execvp needs: pointers into the strings of `command`, ended by a null
  // pointer. execvp does not write through them, so the const_cast only matches its signature;
  // `command` is still alive when the child execs.
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  // Without a pipe nothing runs; the default Ran, with status -1 and no output, makes
  // checked_output report a failure.
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  // In the child both streams go to the pipe's write end; the child then closes its copies of both
  // original descriptors, so only its standard output and error hold the pipe.
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    // execvp searches PATH, so "timeout" is found as a user's shell would find it. A failed chdir
    // or exec falls through to _exit(127); _exit rather than exit keeps the child from running the
    // test process's exit handlers or flushing stdio buffers it inherited.
    if (::chdir(cwd.c_str()) == 0) ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  Ran ran;
  char buffer[4096];
  // The parent closed its own write end just before, so read returns 0 only once the child and
  // every process it started that inherited the pipe have exited or closed it; a background
  // process a shell leaves behind keeps this loop waiting.
  for (;;) {
    const auto n = ::read(fds[0], buffer, sizeof buffer);
    // A read interrupted by a signal is retried; any other error ends the loop like end of file,
    // keeping what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ran.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  // After a failed fork the loop above ended at once, since the parent had closed the only write
  // end; the status stays -1 and there is no child to wait for.
  if (pid < 0) return ran;
  // waitpid is retried when a signal interrupts it, so the status is only read from a wait that
  // finished.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A normal exit gives its code; a child ended by a signal gives 128 plus its number, as shells
  // report it, so SIGKILL (9) gives 137. timeout is the child here and exits non-zero when its
  // deadline passes, so a hung shell also fails checked_output.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

// The marker bash_c prints after the script; checked_output requires it at the very end of the
// output.
constexpr std::string_view kEnd = "<end>\n";

// Runs a bash command line that prints kEnd once everything before it
// succeeded, and returns what came before the marker; a failure of the test
// when the status is not 0 or the marker is missing, so that a shell that
// could not run never passes for one that offered nothing.
std::string checked_output(const std::vector<std::string>& command, const fs::path& cwd) {
  const auto ran = run(command, cwd);
  // command[4] is the script text in the layout bash_c builds ({"timeout", "120", "bash", "-c",
  // script, "_", ...}), so only commands from bash_c may be passed. On failure the result is
  // empty, but ADD_FAILURE has already failed the test, so a caller expecting "" from a linter
  // cannot pass when the linter never ran.
  if (ran.status != 0 || !ran.out.ends_with(kEnd)) {
    ADD_FAILURE() << "status " << ran.status << " from " << command[4] << ":\n" << ran.out;
    return {};
  }
  // The marker is cut off the end: "a\nb\n<end>\n" gives "a\nb\n".
  return ran.out.substr(0, ran.out.size() - kEnd.size());
}

// getline drops each newline; a last line without one is kept and empty lines in between stay as
// empty strings, so "a\n\nb" gives {"a", "", "b"} and "" gives no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// `bash -c SCRIPT` with the arguments, bounded by a deadline.
std::vector<std::string> bash_c(std::string script, std::vector<std::string> arguments) {
  // The deadline of 120 seconds stops a shell that hangs, and the non-zero status timeout then
  // returns fails the test instead of stalling it. The "_" becomes $0, so the first of `arguments`
  // is $1 in bash. The marker is joined with &&, so it appears only when the script's last command
  // list succeeded.
  std::vector<std::string> command{
      "timeout", "120", "bash", "-c", std::move(script) + " && printf '<end>\\n'", "_"};
  // Each argument is its own argv entry after "_", so no shell parses it on the way and any text
  // in it reaches the script as it is.
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// The output of a run that prints "<done>" after each of `count` records, split there.
std::vector<std::string> records(const std::string& output, std::size_t count) {
  // Splitting starts with one empty record; each "<done>" closes the current record and opens the
  // next, so after the last marker there is one more, normally empty. E.g. "x\n<done>\n<done>\n"
  // builds {"x\n", "", ""}, and the pop_back below leaves two records, "x\n" and "".
  std::vector<std::string> split(1);
  for (const auto& line : lines_of(output)) {
    if (line == "<done>") {
      split.emplace_back();
    } else {
      split.back() += line + "\n";
    }
  }
  // Whatever followed the final "<done>" is dropped; since records are counted by markers, a line
  // whose driver failed before printing its marker shows up as a short count.
  split.pop_back();
  // Resizing to `count` keeps callers that index by line within bounds: missing records become
  // empty, extra ones are cut, and the failure added here already marks the test.
  if (split.size() != count) {
    ADD_FAILURE() << split.size() << " records for " << count << ":\n" << output;
    split.resize(count);
  }
  return split;
}

// Any value that is neither Bash nor Zsh reads as "fish", an out-of-range one included. The name
// is also the extension of sourced script files and the shell name passed to tab_complete.zsh.
const char* name_of(Shell shell) {
  return shell == Shell::Bash ? "bash" : shell == Shell::Zsh ? "zsh" : "fish";
}

// Shells asked for completions in a folder of their own, as a user would ask:
// through the drivers of the shell tests, and fish without any start-up file.
// Each call starts each shell once, however many lines or scripts it is given.
class Shells {
 public:
  // play is the working folder of every shell run, so the files in it are the file-name candidates
  // and anything a completion created would land there; fpath holds scripts for zsh to autoload,
  // sourced holds the scripts loaded with source, and home serves fish as its configuration and
  // data folder.
  Shells() {
    for (const char* folder : {"play", "fpath", "sourced", "home"}) {
      fs::create_directory(scratch_.path() / folder);
    }
  }
  // Tests put files here before asking, to have known file-name candidates, and list it afterwards
  // to see that nothing was created.
  const fs::path& play() const { return play_; }

  // The candidates the script for `program` offers for each line, sorted,
  // without descriptions.
  std::vector<std::vector<std::string>> offered(Shell shell, const std::string& program,
                                                const std::string& script,
                                                const std::vector<std::string>& lines) {
    // Descriptions follow the first tab; for an entry without one, find returns npos and substr
    // keeps the entry whole. Sorting makes the result independent of the order each shell prints
    // in.
    auto offers = listed(shell, program, script, lines);
    for (auto& candidates : offers) {
      for (auto& entry : candidates) entry = entry.substr(0, entry.find('\t'));
      std::sort(candidates.begin(), candidates.end());
    }
    return offers;
  }

  // The candidates for each line as the shell lists them: each with a tab and
  // its description where the shell has one.
  std::vector<std::vector<std::string>> listed(Shell shell, const std::string& program,
                                               const std::string& script,
                                               const std::vector<std::string>& lines) {
    // script_file writes the script before the switch in every case, even for zsh, whose branch
    // below replaces this list and so drops the returned path.
    std::vector<std::string> arguments{script_file(shell, program, script, false)};
    std::string command;
    switch (shell) {
      case Shell::Bash:
        // bash sees the script as $1 and the driver as $2; after `shift 2` only the lines remain,
        // and a line whose bash_complete fails ends the run with status 1, so the end marker is
        // never printed.
        arguments.push_back(kDrivers / "bash_complete.sh");
        command = R"(source "$1" && source "$2" && shift 2 &&
for line; do bash_complete "$line" && echo "<done>" || exit 1; done)";
        break;
      case Shell::Zsh:
        // For zsh the list becomes the driver and the fpath folder, into which script_file (not
        // sourced) wrote the script under its function name, so zsh loads it the way an installed
        // completion is loaded. zsh -f skips the user's start-up files.
        arguments = {kDrivers / "zsh_complete.zsh", scratch_.path() / "fpath"};
        command = R"(zsh -f "$@")";
        break;
      case Shell::Fish:
        // Emptying fish_complete_path keeps fish from loading any installed completions, so only
        // the sourced script answers; `complete -C` prints the candidates for the line, each with
        // a tab and description where there is one, and "<done>" closes each line's record.
        command = fish(R"(set -g fish_complete_path; source $argv[1]; or exit 1
for line in $argv[2..-1]; complete -C"$line"; echo "<done>"; end)");
        break;
    }
    // The lines go last, after the driver-specific arguments, each as one argv entry, so quotes
    // and backslashes in them reach the driver untouched.
    arguments.insert(arguments.end(), lines.begin(), lines.end());
    std::vector<std::vector<std::string>> offers;
    // One record per line, in the order of `lines`; each line of a record is one candidate.
    for (const auto& record :
         records(checked_output(bash_c(command, arguments), play_), lines.size())) {
      offers.push_back(lines_of(record));
    }
    return offers;
  }

  // The words of each line once Tab has completed it in the interactive shell
  // with the script loaded, as the shell reads them.
  std::vector<std::vector<std::string>> tabbed(Shell shell, const std::string& script,
                                               const std::vector<std::string>& lines) {
    // Every shell, zsh included, is driven through the zsh script tab_complete.zsh, given the
    // shell's name and the script written as a sourced file for the program "tool".
    std::vector<std::string> arguments{kDrivers / "tab_complete.zsh", name_of(shell),
                                       script_file(shell, "tool", script, true)};
    arguments.insert(arguments.end(), lines.begin(), lines.end());
    std::vector<std::vector<std::string>> words;
    for (const auto& record :
         records(checked_output(bash_c(R"(zsh -f "$@")", arguments), play_), lines.size())) {
      words.push_back(lines_of(record));
    }
    return words;
  }

  // What fish prints when it runs `code` after sourcing the script, without
  // any start-up file.
  std::string fish_after(const std::string& script, const std::string& code) {
    // The script is written as a sourced file for the program "tool"; fish's whole output is
    // returned, not split into records.
    const auto file = script_file(Shell::Fish, "tool", script, true);
    return checked_output(
        bash_c(fish("set -g fish_complete_path; source $argv[1]; or exit 1\n" + code), {file}),
        play_);
  }

  // What the shell has registered for each program after loading its script
  // as it would be loaded: sourced, or for zsh autoloaded from fpath.
  std::vector<std::string> registrations(Shell shell, const std::vector<std::string>& programs,
                                         const std::vector<std::string>& scripts, bool autoload) {
    // When sourcing, the arguments alternate file and program, e.g. {file_a, "a", file_b, "b"};
    // for autoloading they are the fpath folder and then the bare names, {fpath, "a", "b"}, since
    // zsh finds each file there by its function name. Each script is written either way.
    std::vector<std::string> arguments;
    if (autoload) arguments.push_back(scratch_.path() / "fpath");
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const auto file = script_file(shell, programs[i], scripts[i], !autoload);
      if (!autoload) arguments.push_back(file);
      arguments.push_back(programs[i]);
    }
    std::string command;
    switch (shell) {
      case Shell::Bash:
        // `complete -p` prints how the program's completion is registered, including its -F
        // function; a failed source or an unregistered name exits 1.
        command = R"(while (($#)); do
source "$1" && complete -p -- "$2" && echo "<done>" || exit 1; shift 2; done)";
        break;
      case Shell::Zsh:
        // Both zsh forms run compinit with -u, which accepts insecure folders without asking, and
        // -D, which writes no dump file, then print zsh's _comps entry for each name. When
        // autoloading, fpath is extended before compinit so compinit finds the files; when
        // sourcing, compinit runs first and each script is loaded into a completion system already
        // set up. The zsh code is single-quoted for bash and receives the arguments as "$@" after
        // "_" as $0.
        command = autoload ? R"(zsh -f -c 'fpath=("$1" $fpath); shift
autoload -Uz compinit && compinit -u -D || exit 1
for name; do print -r -- "${_comps[$name]}"; print "<done>"; done' _ "$@")"
                           : R"(zsh -f -c 'autoload -Uz compinit && compinit -u -D || exit 1
while (($#)); do source "$1" || exit 1; print -r -- "${_comps[$2]}"; print "<done>"; shift 2
done' _ "$@")";
        break;
      case Shell::Fish:
        // `complete -c NAME` prints what is registered for that command; `set -e argv[1..2]` drops
        // the handled pair, and the loop ends when argv is empty.
        command = fish(R"(while set -q argv[1]; source $argv[1]; or exit 1
complete -c $argv[2]; echo "<done>"; set -e argv[1..2]; end)");
        break;
    }
    // One record per program, in the order given.
    return records(checked_output(bash_c(command, arguments), play_), programs.size());
  }

 private:
  // Where the shell reads the script from: zsh autoloads a function from the
  // file of its name in fpath.
  std::string script_file(Shell shell, const std::string& program, const std::string& script,
                          bool sourced) {
    // Files are named by the completion function name so that zsh's autoload, which takes a
    // function from the file of that name, finds it; sourced files add the shell's name as
    // extension. Writing the same program for the same shell again overwrites the earlier script,
    // which is how one Shells object serves several scripts in turn.
    const auto name = cli::completion_function_name(program);
    const auto file = shell == Shell::Zsh && !sourced
                          ? scratch_.path() / "fpath" / name
                          : scratch_.path() / "sourced" / (name + "." + name_of(shell));
    write(file, script);
    return file;
  }
  // fish -c with `code`, the arguments as $argv, and no start-up file.
  std::string fish(const std::string& code) const {
    // fish gets its configuration and data folders in the scratch home, so it neither reads nor
    // writes the user's.
    const auto home = (scratch_.path() / "home").string();
    std::string quoted = "'";
    // The code is single-quoted for bash; each quote inside becomes '\'' (close, escaped quote,
    // reopen), so "it's" turns into 'it'\''s'. After the closing quote, "$@" passes bash's
    // positional arguments on, and fish sees them as $argv.
    for (const char c : code) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "XDG_CONFIG_HOME='" + home + "' XDG_DATA_HOME='" + home + "' fish --no-config -c " +
           quoted + "' \"$@\"";
  }
  // scratch_ is declared before play_, and members are initialised in declaration order, so
  // play_'s initialiser can already use scratch_'s path.
  Scratch scratch_;
  fs::path play_ = scratch_.path() / "play";
};

// The shells each completion test runs, in the same order as the rows of cli::completion_shells().
constexpr Shell kShells[] = {Shell::Bash, Shell::Zsh, Shell::Fish};

// The command is taken by value, so freeze() changes only this copy and callers may pass an
// unfrozen command or reuse theirs. An error fails the test and yields an empty script, which the
// shells then load as an empty file, so what they offer no longer comes from the command.
std::string script_for(cli::Command command, Shell shell, std::string_view program = "tool") {
  command.freeze();
  auto script = cli::completion_script(command, shell, program);
  if (!script) {
    ADD_FAILURE() << script.error();
    return {};
  }
  return *script;
}

using Candidates = std::vector<std::string>;

// Each shell offers, for each line, exactly the candidates given.
void expect_offers(Shells& shells, const cli::Command& command,
                   const std::vector<std::pair<std::string, Candidates>>& cases) {
  // All lines go to one run per shell, so each shell starts once for the whole table; offers[i]
  // answers cases[i].
  std::vector<std::string> lines;
  for (const auto& [line, expected] : cases) lines.push_back(line);
  for (const auto shell : kShells) {
    const auto offers = shells.offered(shell, "tool", script_for(command, shell), lines);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(offers[i], cases[i].second) << name_of(shell) << ": " << lines[i];
    }
  }
}

// Only the repeatable --tag completes again after being given; the --lev and --verb prefixes offer
// nothing once --level and -v were given, and the word after --mode completes from its possible
// values.
TEST(CompletionScript, RepeatableOptionsStayOfferedOthersDoNot) {
  Shells shells;
  expect_offers(shells, cli_test::sample_command(),
                {
                    {"tool --tag a --t", {"--tag"}},
                    {"tool --level 1 --lev", {}},
                    {"tool -v --verb", {}},
                    {"tool --mode ", {"fast", "slow"}},
                });
}

// Short letters with values, a count, a negatable flag, a variable and a group.
cli::Command flags_command() {
  // The command is returned unfrozen: script_for freezes its own copy and the manual-page test
  // freezes before building the page. The group makes exactly one of --json and --yaml required.
  cli::Command command("tool");
  command.about("Exports things")
      .arg(cli::Arg("verbose")
               .short_name(U'v')
               .long_name("verbose")
               .action(cli::ArgAction::Count)
               .help("Say more"))
      .arg(cli::Arg("color")
               .long_name("color")
               .negation("no-color")
               .action(cli::ArgAction::SetTrue)
               .env("TOOL_COLOR")
               .help("Colour the output"))
      .arg(cli::Arg("extract").short_name(U'x').action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("profile").short_name(U'p').long_name("profile").possible_values(
          {{"full", "", false}, {"fast", "", false}}))
      .arg(cli::Arg("json").long_name("json").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("yaml").long_name("yaml").action(cli::ArgAction::SetTrue))
      .group(cli::ArgGroup("format").members({"json", "yaml"}).exactly_one());
  return command;
}

// A negatable flag's two forms each stay offered after the other was given, and a count stays
// offered after use. In "-vxp" the letters v and x are flags, so p takes the next word as its
// value; -x has no long name, so "--ex" offers nothing, and after "-vx --no-color -" the count -v
// stays while the given -x is gone.
TEST(CompletionScript, NegationsLettersAndCountsAreOffered) {
  Shells shells;
  expect_offers(shells, flags_command(),
                {
                    {"tool --no", {"--no-color"}},
                    {"tool --no-color --col", {"--color"}},
                    {"tool --color --no", {"--no-color"}},
                    {"tool -v -v --verb", {"--verbose"}},
                    {"tool -p ", {"fast", "full"}},
                    // Flags' letters, then one that takes a value: its value comes next.
                    {"tool -vxp ", {"fast", "full"}},
                    {"tool -vxp f", {"fast", "full"}},
                    {"tool -xpfast --pro", {}},  // given in the group
                    {"tool -vx --no-color -",
                     {"--color", "--help", "--json", "--no-color", "--profile", "--verbose",
                      "--yaml", "-h", "-p", "-v"}},
                    {"tool -x --pro", {"--profile"}},
                    {"tool -x --ex", {}},
                });
}

// Texts that mean something to a shell; each must come back as itself.
const std::vector<std::string> kAwkward = {"$(touch made-by-dollar)",
                                           "${(e)$(touch made-by-brace)}",
                                           "`touch made-by-backtick`",
                                           "*",
                                           "a b",
                                           "it's",
                                           "\"",
                                           "\\",
                                           ";touch made-by-semicolon",
                                           "[ab]",
                                           "~",
                                           "!",
                                           "a:b",
                                           "%d",
                                           "-dash",
                                           "$HOME"};

cli::Command awkward_command() {
  std::vector<cli::PossibleValue> values;
  // Each possible value gets a help text that repeats the value, so the descriptions carry shell
  // syntax as well.
  for (const auto& text : kAwkward) values.push_back({text, "help of " + text, false});
  cli::Command command("tool");
  // Long names, a value name and a help text also hold shell syntax; --count has no possible
  // values, so its value falls back to file names. The command is frozen here, so callers use it
  // as returned.
  command.version("1")
      .arg(cli::Arg("mode").long_name("mode").possible_values(values).help("$(touch made-by-help)"))
      .arg(cli::Arg("count").long_name("count").value_name("%d $(touch made-by-message)"))
      .arg(cli::Arg("quote").long_name("it's").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("star").long_name("st*r").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("dollar").long_name("$(touch made-by-name)").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("backslash").long_name("back\\slash").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("input"))
      .freeze();
  return command;
}

TEST(CompletionScript, DeclaredTextsComeBackLiterallyAndRunNothing) {
  // The offers come back sorted, so the full list of values is compared sorted too.
  auto all = kAwkward;
  std::sort(all.begin(), all.end());
  Shells shells;
  // Two empty files give the file-name fallback known candidates, and they are the only entries
  // the play folder may hold at the end.
  for (const char* file : {"a.dat", "b.dat"}) write(shells.play() / file, "");
  // Lines are typed as a user would quote them: "it\\'" is read by the shell as it', "\\$" as a
  // literal dollar, and "'a " opens a single-quoted word.
  expect_offers(
      shells, awkward_command(),
      {
          {"tool --mode ", all},
          {"tool --mode a", {"a b", "a:b"}},
          {"tool --mode it\\'", {"it's"}},
          {"tool --mode 'a ", {"a b"}},
          {"tool --mode \\$", {"$(touch made-by-dollar)", "$HOME", "${(e)$(touch made-by-brace)}"}},
          {"tool --mode \\[", {"[ab]"}},
          // No hint: the shell's default, file names.
          {"tool --count ", {"a.dat", "b.dat"}},
          {"tool --",
           {"--$(touch made-by-name)", "--back\\slash", "--count", "--help", "--it's", "--mode",
            "--st*r", "--version"}},
          {"tool --it\\'s --i", {}},
          {"tool --it\\'s --st", {"--st*r"}},
          {"tool --st\\*r --b", {"--back\\slash"}},
      });
  // Had any shell run one of the $(...), backtick or ";touch" texts, a made-by-... file would
  // stand beside the two data files.
  EXPECT_EQ(entries(shells.play()), (std::set<std::string>{"a.dat", "b.dat"}));
}

// The table of shells is what a --completions option takes: each row's name
// parses to its shell, whose script is that shell's; a value outside the
// table is an error, never some shell's script.
TEST(CompletionScript, EveryShellOfTheTableWritesItsOwnScript) {
  // Each row carries the text users type, the Shell value and a help text; the same table supplies
  // the possible values and the parser of the --shell option below.
  const auto& shells = cli::completion_shells();
  std::vector<std::string> names;
  for (const auto& row : shells.rows()) names.push_back(row.text);
  EXPECT_EQ(names, (std::vector<std::string>{"bash", "zsh", "fish"}));
  // The start each shell's script is expected to have, in row order.
  const char* first_lines[] = {"# bash completion for tool,", "#compdef tool",
                               "# fish completion for tool,"};
  cli::Command command("tool");
  command.arg(cli::Arg("shell")
                  .long_name("shell")
                  .possible_values(shells.possible_values())
                  .value_parser(shells.parser()));
  command.freeze();
  // Each row's name must parse through the table's parser to the row's own Shell, and the script
  // for that Shell must begin with that shell's header, so a row paired with the wrong shell fails
  // one of these checks.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::vector<std::string> line{"tool", "--shell", names[i]};
    const auto matches = command.try_parse(line);
    ASSERT_TRUE(matches) << names[i];
    const auto shell = *matches->get_one<Shell>("shell");
    EXPECT_EQ(shell, shells.rows()[i].value);
    EXPECT_FALSE(shells.rows()[i].help.empty()) << names[i];
    const auto script = cli::completion_script(command, shell, "tool");
    ASSERT_TRUE(script) << names[i];
    EXPECT_TRUE(script->starts_with(first_lines[i])) << names[i] << ": " << *script;
  }
  // 7 is a value outside the three shells; the error names the number it was given.
  const auto none = cli::completion_script(command, static_cast<Shell>(7), "tool");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no completion script is written for shell 7");
}

// Names that are empty, hold a space, tab, newline, carriage return, DEL or '=', start with a
// dash, or hold a byte never valid in UTF-8 must be refused for every shell, and
// completion_program_problem must report each of them too.
TEST(CompletionScript, ProgramNamesNoShellCouldTakeAreRejected) {
  for (const char* program :
       {"", "a b", "a\tb", "dat2krv\ntouch pwned\n#", "cr\r", "del\x7f", "a=b", "-x", "bad\xff"}) {
    for (const auto shell : kShells) {
      cli::Command command("tool");
      command.freeze();
      const auto script = cli::completion_script(command, shell, program);
      EXPECT_FALSE(script.has_value()) << name_of(shell) << ": " << program;
    }
    EXPECT_TRUE(cli::completion_program_problem(program).has_value()) << program;
  }
}

TEST(CompletionScript, AwkwardProgramNamesAreRegisteredAsThemselves) {
  // These names carry shell syntax but no whitespace; ${IFS} would only turn into a space if a
  // shell evaluated the name, so a touch runs only if a name is expanded. All must be accepted and
  // registered under exactly their own text.
  const std::vector<std::string> programs = {"it's",
                                             "$(touch${IFS}made-by-dollar)",
                                             "`touch${IFS}made-by-backtick`",
                                             "a;touch${IFS}made-by-semicolon",
                                             "a\"b",
                                             "back\\slash",
                                             "*",
                                             "[ab]",
                                             "~x",
                                             "!x",
                                             "#x",
                                             "\xC3\xBC"};
  Shells shells;
  for (const auto shell : kShells) {
    std::vector<std::string> scripts;
    // Each script is generated from the awkward command for its own program name.
    for (const auto& program : programs)
      scripts.push_back(script_for(awkward_command(), shell, program));
    // bash names the function, zsh's table holds it, fish the one that offers.
    const auto sourced = shells.registrations(shell, programs, scripts, false);
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const auto function = cli::completion_function_name(programs[i]);
      // The registration to look for: bash's complete -p line names the function after -F, zsh's
      // _comps entry is the function name on its own line, and fish's entry takes candidates with
      // -a from a command substitution of the function name with "_" before it and "_offers" after
      // it.
      const auto expected = shell == Shell::Bash  ? "-F " + function + " "
                            : shell == Shell::Zsh ? function + "\n"
                                                  : "-a '(_" + function + "_offers)'";
      EXPECT_NE(sourced[i].find(expected), std::string::npos)
          << name_of(shell) << ": " << programs[i] << ":\n"
          << sourced[i];
    }
    // Only zsh also loads scripts by autoloading them from fpath; there the _comps entry must be
    // exactly the function name.
    if (shell != Shell::Zsh) continue;
    const auto autoloaded = shells.registrations(shell, programs, scripts, true);
    for (std::size_t i = 0; i < programs.size(); ++i) {
      EXPECT_EQ(autoloaded[i], cli::completion_function_name(programs[i]) + "\n") << programs[i];
    }
  }
  // No program name was run as code, so the play folder is still empty.
  EXPECT_TRUE(entries(shells.play()).empty());
}

TEST(CompletionScript, FunctionNamesAreDistinctForDistinctPrograms) {
  // The cases show the rule: an underscore in front, letters and digits kept, a literal underscore
  // doubled, and the other bytes here written as an underscore and two hex digits, so "a-b" gives
  // "_a_2db" and the two-byte character gives "__c3_bc". Doubling the literal underscore keeps
  // "a_b" ("_a__b") apart from an escape.
  const std::pair<const char*, const char*> cases[] = {
      {"dat2krv", "_dat2krv"}, {"a-b", "_a_2db"},   {"a.b", "_a_2eb"},
      {"a_b", "_a__b"},        {"a__b", "_a____b"}, {"\xC3\xBC", "__c3_bc"},
  };
  std::set<std::string> names;
  for (const auto& [program, function] : cases) {
    EXPECT_EQ(cli::completion_function_name(program), function) << program;
    names.insert(cli::completion_function_name(program));
  }
  // Equal sizes mean no two programs of the table share a function name.
  EXPECT_EQ(names.size(), std::size(cases));
}

TEST(CompletionScript, ZshAndFishCarryValueHelp) {
  cli::Command command("tool");
  command.arg(cli::Arg("mode").long_name("mode").possible_values(
      {{"a:b", "colon in the value", false}, {"it's", "quote in the value", false}}));
  const auto zsh = script_for(command, Shell::Zsh);
  // In zsh's value list a colon inside the value is escaped as \: so it is not taken for the
  // separator before the description, and the quote is written as '\'' inside single quotes.
  EXPECT_NE(zsh.find("'a\\:b:colon in the value'"), std::string::npos) << zsh;
  EXPECT_NE(zsh.find("'it'\\''s:quote in the value'"), std::string::npos) << zsh;
  const auto fish = script_for(command, Shell::Fish);
  // fish writes value and description as two quoted parts joined by \t, escaping the quote as \'.
  EXPECT_NE(fish.find("'it\\'s'\\t'quote in the value'"), std::string::npos) << fish;
}

// A package tool: a counted -v, a negatable --color and a once-only --dry-run
// for every level, a --format of the top's own, a subcommand taking packages
// and one taking a shell's name.
cli::Command packages_command() {
  // Frozen before it is returned, so tests may parse with it or pass it to man_page directly.
  cli::Command command("tool");
  command.version("1.0")
      .about("Manages packages")
      .arg(cli::Arg("verbose")
               .short_name(U'v')
               .action(cli::ArgAction::Count)
               .global()
               .help("Say more"))
      .arg(cli::Arg("color")
               .long_name("color")
               .negation("no-color")
               .action(cli::ArgAction::SetTrue)
               .global()
               .help("Colour the output"))
      .arg(cli::Arg("dry-run")
               .long_name("dry-run")
               .action(cli::ArgAction::SetTrue)
               .global()
               .help("Change nothing"))
      .arg(cli::Arg("format").long_name("format").possible_values(
          {{"json", "", false}, {"yaml", "", false}}))
      .subcommand(cli::Command("install")
                      .about("Install packages")
                      .arg(cli::Arg("package")
                               .value_name("PKG")
                               .required()
                               .num_values(cli::at_least(1))
                               .action(cli::ArgAction::Append))
                      .arg(cli::Arg("jobs").short_name(U'j').long_name("jobs").value_name("N")))
      .subcommand(cli::Command("completion")
                      .about("Print a completion script")
                      .arg(cli::Arg("shell").value_name("SHELL").required().possible_values(
                          {{"bash", "", false}, {"zsh", "", false}, {"fish", "", false}})));
  command.freeze();
  return command;
}

// A global given above its subcommand is given below too: one that may be
// given once is not offered again, since the parse would reject it, while a
// count and a negatable flag are. An option of the same name that a level
// declares for itself is another option.
TEST(CompletionScript, GlobalsGivenAboveCountAsGivenBelow) {
  // The parse itself rejects --dry-run given at the top and again under install; the completions
  // below must agree with that.
  const auto command = packages_command();
  EXPECT_FALSE(command.try_parse(
      std::vector<std::string>{"tool", "--dry-run", "install", "--dry-run", "x"}));
  Shells shells;
  // After "--dry-run install", install's offers hold neither --dry-run nor the top's own --format,
  // while -v, --color and --no-color stay.
  expect_offers(
      shells, command,
      {
          {"tool --dry-run install --d", {}},
          {"tool --dry-run install -",
           {"--color", "--help", "--jobs", "--no-color", "--version", "-V", "-h", "-j", "-v"}},
          {"tool install --dry-run --d", {}},
          {"tool -v --no-color completion --c", {"--color"}},
          {"tool -v completion -v", {"-v"}},
      });
  // A global declared below the top, and a name that two levels declare each for itself.
  cli::Command nested("tool");
  // The top's --force is not global, so under sub the name --force is sub's own and still offered;
  // sub's global --deep given under sub counts as given under leaf, and is offered at leaf until
  // then.
  nested.arg(cli::Arg("force").long_name("force").action(cli::ArgAction::SetTrue))
      .subcommand(
          cli::Command("sub")
              .arg(cli::Arg("force").long_name("force").action(cli::ArgAction::SetTrue))
              .arg(cli::Arg("deep").long_name("deep").action(cli::ArgAction::SetTrue).global())
              .subcommand(cli::Command("leaf")));
  expect_offers(shells, nested,
                {
                    {"tool --force sub --f", {"--force"}},
                    {"tool sub --deep leaf --d", {}},
                    {"tool sub leaf --d", {"--deep"}},
                });
}

// Where a value goes to a positional, its possible values: the word goes to
// the first positional not yet full, and past the last nothing is offered.
TEST(CompletionScript, PositionalsOfferTheirPossibleValues) {
  Shells shells;
  // An empty file is the file-name candidate for positionals without possible values, such as
  // install's PKG.
  write(shells.play() / "a.txt", "");
  // "-- " does not stop the values of completion's positional, and once its one value is there
  // nothing is offered. install's PKG appends at least one value, so after a.txt and "-j 2" file
  // names are offered again.
  expect_offers(shells, packages_command(),
                {
                    {"tool completion ", {"bash", "fish", "zsh"}},
                    {"tool -v completion z", {"zsh"}},
                    {"tool completion --color ", {"bash", "fish", "zsh"}},
                    {"tool completion -- ", {"bash", "fish", "zsh"}},
                    {"tool completion bash ", {}},
                    {"tool install ", {"a.txt"}},
                    {"tool install a.txt -j 2 ", {"a.txt"}},
                    {"tool -- ", {}},  // the top has no positional
                });
  // Three positionals in order, action with values, file without and speed with values, beside
  // --mode, an option with values that must not take a positional's turn.
  cli::Command steps("tool");
  steps
      .arg(cli::Arg("action").required().possible_values(
          {{"start", "", false}, {"stop", "", false}}))
      .arg(cli::Arg("file").required())
      .arg(cli::Arg("speed").possible_values({{"fast", "", false}, {"slow", "", false}}))
      .arg(
          cli::Arg("mode").long_name("mode").possible_values({{"a", "", false}, {"b", "", false}}));
  // "start --mode b a.txt s" shows the counting: --mode consumes b, start fills action and a.txt
  // fills file, so "s" goes to speed and only "slow" matches.
  expect_offers(shells, steps,
                {
                    {"tool ", {"start", "stop"}},
                    {"tool --mode a st", {"start", "stop"}},
                    {"tool start ", {"a.txt"}},
                    {"tool start a.txt ", {"fast", "slow"}},
                    {"tool start --mode b a.txt s", {"slow"}},
                    {"tool start a.txt fast ", {}},
                    {"tool -- st", {"start", "stop"}},
                });
}

// zsh and fish show each subcommand with its about text.
TEST(CompletionScript, ZshAndFishDescribeSubcommands) {
  // The help subcommand, with this about text, is expected beside the two that packages_command
  // declares.
  const std::vector<std::pair<std::string, std::string>> described = {
      {"install", "Install packages"},
      {"completion", "Print a completion script"},
      {"help", "Print this message or the help of the given subcommand(s)"}};
  Shells shells;
  for (const auto shell : {Shell::Zsh, Shell::Fish}) {
    // Both lines go to one run per shell; the second line, "tool help ", offers the other
    // subcommands but not help itself.
    const auto listed = shells.listed(shell, "tool", script_for(packages_command(), shell),
                                      {"tool ", "tool help "});
    for (std::size_t line = 0; line < listed.size(); ++line) {
      for (const auto& subcommand : described) {
        const auto& name = subcommand.first;
        if (line == 1 && name == "help") continue;
        // An entry counts only when it starts with the name and a tab and carries the about text
        // after it.
        const bool shown =
            std::any_of(listed[line].begin(), listed[line].end(), [&](const std::string& entry) {
              return entry.starts_with(subcommand.first + "\t") &&
                     entry.find(subcommand.second) != std::string::npos;
            });
        EXPECT_TRUE(shown) << name_of(shell) << ": " << name << " in "
                           << ::testing::PrintToString(listed[line]);
      }
    }
  }
}

// A name holding "*" or "?" matches only itself, as the parse takes it.
TEST(CompletionScript, NamesWithPatternCharactersMatchOnlyThemselves) {
  // --level? takes a value and --levelX is a flag; the subcommands "a*" and "abc" would both match
  // a glob "a*", so each must get only its own options.
  cli::Command command("tool");
  command.arg(cli::Arg("level").long_name("level?"))
      .arg(cli::Arg("levelx").long_name("levelX").action(cli::ArgAction::SetTrue))
      .subcommand(cli::Command("a*").arg(
          cli::Arg("star").long_name("star").action(cli::ArgAction::SetTrue)))
      .subcommand(cli::Command("abc").arg(
          cli::Arg("plain").long_name("plain").action(cli::ArgAction::SetTrue)));
  Shells shells;
  // "a\\*" is typed with the star escaped, and the shell reads the literal a*; in the last line
  // --level? takes x, so abc is the subcommand again.
  expect_offers(shells, command,
                {
                    {"tool abc --", {"--help", "--plain"}},
                    {"tool a\\* --", {"--help", "--star"}},
                    // --levelX takes no value: abc is the subcommand.
                    {"tool --levelX abc --p", {"--plain"}},
                    {"tool --level\\? x abc --p", {"--plain"}},
                });
}

// However many subcommands and options a command has, fish reads the words
// of the line once for each line completed.
TEST(CompletionScript, FishReadsTheWordsOfTheLineOncePerTab) {
  // 30 subcommands of 20 options each, the odd-numbered ones flags and the others taking a value,
  // so that any reading of the line per subcommand or per option would show in the count.
  cli::Command command("tool");
  for (int s = 0; s < 30; ++s) {
    cli::Command sub("sub" + std::to_string(s));
    for (int o = 0; o < 20; ++o) {
      cli::Arg option("opt" + std::to_string(o));
      option.long_name("opt" + std::to_string(o));
      if (o % 2 == 1) option.action(cli::ArgAction::SetTrue);
      sub.arg(std::move(option));
    }
    command.subcommand(std::move(sub));
  }
  Shells shells;
  // The replacement commandline counts calls whose arguments ask for the line's tokens (-o in a
  // group of short flags, or --tokenize/--tokenise) and passes every call on to the builtin; the
  // line completes the word --opt1 under sub29 after --opt0 took x and --opt3 was given.
  const auto output = shells.fish_after(script_for(command, Shell::Fish), R"(set -g reads 0
function commandline
    string match -qr -- '^(-[a-zA-Z]*o|--tokeni[sz]e$)' $argv; and set reads (math $reads + 1)
    builtin commandline $argv
end
complete -C"tool sub29 --opt0 x --opt3 --opt1"
echo "reads: $reads")");
  // --opt1 and --opt19 both start with the word being completed, so both must be offered, and the
  // tokens must have been read exactly once.
  EXPECT_NE(output.find("--opt1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("--opt19\n"), std::string::npos) << output;
  EXPECT_NE(output.find("reads: 1\n"), std::string::npos) << output;
}

// Tab puts every declared text on the line so that the shell reads it back
// as that text, whatever it holds and however the word was begun, and runs
// nothing.
TEST(CompletionScript, TabPutsDeclaredTextsOnTheLineAsThemselves) {
  // Each case is the line as typed and the words the shell reads back after Tab, without the
  // program name; the same value is begun unquoted, in double quotes and in single quotes.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"tool --mode \\$\\(", {"--mode", "$(touch made-by-dollar)"}},
      {"tool --mode \\$\\{", {"--mode", "${(e)$(touch made-by-brace)}"}},
      {"tool --mode \\$H", {"--mode", "$HOME"}},
      {"tool --mode \"\\$(", {"--mode", "$(touch made-by-dollar)"}},
      {"tool --mode '$(", {"--mode", "$(touch made-by-dollar)"}},
      {"tool --mode \\`", {"--mode", "`touch made-by-backtick`"}},
      {"tool --mode \\;", {"--mode", ";touch made-by-semicolon"}},
      {"tool --mode it", {"--mode", "it's"}},
      {"tool --mode 'it", {"--mode", "it's"}},
      {"tool --mode \\!", {"--mode", "!"}},
      {"tool --mode \\*", {"--mode", "*"}},
      {"tool --mode \\[", {"--mode", "[ab]"}},
      {"tool --mode \\~", {"--mode", "~"}},
      {"tool --mode \"a ", {"--mode", "a b"}},
      {"tool --\\$", {"--$(touch made-by-name)"}},
      {"tool --st", {"--st*r"}},
      {"tool --it", {"--it's"}},
      {"tool --back", {"--back\\slash"}},
  };
  std::vector<std::string> lines;
  for (const auto& [line, words] : cases) lines.push_back(line);
  Shells shells;
  for (const auto shell : kShells) {
    // All lines go to the driver in one run per shell.
    const auto tabbed = shells.tabbed(shell, script_for(awkward_command(), shell), lines);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      auto expected = cases[i].second;
      // The driver returns every word of the line, the program name first, so "tool" is put in
      // front of each expectation.
      expected.insert(expected.begin(), "tool");
      EXPECT_EQ(tabbed[i], expected) << name_of(shell) << ": " << lines[i];
    }
  }
  // Tab inserted the texts without running them, so the play folder is still empty.
  EXPECT_TRUE(entries(shells.play()).empty());
}

TEST(RoffEscape, KeepsTextLiteral) {
  // Pairs of input and roff text: '-' becomes \-, a backslash \e, quotes the named glyphs \(aq,
  // \(ga and \(dq, a non-ASCII character \[u...], a tab or a control character a space; a line
  // starting with '.' or ''' gets the zero-width \& in front so roff never reads it as a request,
  // and a line ending in a space gets \& after it.
  const std::pair<const char*, const char*> cases[] = {
      {"a-b", "a\\-b"},
      {"C:\\dir", "C:\\edir"},
      {".starts a request", "\\&.starts a request"},
      {"'starts one too", "\\&\\(aqstarts one too"},
      {"line\n.next", "line\n\\&.next"},
      {"`code` \"quoted\"", "\\(gacode\\(ga \\(dqquoted\\(dq"},
      {"em \xE2\x80\x94 dash", "em \\[u2014] dash"},
      {"tab\there", "tab here"},
      {"one\n\ntwo", "one\n.sp\ntwo"},
      {"\n\nlead\n\n\n", "lead"},
      {"end \nnext ", "end \\&\nnext \\&"},
      {"blank\n   \nline", "blank\n.sp\nline"},
      {"bell\a del\x7F next\xC2\x85", "bell  del  next \\&"},
      {"cr\r\n.so x", "cr \\&\n\\&.so x"},
  };
  // Blank lines inside the text become .sp, while leading and trailing blank lines are dropped, as
  // the "\n\nlead\n\n\n" case shows.
  for (const auto& [text, escaped] : cases) EXPECT_EQ(cli::roff_escape(text), escaped) << text;
  // roff_escape_line turns newlines into spaces, so ".so x" lands mid-line where roff does not
  // read it as a request, while a quote at the start still becomes \(aq.
  EXPECT_EQ(cli::roff_escape_line("one\n.so x\n'two"), "one .so x \\(aqtwo");
}

TEST(ManPage, HasTheSectionsOfTheDeclaration) {
  auto command = cli_test::sample_command();
  // The .TH line holds the name in capitals, section 1, the given date, the name with the version
  // and the manual's title.
  const auto page = cli::man_page(command, "tool", "2026-01-02");
  EXPECT_TRUE(page.starts_with(".TH \"TOOL\" 1 \"2026-01-02\" \"tool 1.2\" \"User Commands\"\n"))
      << page;
  // Each part is searched as a whole, so the exact escapes count, such as \- for every dash of an
  // option name and \fB and \fI around bold and italic words.
  for (const char* part :
       {".SH NAME\ntool \\- Does things\n",
        ".SH SYNOPSIS\n\\fBtool\\fR [OPTIONS] \\fI<INPUT>\\fR \\fI[REST]...\\fR\n",
        ".SH ARGUMENTS\n", ".SH OPTIONS\n", "\\fB\\-l\\fR, \\fB\\-\\-level\\fR \\fI<N>\\fR",
        "\\fB\\-\\-pair\\fR \\fI<KEY> <VALUE>\\fR", "[default: 1]", "\\fBfast\\fR",
        ".SH EXIT STATUS\n.TP\n.B 0\nSuccess; also after showing the help or the version.\n"
        ".TP\n.B 1\nFailure, including output that could not be written.\n"
        ".TP\n.B 2\nThe command line was wrong; the error is on standard error.\n",
        ".SH VERSION\n1.2\n"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part << "\nin\n" << page;
  }
  EXPECT_EQ(page.find("secret"), std::string::npos);  // a hidden value
  EXPECT_EQ(page.find("debug"), std::string::npos);   // a hidden option
}

// Each case declares one argument on a fresh command; the synopsis must name its values once, with
// brackets for a value that may be left out, angle brackets for a required one and "..." for one
// that repeats.
TEST(ManPage, SynopsisNamesEachValueOnce) {
  struct Case {
    cli::Arg arg;
    const char* synopsis;  // after the program's name
    const char* note;      // in the argument's entry, or empty
  };
  // at_least(2) adds a note to the entry, while at_least(1) does not, since "..." alone says it.
  const Case cases[] = {
      {cli::Arg("paths").value_name("PATHS").num_values(cli::at_least(2)).required(),
       "\\fI<PATHS>...\\fR", "[at least 2 values]"},
      {cli::Arg("paths")
           .value_name("PATHS")
           .num_values(cli::at_least(2))
           .action(cli::ArgAction::Append)
           .required(),
       "\\fI<PATHS>...\\fR", "[at least 2 values]"},
      {cli::Arg("pair").value_name("P").num_values(cli::exactly(2)).required(), "\\fI<P> <P>\\fR",
       ""},
      {cli::Arg("pair").value_names({"KEY", "VALUE"}).num_values(cli::exactly(2)).required(),
       "\\fI<KEY> <VALUE>\\fR", ""},
      {cli::Arg("rest")
           .value_name("REST")
           .num_values(cli::at_least(1))
           .action(cli::ArgAction::Append),
       "\\fI[REST]...\\fR", ""},
      {cli::Arg("one").value_name("ONE").required(), "\\fI<ONE>\\fR", ""},
      {cli::Arg("level").long_name("level").value_name("N").required(),
       "\\fB\\-\\-level\\fR \\fI<N>\\fR", ""},
  };
  for (const auto& c : cases) {
    cli::Command command("tool");
    command.arg(c.arg).freeze();
    const auto page = cli::man_page(command, "tool", "2026-01-02");
    EXPECT_NE(page.find(".SH SYNOPSIS\n\\fBtool\\fR " + std::string(c.synopsis) + "\n"),
              std::string::npos)
        << page;
    // "at least" appears on the page exactly when the case has a note.
    EXPECT_EQ(page.find("at least") != std::string::npos, *c.note != '\0') << page;
    // For an empty note find returns 0, so this check only bites when a note is given.
    EXPECT_NE(page.find(c.note), std::string::npos) << page;
  }
}

TEST(ManPage, ShowsNegationsVariablesAndGroupsAndLintsClean) {
  // flags_command is returned unfrozen, so it is frozen here before the page is built.
  auto command = flags_command();
  command.freeze();
  const auto page = cli::man_page(command, "tool", "2026-01-02");
  // The required group shows in the synopsis as <--json|--yaml>, the negation stands beside its
  // positive form, and the variable gets an [env: ...] paragraph.
  for (const char* part :
       {".SH SYNOPSIS\n\\fBtool\\fR [OPTIONS] <\\fB\\-\\-json\\fR|\\fB\\-\\-yaml\\fR>\n",
        ".TP\n\\fB\\-\\-color\\fR, \\fB\\-\\-no\\-color\\fR\nColour the output\n.IP\n[env: "
        "TOOL_COLOR]\n",
        ".TP\n\\fB\\-v\\fR, \\fB\\-\\-verbose\\fR\nSay more\n"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part << "\nin\n" << page;
  }
  Scratch scratch;
  write(scratch.path() / "page.1", page);
  // mandoc in lint mode prints each warning it finds, so empty output means none; checked_output
  // fails the test if mandoc is missing or exits non-zero.
  EXPECT_EQ(checked_output(bash_c("mandoc -T lint -W warning page.1", {}), scratch.path()), "");
}

// A tool of two levels, for the pages and completions of subcommands.
cli::Command vcs_command() {
  // remote requires a subcommand, remove has no about text, and commit's --file hints file names
  // while -m has no hint.
  cli::Command vcs("tool");
  vcs.version("1.0")
      .about("Keeps history")
      .arg(cli::Arg("verbose")
               .short_name(U'v')
               .long_name("verbose")
               .action(cli::ArgAction::SetTrue)
               .global()
               .help("Say more"))
      .subcommand(cli::Command("remote")
                      .about("Manage remotes")
                      .subcommand_required()
                      .subcommand(cli::Command("add")
                                      .about("Add a remote")
                                      .arg(cli::Arg("fetch").long_name("fetch").action(
                                          cli::ArgAction::SetTrue))
                                      .arg(cli::Arg("name").value_name("NAME").required())
                                      .arg(cli::Arg("url").value_name("URL").required()))
                      .subcommand(cli::Command("remove").arg(cli::Arg("name").required())))
      .subcommand(
          cli::Command("commit")
              .about("Record changes")
              .arg(cli::Arg("message").short_name(U'm').long_name("message").value_name("MSG"))
              .arg(cli::Arg("file").short_name(U'F').long_name("file").value_hint(
                  cli::ValueHint::File)));
  // Frozen before it is returned, so tests and script_for can use it directly.
  vcs.freeze();
  return vcs;
}

// The subcommands' names where a value would go, then each subcommand's own
// options, the globals from above among them.
const std::vector<std::pair<std::string, Candidates>> kSubcommandLines = {
    {"tool ", {"commit", "help", "remote"}},
    {"tool re", {"remote"}},
    {"tool -v remote ", {"add", "help", "remove"}},
    {"tool remote add --", {"--fetch", "--help", "--verbose", "--version"}},
    {"tool -v remote add --f", {"--fetch"}},
    {"tool remote add --verbose --v", {"--version"}},
    {"tool commit -m ", {"a.txt"}},  // no hint: file names
    {"tool commit -m remote --", {"--file", "--help", "--verbose", "--version"}},
    {"tool remote add origin ", {"a.txt"}},
    {"tool remote add origin url ", {}},  // past the last positional
    {"tool -h ", {}},
    {"tool remote -h --", {}},
    {"tool --", {"--help", "--verbose", "--version"}},
    // `help` takes the names of subcommands, level by level, and nothing else.
    {"tool help ", {"commit", "remote"}},
    {"tool help remote ", {"add", "remove"}},
    {"tool help remote add ", {}},
    {"tool help commit -", {}},
};

TEST(CompletionScript, SubcommandsThenTheirOwnOptions) {
  Shells shells;
  // a.txt is the file-name candidate for -m's value and for add's NAME positional; after -h the
  // line is complete, so "tool -h " and "tool remote -h --" offer nothing.
  write(shells.play() / "a.txt", "");
  std::vector<std::string> lines;
  for (const auto& [line, expected] : kSubcommandLines) lines.push_back(line);
  for (const auto shell : kShells) {
    // All lines go to one run per shell.
    const auto offers = shells.offered(shell, "tool", script_for(vcs_command(), shell), lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(offers[i], kSubcommandLines[i].second) << name_of(shell) << ": " << lines[i];
    }
  }
}

TEST(CompletionScript, ValueHintsChooseWhatIsOffered) {
  cli::Command command("tool");
  // Each hinted option's long name equals its id.
  const auto hinted = [](const char* name, cli::ValueHint hint) {
    return cli::Arg(name).long_name(name).value_hint(hint);
  };
  command.arg(hinted("file", cli::ValueHint::File))
      .arg(hinted("dir", cli::ValueHint::Directory))
      .arg(hinted("exe", cli::ValueHint::Executable))
      .arg(hinted("cmd", cli::ValueHint::Command))
      .arg(hinted("host", cli::ValueHint::Hostname))
      .arg(hinted("user", cli::ValueHint::User))
      .arg(hinted("url", cli::ValueHint::Url))
      .arg(cli::Arg("count").long_name("count").value_parser(cli::integer_parser<int>()))
      .arg(cli::Arg("any").long_name("any"))
      .arg(cli::Arg("manual").long_name("manual").action(cli::ArgAction::SetTrue).exclusive())
      .arg(cli::Arg("target").value_hint(cli::ValueHint::Directory));
  struct Case {
    std::string line;
    std::vector<std::string> present;  // each among the candidates (a trailing "/" aside)
    std::vector<std::string> absent;
    bool none = false;  // nothing at all
    // A shell where the case is not checked, for candidates that shell takes from sources the test
    // does not set up.
    std::optional<Shell> not_in = std::nullopt;
  };
  // Files, executables and unhinted values all offer both a.txt and the folder sub; a folder hint,
  // also on the positional target, offers sub but not a.txt. Commands, users and hosts come from
  // the system, so only echo, root and localhost are asked for.
  const Case cases[] = {
      {"tool --file ", {"a.txt", "sub"}, {}},
      {"tool --exe ", {"a.txt", "sub"}, {}},
      {"tool --any ", {"a.txt", "sub"}, {}},
      {"tool --dir ", {"sub"}, {"a.txt"}},
      {"tool ", {"sub"}, {"a.txt"}},
      {"tool --cmd ech", {"echo"}, {}},
      {"tool --user roo",
       {"root"},
       {}},  // fish reads the host names from the ssh configuration and the network's lists only.
      {"tool --host localh", {"localhost"}, {}, false, Shell::Fish},
      {"tool --count ", {}, {}, true},
      {"tool --url ", {}, {}, true},
      {"tool -h --dir ", {}, {}, true},
      // A flag that stands alone ends the line as the help does.
      {"tool --manual --dir ", {}, {}, true},
  };
  Shells shells;
  write(shells.play() / "a.txt", "");
  // One file and one folder tell the file hints apart from the folder hint.
  fs::create_directory(shells.play() / "sub");
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.line);
  for (const auto shell : kShells) {
    const auto offers = shells.offered(shell, "tool", script_for(command, shell), lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::set<std::string> offered;
      for (auto candidate : offers[i]) {
        // Folders may come back as "sub/"; the slash is dropped, but a lone "/" stays as it is.
        if (candidate.size() > 1 && candidate.ends_with('/')) candidate.pop_back();
        offered.insert(candidate);
      }
      // Comparing the optional with a Shell is false while it holds nothing, so only a case that
      // names this shell is skipped.
      if (cases[i].not_in == shell) continue;
      const auto where = std::string(name_of(shell)) + ": " + lines[i] + ": " +
                         ::testing::PrintToString(offers[i]);
      // none demands an empty list; present and absent check single names either way.
      if (cases[i].none) {
        EXPECT_TRUE(offered.empty()) << where;
      }
      for (const auto& name : cases[i].present)
        EXPECT_EQ(offered.count(name), 1u) << name << " in " << where;
      for (const auto& name : cases[i].absent)
        EXPECT_EQ(offered.count(name), 0u) << name << " in " << where;
    }
  }
}

TEST(ManPage, EachSubcommandHasASubsectionNamedByItsPath) {
  const auto command = vcs_command();
  const auto page = cli::man_page(command, "tool", "2026-01-02");
  // Subsections follow the paths depth first, each with its about text and its own synopsis; groff
  // -ww -z reports every warning and writes no output, so both tools must print nothing.
  for (const char* part :
       {".SH SYNOPSIS\n\\fBtool\\fR [OPTIONS] \\fI[COMMAND]\\fR\n",
        ".SH COMMANDS\n.SS tool remote\nManage remotes\n"
        ".PP\n\\fBtool remote\\fR [OPTIONS] \\fI<COMMAND>\\fR\n",
        ".SS tool remote add\nAdd a remote\n.PP\n\\fBtool remote add\\fR [OPTIONS] \\fI<NAME>\\fR "
        "\\fI<URL>\\fR\n.TP\n\\fI<NAME>\\fR\n",
        ".SS tool commit\n", ".SS tool remote remove\n"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part << "\nin\n" << page;
  }
  // add comes before remove, in declaration order.
  EXPECT_LT(page.find(".SS tool remote add"), page.find(".SS tool remote remove"));
  // The help subcommand gets no subsection.
  EXPECT_EQ(page.find(".SS tool help"), std::string::npos);
  Scratch scratch;
  write(scratch.path() / "page.1", page);
  EXPECT_EQ(checked_output(bash_c("mandoc -T lint -W warning page.1", {}), scratch.path()), "");
  EXPECT_EQ(checked_output(bash_c("groff -man -ww -z page.1", {}), scratch.path()), "");
}

// A global is described once, where it is declared; the section of each
// subcommand below names the globals it takes, by the command that declares them.
TEST(ManPage, GlobalsAreDescribedOnceAndNamedWhereTheyApply) {
  // Counts every occurrence, overlapping ones too, since the search resumes one character after
  // each find: count("aaa", "aa") is 2.
  const auto count = [](const std::string& page, const std::string& text) {
    std::size_t n = 0;
    for (auto at = page.find(text); at != std::string::npos; at = page.find(text, at + 1)) ++n;
    return n;
  };
  // packages_command is frozen already; each global's help appears once, at the top where it is
  // declared.
  const auto page = cli::man_page(packages_command(), "tool", "2026-01-02");
  for (const char* help : {"Say more", "Colour the output", "Change nothing"}) {
    EXPECT_EQ(count(page, help), 1u) << help << " in\n" << page;
  }
  const std::string applies =
      ".PP\nThe global options of \\fBtool\\fR apply as well: \\fB\\-v\\fR, "
      "\\fB\\-\\-color\\fR, \\fB\\-\\-dry\\-run\\fR.\n";
  // install and completion each take the three globals, so the paragraph appears twice, the first
  // time after install's heading.
  EXPECT_EQ(count(page, applies), 2u) << page;
  EXPECT_LT(page.find(".SS tool install\n"), page.find(applies)) << page;

  cli::Command nested("tool");
  // Two levels declare globals: verbose at the top, and force and a hidden one under remote; add
  // takes both sets.
  nested
      .arg(cli::Arg("verbose")
               .long_name("verbose")
               .action(cli::ArgAction::SetTrue)
               .global()
               .help("Say more"))
      .subcommand(
          cli::Command("remote")
              .arg(cli::Arg("force").long_name("force").action(cli::ArgAction::SetTrue).global())
              .arg(cli::Arg("hidden").long_name("hidden").global().hidden())
              .subcommand(cli::Command("add")));
  nested.freeze();
  const auto deeper = cli::man_page(nested, "tool", "2026-01-02");
  // add, with no options of its own, lists only -h, then one paragraph per declaring level, the
  // top's first; the hidden global is named in neither.
  EXPECT_NE(deeper.find(".SS tool remote add\n\\fBtool remote add\\fR [OPTIONS]\n.TP\n"
                        "\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nPrint help\n"
                        ".PP\nThe global options of \\fBtool\\fR apply as well: "
                        "\\fB\\-\\-verbose\\fR.\n"
                        ".PP\nThe global options of \\fBtool remote\\fR apply as well: "
                        "\\fB\\-\\-force\\fR.\n"),
            std::string::npos)
      << deeper;
  EXPECT_EQ(count(deeper, "Say more"), 1u) << deeper;
  EXPECT_EQ(deeper.find("hidden"), std::string::npos) << deeper;
  // Both pages go through both tools, each run in the scratch folder with the file as $1.
  Scratch scratch;
  write(scratch.path() / "page.1", page);
  write(scratch.path() / "deeper.1", deeper);
  for (const char* file : {"page.1", "deeper.1"}) {
    EXPECT_EQ(checked_output(bash_c("mandoc -T lint -W warning \"$1\"", {file}), scratch.path()),
              "");
    EXPECT_EQ(checked_output(bash_c("groff -man -ww -z \"$1\"", {file}), scratch.path()), "");
  }
}

// Every text of a page carries an attempt to start a request of its own.
TEST(ManPage, NoTextStartsARequestOrBreaksALine) {
  // The text holds, each on a line of its own, a .so request, the same request begun with the
  // other control character ''', a blank line, a line of a space and a backslash ending it, and a
  // lone dot.
  const std::string inject = "x\n.so secret.txt\n'so secret.txt\n\n \\\n.";
  // The program name carries the text too.
  auto command = cli::Command("tool" + inject);
  command.version("1" + inject)
      .about("about" + inject)
      .long_about("long" + inject)
      .arg(cli::Arg("mode")
               .long_name("mode" + inject)
               .short_name(U'm')
               .value_name("M" + inject)
               .default_value("v" + inject)
               .possible_values({{"v" + inject, "h" + inject, false}})
               .help("help" + inject)
               .long_help("long help" + inject))
      .arg(cli::Arg("input").value_name("I" + inject).help("input" + inject))
      .freeze();
  // secret.txt stands in the folder where the tools run, so a .so that got through would read it
  // and "the secret" would show in the rendered page.
  Scratch scratch("cli_generate_");
  write(scratch.path() / "secret.txt", "the secret");
  // The linters parse the date; the injected one is checked for its lines only.
  const auto page = cli::man_page(command, "tool" + inject, "2024-01-01");
  write(scratch.path() / "page.1", page);
  // Every line starting with a dot must open one of these requests; any other would come from a
  // declared text.
  const std::vector<std::string> requests = {".TH ", ".SH ", ".TP", ".IP", ".RS",
                                             ".RE",  ".PP",  ".sp", ".B "};
  std::size_t headers = 0;
  // The second page carries the text in its date instead of its name; each page must have exactly
  // one .TH line, so headers ends at 2.
  for (const auto& line : lines_of(page + cli::man_page(command, "tool", "2024-01-01" + inject))) {
    if (line.starts_with(".TH ")) ++headers;
    // A line starting with ''' would also be a request, and a trailing space is what roff_escape
    // guards with \&.
    EXPECT_FALSE(line.starts_with("'")) << line;
    EXPECT_FALSE(line.ends_with(" ")) << line;
    if (!line.starts_with(".")) continue;
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [&](const std::string& request) {
      return line.starts_with(request);
    })) << line;
  }
  EXPECT_EQ(headers, 2u);
  // The linters and the formatter agree.
  EXPECT_EQ(checked_output(bash_c("mandoc -T lint -W warning page.1", {}), scratch.path()), "");
  EXPECT_EQ(checked_output(bash_c("groff -man -ww -z page.1", {}), scratch.path()), "");
  // Rendering to UTF-8 text must still show the about text while the content of secret.txt stays
  // out.
  const auto rendered = checked_output(bash_c("groff -man -Tutf8 page.1", {}), scratch.path());
  EXPECT_NE(rendered.find("about"), std::string::npos) << rendered;
  EXPECT_EQ(rendered.find("the secret"), std::string::npos) << rendered;
}

}  // namespace

namespace {

// The long names "--name" in `text` in the order they first appear; in roff
// the dashes are escaped ("\-\-name").
std::vector<std::string> long_names_in(std::string_view text, bool roff) {
  // Plain text ends a name at the first character that is not a letter, digit or a dash after the
  // name's start; roff text writes each dash as \- and takes those as dashes. A name is kept only
  // the first time, so "--dry-run, --color --dry-run" gives {"dry-run", "color"}, and a short "-h"
  // never matches.
  const std::string dashes = roff ? "\\-\\-" : "--";
  std::vector<std::string> names;
  for (auto at = text.find(dashes); at != std::string_view::npos; at = text.find(dashes, at)) {
    at += dashes.size();
    std::string name;
    while (at < text.size()) {
      // In roff the escape is checked first, so "\-\-dry\-run" reads as "dry-run"; in plain text a
      // dash may not begin a name, so "---x" yields nothing.
      if (roff && text.substr(at, 2) == "\\-") {
        name += '-';
        at += 2;
      } else if (std::isalnum(static_cast<unsigned char>(text[at])) ||
                 (!roff && text[at] == '-' && !name.empty())) {
        name += text[at++];
      } else {
        break;
      }
    }
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  return names;
}

// The part of the manual page that describes the command at `path`, and in
// it what the entries name and what the paragraph of globals from above names.
struct PageNames {
  // The long names on the lines right after each .TP, in page order.
  std::vector<std::string> entries;
  // The long names in the "apply as well" paragraphs of globals from above.
  std::vector<std::string> globals;
};
PageNames page_names(const std::string& page, const std::vector<std::string>& path) {
  std::string heading = "tool";
  for (const auto& name : path) heading += " " + name;
  // The top command's part starts at its SYNOPSIS section, a subcommand's at its .SS heading;
  // exactly two lines are skipped either way, which ordered_command's pages fill with the heading
  // and the synopsis, since its subcommands have no about text.
  std::size_t begin = path.empty() ? page.find(".SH SYNOPSIS") : page.find(".SS " + heading + "\n");
  begin = page.find('\n', page.find('\n', begin) + 1);  // past the heading and the synopsis
  // The top's part ends where COMMANDS begins, so its OPTIONS and its headed sections both lie
  // inside; a subsection ends at the next .SS, or for the last one at EXIT STATUS.
  std::size_t end = page.find(path.empty() ? ".SH COMMANDS" : ".SS ", begin);
  if (end == std::string::npos) end = page.find(".SH EXIT STATUS", begin);
  PageNames names;
  std::istringstream lines(page.substr(begin, end - begin));
  bool entry = false;
  // entry is set at the end of each pass, so it is true for the line after a ".TP": the line
  // naming the entry, never its description.
  for (std::string line; std::getline(lines, line); entry = line == ".TP") {
    if (entry) {
      for (auto& name : long_names_in(line, true)) names.entries.push_back(name);
    } else if (line.find("apply as well") != std::string::npos) {
      for (auto& name : long_names_in(line, true)) names.globals.push_back(name);
    }
  }
  return names;
}

// The long names a completion script lists at a level, in its order.
std::vector<std::string> script_names(Shell shell, const std::string& script, std::size_t level) {
  // Each shell's script is searched for the text that opens this level's block and the text after
  // its list of names, in the shapes these scripts are written in; the long names between are
  // returned in order. A block not found gives {}, which fails the comparison.
  const auto at = std::to_string(level);
  std::size_t begin = 0, end = 0;
  switch (shell) {
    case Shell::Bash:
      begin = script.find("      " + at + ") names=(");
      end = script.find(") of=", begin);
      break;
    case Shell::Zsh:
      begin = script.find("      (" + at + ")\n        names=(");
      end = script.find(")\n", script.find("names=(", begin));
      break;
    case Shell::Fish:
      // Past the line that starts the function, which names --argument-names.
      begin = script.find('\n', script.find("function __tool_level" + at + " "));
      end = script.find("        case option\n", begin);
      break;
  }
  if (begin == std::string::npos || end == std::string::npos) return {};
  return long_names_in(std::string_view(script).substr(begin, end - begin), false);
}

// A command whose options are shown in another order than declared, with
// hidden ones (one required), a heading of its own, a global and
// subcommands that take it.
cli::Command ordered_command() {
  // alpha, sooner, first and mode are placed at position 0 and early at 1; dry-run gets the Safety
  // heading, secret and the required token are hidden, and run declares first only after its
  // subcommand deep.
  cli::Command command("tool");
  command.version("1.0")
      .arg(cli::Arg("zeta").long_name("zeta").action(cli::ArgAction::SetTrue).help("Last"))
      .arg(cli::Arg("secret").long_name("secret").hidden())
      .arg(cli::Arg("alpha").long_name("alpha").display_order(0).help("First"))
      .arg(cli::Arg("verbose")
               .long_name("verbose")
               .short_name(U'v')
               .action(cli::ArgAction::Count)
               .global()
               .help("Say more"))
      .arg(cli::Arg("early").long_name("early").display_order(1))
      .arg(cli::Arg("dry-run")
               .long_name("dry-run")
               .action(cli::ArgAction::SetTrue)
               .help_heading("Safety")
               .display_order(0))
      .arg(cli::Arg("token").long_name("token").required().hidden())
      .subcommand(
          cli::Command("run")
              .arg(cli::Arg("later").long_name("later").action(cli::ArgAction::SetTrue))
              .arg(cli::Arg("quiet").long_name("quiet").hidden().action(cli::ArgAction::SetTrue))
              .arg(cli::Arg("sooner").long_name("sooner").display_order(0))
              .arg(cli::Arg("target"))
              .subcommand(cli::Command("deep").arg(
                  cli::Arg("mode").long_name("mode").global().display_order(0)))
              .arg(cli::Arg("first").long_name("first").display_order(0)));
  command.freeze();
  return command;
}

}  // namespace

// The help, the manual page and the completion scripts show one model of a
// command: the same visible options in the same order, display positions
// honoured, hidden ones left out, and a subcommand's globals from above
// after its own options (the page describes them where they are declared).
TEST(CommandModel, HelpPageAndCompletionsListTheSameOptionsInOneOrder) {
  struct Case {
    std::vector<std::string> path;
    std::size_t level;  // of the completion scripts: the commands depth first
    // The visible long names in the help's order: at one position by name, as first, later and
    // sooner at run; the globals from above and help and version after the own options.
    std::vector<std::string> shown;
    std::string usage;  // after the program's name
  };
  // At one display position (declared there or placed there), by name; a
  // heading's own section after "Options".
  const Case cases[] = {
      {{},
       0,
       {"alpha", "zeta", "early", "verbose", "help", "version", "dry-run"},
       " [OPTIONS] [COMMAND]"},
      {{"run"},
       1,
       {"first", "later", "sooner", "verbose", "help", "version"},
       " [OPTIONS] [target] [COMMAND]"},
      {{"run", "deep"}, 2, {"mode", "verbose", "help", "version"}, " [OPTIONS]"},
  };
  const auto command = ordered_command();
  // One page, built once, holds every level.
  const auto page = cli::man_page(command, "tool", "2026-01-02");
  EXPECT_NE(page.find(".SH OPTIONS\n"), std::string::npos);
  // The heading's own section, named in capitals, comes after OPTIONS.
  EXPECT_LT(page.find(".SH OPTIONS\n"), page.find(".SH SAFETY\n")) << page;
  Shells shells;
  std::vector<std::string> lines;
  for (const auto& c : cases) {
    // The lines end in "--", so every candidate is a long option: "tool --", "tool run --" and
    // "tool run deep --".
    std::string line = "tool ";
    for (const auto& name : c.path) line += name + " ";
    lines.push_back(line + "--");
  }
  std::vector<std::string> scripts;
  std::vector<std::vector<std::vector<std::string>>> listed;
  for (const auto shell : kShells) {
    scripts.push_back(script_for(command, shell));
    // offered strips descriptions and sorts; scripts keeps each script for script_names below.
    listed.push_back(shells.offered(shell, "tool", scripts.back(), lines));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const cli::Command* at = &command;
    // Each name of the path is looked up in the command reached so far; a missing name gives a
    // null pointer, and the assertion stops the test.
    for (const auto& name : c.path) at = at->find_subcommand(name);
    ASSERT_NE(at, nullptr);
    const auto help = cli::help_text(*at, cli::HelpMode::Long).plain();
    // Only the part from "Options:" on is read, so names in the usage line are not counted.
    EXPECT_EQ(long_names_in(help.substr(help.find("Options:")), false), c.shown) << help;
    std::string program = "tool";
    for (const auto& name : c.path) program += " " + name;
    EXPECT_NE(help.find("Usage: " + program + c.usage + "\n"), std::string::npos) << help;
    // The page's synopsis is the help's usage with the name in bold and the placeholders in
    // italics; only the first occurrence of each placeholder is replaced.
    std::string synopsis = "\\fB" + program + "\\fR" + c.usage + "\n";
    for (const char* placeholder : {"[COMMAND]", "[target]"}) {
      if (const auto found = synopsis.find(placeholder); found != std::string::npos) {
        synopsis.replace(found, std::string_view(placeholder).size(),
                         std::string("\\fI") + placeholder + "\\fR");
      }
    }
    EXPECT_NE(page.find(synopsis), std::string::npos) << synopsis << page;

    // Each entry of the page in the help's order; the globals from above named after them.
    const auto described = page_names(page, c.path);
    std::vector<std::string> expected_entries;
    for (const auto& name : c.shown) {
      if (std::find(described.globals.begin(), described.globals.end(), name) ==
          described.globals.end()) {
        expected_entries.push_back(name);
      }
    }
    EXPECT_EQ(described.entries, expected_entries) << page;
    // Each global named in the paragraph must also be shown by the help at that level.
    for (const auto& name : described.globals) {
      EXPECT_NE(std::find(c.shown.begin(), c.shown.end(), name), c.shown.end()) << name;
    }

    // Each shell offers these (it sorts them itself), and its script lists them in this order.
    for (std::size_t s = 0; s < std::size(kShells); ++s) {
      std::vector<std::string> offered;
      // Every candidate starts with "--", and substr(2) drops it.
      for (const auto& candidate : listed[s][i]) offered.push_back(candidate.substr(2));
      auto sorted = c.shown;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(offered, sorted) << name_of(kShells[s]) << ": " << lines[i];
      // The script's own list for the level keeps the help's order, unlike the sorted offers.
      EXPECT_EQ(script_names(kShells[s], scripts[s], c.level), c.shown)
          << name_of(kShells[s]) << ": " << lines[i] << "\n"
          << scripts[s];
    }
  }
}
