// Response files: files in a folder of the test's own, the argument lists
// they expand to and the errors they stop at.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "scratch.hpp"
#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;

namespace {

namespace fs = std::filesystem;
using cli::ErrorKind;
using Files = std::vector<std::pair<std::string, std::string>>;
using List = std::vector<std::string>;

// `text` with each "%" replaced by the folder.
std::string in(const fs::path& folder, std::string_view text) {
  // Builds the result one character at a time. Any '%' becomes the folder's path, so texts cannot
  // hold a literal '%'.
  std::string out;
  for (const char c : text) {
    if (c == '%') {
      out += folder.string();
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Each test gets its own scratch folder, named with the prefix given here. make and list write and
// name files through in(), so every '%' in contents, arguments and expected texts means that
// folder.
class ResponseFiles : public testing::Test {
 protected:
  // Writes each file under the folder, with '%' in its contents replaced first, so files can name
  // one another by full path.
  void make(const Files& files) {
    for (const auto& [name, content] : files) {
      cli_test::write(scratch_.path() / name, in(scratch_.path(), content));
    }
  }
  // Turns '%' in each element into the folder's path, keeping the order.
  List list(std::initializer_list<const char*> elements) const {
    List out;
    for (const char* element : elements) out.push_back(in(scratch_.path(), element));
    return out;
  }
  std::string folder() const { return scratch_.path().string(); }

  cli_test::Scratch scratch_{"cli_response_"};
};

// The final line feed ends the last line rather than starting an empty one: "\n\nx\n\n" gives four
// arguments. A CR counts only directly before LF. "--", on the line or in a file, stops all
// expansion after it. Element zero is never expanded. The byte order mark is dropped once, and
// only where a file begins.
TEST_F(ResponseFiles, ExpandToTheirLines) {
  struct Case {
    const char* what;
    Files files;
    std::initializer_list<const char*> arguments;
    std::initializer_list<const char*> expanded;
  };
  const Case cases[] = {
      {"one argument a line, in place",
       {{"a", "-v\n--name\nx y\n"}},
       {"p", "1", "@%/a", "2"},
       {"p", "1", "-v", "--name", "x y", "2"}},
      {"a last line without line feed", {{"a", "one\ntwo"}}, {"p", "@%/a"}, {"p", "one", "two"}},
      {"CR LF ends a line as LF does",
       {{"a", "one\r\ntwo\r\n"}},
       {"p", "@%/a"},
       {"p", "one", "two"}},
      {"a CR not before LF stays", {{"a", "o\rne\ntwo\r"}}, {"p", "@%/a"}, {"p", "o\rne", "two\r"}},
      {"empty lines are empty arguments",
       {{"a", "\n\nx\n\n"}},
       {"p", "@%/a"},
       {"p", "", "", "x", ""}},
      {"blanks and quotes kept",
       {{"a", "  'a b'  \n\"c\"\t\n"}},
       {"p", "@%/a"},
       {"p", "  'a b'  ", "\"c\"\t"}},
      {"an empty file holds nothing", {{"a", ""}}, {"p", "x", "@%/a", "y"}, {"p", "x", "y"}},
      {"files include files",
       {{"a", "1\n@%/b\n4\n"}, {"b", "2\n3\n"}},
       {"p", "@%/a"},
       {"p", "1", "2", "3", "4"}},
      {"one file twice, not inside itself",
       {{"a", "@%/b\n@%/b\n"}, {"b", "x\n"}},
       {"p", "@%/a"},
       {"p", "x", "x"}},
      {"a lone @ is a value", {{"a", "@\n"}}, {"p", "@", "@%/a"}, {"p", "@", "@"}},
      {"nothing after -- on the line", {{"a", "x\n"}}, {"p", "--", "@%/a"}, {"p", "--", "@%/a"}},
      {"-- in a file ends the expansion there too",
       {{"a", "x\n--\n@%/a\n"}},
       {"p", "@%/a", "@%/b"},
       {"p", "x", "--", "@%/a", "@%/b"}},
      {"the program path stays", {}, {"@%/none"}, {"@%/none"}},
      {"bytes as they are", {{"a", "\xFF\x1b[31m\n"}}, {"p", "@%/a"}, {"p", "\xFF\x1b[31m"}},
      {"a byte order mark opening a file is skipped",
       {{"a", "\xEF\xBB\xBF-v\nx\n"}},
       {"p", "@%/a"},
       {"p", "-v", "x"}},
      {"in an included file too",
       {{"a", "@%/b\n"}, {"b", "\xEF\xBB\xBF@%/c\n"}, {"c", "\xEF\xBB\xBFx"}},
       {"p", "@%/a"},
       {"p", "x"}},
      {"only the one mark opening the file",
       {{"a", "\xEF\xBB\xBF\xEF\xBB\xBFx\ny\xEF\xBB\xBF\n\xEF\xBB\xBFz"}},
       {"p", "@%/a"},
       {"p", "\xEF\xBB\xBFx", "y\xEF\xBB\xBF", "\xEF\xBB\xBFz"}},
      {"a file of the mark alone holds nothing",
       {{"a", "\xEF\xBB\xBF"}},
       {"p", "x", "@%/a"},
       {"p", "x"}},
      {"a mark and a line ending hold an empty argument",
       {{"a", "\xEF\xBB\xBF\r\n"}},
       {"p", "@%/a"},
       {"p", ""}},
      {"half a mark stays", {{"a", "\xEF\xBBx\n"}}, {"p", "@%/a"}, {"p", "\xEF\xBBx"}},
      {"the command line keeps its marks",
       {},
       {"p", "\xEF\xBB\xBF@%/a"},
       {"p", "\xEF\xBB\xBF@%/a"}},
  };
  for (const auto& c : cases) {
    // Each case gets a folder of its own, so files written for one case cannot be read by another.
    cli_test::Scratch scratch("cli_response_");
    for (const auto& [name, content] : c.files) {
      cli_test::write(scratch.path() / name, in(scratch.path(), content));
    }
    List arguments, expected;
    for (const char* element : c.arguments) arguments.push_back(in(scratch.path(), element));
    for (const char* element : c.expanded) expected.push_back(in(scratch.path(), element));
    // Expands without a Command, so only the expansion is checked here.
    auto expanded = cli::expand_response_files(arguments);
    ASSERT_TRUE(expanded) << c.what << ": " << diagnostic_form(expanded.error());
    EXPECT_EQ(*expanded, expected) << c.what;
  }
}

// The f chain from f2 reads eight files and parses. From f1, f9 is the ninth and is too deep.
// Since m, d and l also fail as too deep, depth is checked before the named file is opened and
// before a loop is looked for: l8 naming l1 reports depth, not a loop.
TEST_F(ResponseFiles, ErrorsNameTheFile) {
  // Chains of eight files, "<name>1" naming "<name>2" and so on, the eighth
  // naming `last`: the deepest that may be read, so that whatever `last`
  // names is one level too deep, a file that would read, a missing one, a
  // folder or the first of the chain.
  const auto chain = [&](const std::string& name, const std::string& last) {
    Files files;
    for (int i = 1; i <= 8; ++i) {
      files.emplace_back(name + std::to_string(i),
                         i < 8 ? "@%/" + name + std::to_string(i + 1) + "\n" : last);
    }
    make(files);
  };
  chain("f", "@%/f9\n");
  chain("m", "@%/missing\n");
  chain("d", "@%/folder\n");
  chain("l", "@%/l1\n");
  make({{"f9", "x\n"},
        {"self", "a\n@%/self\n"},
        {"one", "@%/two\n"},
        {"two", "@%/./one\n"},
        {"bad", "@%/missing\n"},
        {"odd", "@%/\x1b[31m\n"}});
  // link points to linked, which names itself by the other name. The loop found through "@%/link"
  // shows that files are matched as files, not by the text of their paths, as with "one" and
  // "./one".
  ASSERT_EQ(::symlink((scratch_.path() / "linked").c_str(), (scratch_.path() / "link").c_str()), 0);
  make({{"linked", "@%/linked\n"}});  // opened by the other name first
  ::mkdir((scratch_.path() / "folder").c_str(), 0700);
  struct Case {
    std::initializer_list<const char*> arguments;
    ErrorKind kind;
    const char* message;
  };
  const Case cases[] = {
      {{"p", "@%/missing"},
       ErrorKind::ResponseFileUnreadable,
       "could not read response file \"%/missing\": No such file or directory"},
      {{"p", "@%/bad"},
       ErrorKind::ResponseFileUnreadable,
       "could not read response file \"%/missing\" named in \"%/bad\": No such file or directory"},
      {{"p", "@%/folder"},
       ErrorKind::ResponseFileUnreadable,
       "could not read response file \"%/folder\": Is a directory"},
      {{"p", "@%/odd"},
       ErrorKind::ResponseFileUnreadable,
       "could not read response file \"%/\\u{1b}[31m\" named in \"%/odd\": No such file or "
       "directory"},
      // Bytes that are no UTF-8 show as the replacement character, as in other errors.
      {{"p", "@%/\xFF"},
       ErrorKind::ResponseFileUnreadable,
       "could not read response file \"%/\xEF\xBF\xBD\": No such file or directory"},
      {{"p", "@%/self"},
       ErrorKind::ResponseFileLoop,
       "response file \"%/self\" named in \"%/self\" includes itself"},
      {{"p", "@%/one"},
       ErrorKind::ResponseFileLoop,
       "response file \"%/./one\" named in \"%/two\" includes itself"},
      {{"p", "@%/link"},
       ErrorKind::ResponseFileLoop,
       "response file \"%/linked\" named in \"%/link\" includes itself"},
      {{"p", "@%/f2"}, ErrorKind::ResponseFileUnreadable, nullptr},  // eight deep: read
      {{"p", "@%/f1"},
       ErrorKind::ResponseFileTooDeep,
       "response file \"%/f9\" named in \"%/f8\" is nested too deeply; response files nest at "
       "most 8 deep"},
      {{"p", "@%/m1"},
       ErrorKind::ResponseFileTooDeep,
       "response file \"%/missing\" named in \"%/m8\" is nested too deeply; response files nest "
       "at most 8 deep"},
      {{"p", "@%/d1"},
       ErrorKind::ResponseFileTooDeep,
       "response file \"%/folder\" named in \"%/d8\" is nested too deeply; response files nest "
       "at most 8 deep"},
      {{"p", "@%/l1"},
       ErrorKind::ResponseFileTooDeep,
       "response file \"%/l1\" named in \"%/l8\" is nested too deeply; response files nest at "
       "most 8 deep"},
  };
  // The usage in every expected text says "p", the line's first element, not the command's name
  // "tool".
  cli::Command command("tool");
  command.response_files().arg(cli::Arg("values").num_values(cli::at_least(1))).freeze();
  for (const auto& c : cases) {
    const auto arguments = list(c.arguments);
    auto matches = command.try_parse(arguments);
    // A null message marks the case that must parse.
    if (!c.message) {
      EXPECT_TRUE(matches) << arguments[1] << ": " << diagnostic_form(matches.error());
      continue;
    }
    ASSERT_FALSE(matches) << arguments[1];
    // The kind is checked apart from the text, so the two cannot drift apart unnoticed.
    EXPECT_EQ(matches.error().kind(), c.kind) << arguments[1];
    EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), command)),
              "error: " + in(scratch_.path(), c.message) +
                  "\n\nUsage: p [values]...\n\nFor more information, try '--help'.\n")
        << arguments[1];
  }
}

// Files that name one another many times, a file larger than the expansion
// may read, a file without end and files that name empty files many times
// all stop at the limits, before the memory or the time runs out; the error
// says which limit, and where it went past shows that each counts exactly.
TEST_F(ResponseFiles, ExpansionsStopAtTheirLimits) {
  // Returns count copies of the line, each ended by a line feed.
  const auto lines = [](int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\n";
    return text;
  };
  // "wide" gives 1,024 empty arguments. "fits" reads it twice for 2,048. "many" reads it 1,025
  // times: after 1,024 reads the list holds exactly 1,048,576, and the 1,025th goes past.
  make({{"wide", std::string(1024, '\n')},
        {"many", lines(1025, "@%/wide")},
        {"fits", "@%/wide\n@%/wide\n"},
        {"empty", ""},
        // With itself, the most files that one expansion opens.
        {"empties", lines(static_cast<int>(cli::kMaxResponseFiles) - 1, "@%/empty")},
        {"empties+1", lines(static_cast<int>(cli::kMaxResponseFiles), "@%/empty")},
        // 10,101 files and no argument: opened one by one, the 4,097th is
        // the 56th "empty" that the 41st "hundred" names.
        {"squared", lines(100, "@%/hundred")},
        {"hundred", lines(100, "@%/empty")}});
  // truncate sets the size to one byte over the limit without writing the bytes.
  cli_test::write(scratch_.path() / "big", "");
  ASSERT_EQ(::truncate((scratch_.path() / "big").c_str(),
                       static_cast<off_t>(cli::kMaxResponseFileBytes) + 1),
            0);
  // The limits as the messages print them: 1,048,576 arguments, 67,108,864 bytes and 4,096 files.
  const std::string too_large = " makes the expansion too large; an expansion ";
  const std::string holds = too_large + "holds at most 1048576 arguments";
  const std::string bytes = too_large + "reads at most 67108864 bytes";
  const std::string files = too_large + "opens at most 4096 files";
  struct Case {
    std::initializer_list<const char*> arguments;
    std::string message;  // empty for an expansion that fits
    std::size_t values = 0;
  };
  // /dev/zero never ends, so the byte limit must also count the bytes actually read. "@%/empties"
  // then "@%/empty" opens 4,097 files, and the last one is named by the line, not a file.
  const Case cases[] = {
      {{"p", "@%/fits"}, "", 2048},
      // 1,025 times 1,024 arguments: the read of "wide" that goes past the limit is named.
      {{"p", "@%/many"}, "response file \"%/wide\" named in \"%/many\"" + holds},
      {{"p", "@%/big"}, "response file \"%/big\"" + bytes},
      {{"p", "@/dev/zero"}, "response file \"/dev/zero\"" + bytes},
      {{"p", "@%/empties", "v"}, "", 1},
      {{"p", "@%/empties+1"}, "response file \"%/empty\" named in \"%/empties+1\"" + files},
      {{"p", "@%/empties", "@%/empty"}, "response file \"%/empty\"" + files},
      {{"p", "@%/squared"}, "response file \"%/empty\" named in \"%/hundred\"" + files},
  };
  cli::Command command("tool");
  command.response_files().arg(cli::Arg("values").num_values(cli::at_least(1))).freeze();
  for (const auto& c : cases) {
    const auto arguments = list(c.arguments);
    auto matches = command.try_parse(arguments);
    if (c.message.empty()) {
      ASSERT_TRUE(matches) << arguments[1] << ": " << diagnostic_form(matches.error());
      // Each of the 2,048 empty lines of "fits" becomes a value.
      EXPECT_EQ(matches->get_many<std::string>("values")->size(), c.values);
      continue;
    }
    ASSERT_FALSE(matches) << arguments[1];
    // Whichever limit is passed, the kind is ResponseFileTooLarge; only the message names the
    // limit.
    EXPECT_EQ(matches.error().kind(), ErrorKind::ResponseFileTooLarge) << arguments[1];
    EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), command)),
              "error: " + in(scratch_.path(), c.message) +
                  "\n\nUsage: p [values]...\n\nFor more information, try '--help'.\n")
        << arguments[1];
  }
}

// A response file's error names its files in fields of their own, the reason
// apart, so that a program can act on them; the paths read as texts.
TEST_F(ResponseFiles, ErrorsNameTheFileAndTheFileThatNamedIt) {
  // outer names a path holding a byte that is not UTF-8. self names itself.
  make({{"outer", "@%/\xFF"}, {"self", "@%/self"}});
  const auto unreadable = cli::expand_response_files(list({"p", "@%/outer"}));
  ASSERT_FALSE(unreadable);
  // facts<T>() returns the typed fields of the error, or null when the error is of another kind,
  // as the check on loop shows.
  const auto* facts = unreadable.error().facts<cli::ResponseFileUnreadable>();
  ASSERT_TRUE(facts);
  // The file field holds the replacement character in place of the invalid byte, as the message
  // does.
  EXPECT_EQ(facts->file, folder() + "/\xEF\xBF\xBD");
  EXPECT_EQ(facts->named_in, folder() + "/outer");
  EXPECT_EQ(facts->reason, "No such file or directory");

  const auto loop = cli::expand_response_files(list({"p", "@%/self"}));
  ASSERT_FALSE(loop);
  const auto* again = loop.error().facts<cli::ResponseFileLoop>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->file, folder() + "/self");
  EXPECT_EQ(again->named_in, folder() + "/self");
  EXPECT_FALSE(loop.error().facts<cli::ResponseFileUnreadable>());
}

// The argument limit counts the expanded list after the program path, the
// command line's own arguments included, wherever they stand.
TEST_F(ResponseFiles, TheArgumentLimitCountsTheWholeListButTheProgramPath) {
  // limit empty lines give limit arguments after "p", so an expansion that fits has limit + 1
  // elements.
  const std::size_t limit = cli::kMaxResponseFileArguments;
  make({{"full", std::string(limit, '\n')},
        {"almost", std::string(limit - 1, '\n')},
        {"empty", ""}});
  // limit + 1 copies of "x" after "p", then one empty file, so the list is already over before any
  // file is read.
  List crowded(limit + 1, "x");
  crowded.insert(crowded.begin(), "p");
  crowded.push_back(in(scratch_.path(), "@%/empty"));
  const std::string over =
      " makes the expansion too large; an expansion holds at most 1048576 arguments";
  struct Case {
    const char* what;
    List arguments;
    std::string message;  // empty for an expansion that fits
  };
  // In each failing case the error names the last file the line names. "x" before "full" counts as
  // much as "x" after it.
  const Case cases[] = {
      {"a file of as many lines as the limit", list({"p", "@%/full"}), ""},
      {"one argument before it", list({"p", "x", "@%/full"}), "response file \"%/full\"" + over},
      {"one after it", list({"p", "@%/full", "x"}), "response file \"%/full\"" + over},
      {"a file one line short, one after it", list({"p", "@%/almost", "x"}), ""},
      // The command line named "empty" last: its arguments after it take the list past.
      {"and two, after a later empty file", list({"p", "@%/almost", "@%/empty", "x", "y"}),
       "response file \"%/empty\"" + over},
      {"past the limit before the first file", crowded, "response file \"%/empty\"" + over},
  };
  for (const auto& c : cases) {
    auto expanded = cli::expand_response_files(c.arguments);
    if (c.message.empty()) {
      ASSERT_TRUE(expanded) << c.what << ": " << diagnostic_form(expanded.error());
      // Both fitting cases reach exactly the limit after "p".
      EXPECT_EQ(expanded->size(), limit + 1) << c.what;
      continue;
    }
    ASSERT_FALSE(expanded) << c.what;
    // error_statement is only the statement, without the "error: " prefix or the usage.
    EXPECT_EQ(cli::plain_text(cli::error_statement(expanded.error())),
              in(scratch_.path(), c.message))
        << c.what;
  }
}

// A line of a file can be megabytes long: an error shows it once, shortened in the middle.
TEST_F(ResponseFiles, LongLinesShowOnceInErrors) {
  // "--" plus 2^20 letters is 1,048,578 bytes. The error shows its first 256 and last 256 bytes,
  // with the full size between.
  const std::string option = "--" + std::string(std::size_t{1} << 20, 'o');
  // A relative path of 5,000 bytes that the system refuses as too long; it is shortened in the
  // same way.
  make({{"option", option + "\n"}, {"path", "@" + std::string(5000, 'm') + "\n"}});
  const std::string frame = "\n\nUsage: p [values]...\n\nFor more information, try '--help'.\n";
  struct Case {
    std::initializer_list<const char*> arguments;
    std::string message;
  } cases[] = {
      {{"p", "@%/option"},
       "unexpected argument \"--" + std::string(254, 'o') + "\"...\"" + std::string(256, 'o') +
           "\" (1048578 bytes) found"},
      {{"p", "@%/path"},
       "could not read response file \"" + std::string(256, 'm') + "\"...\"" +
           std::string(256, 'm') + "\" (5000 bytes) named in \"%/path\": File name too long"},
  };
  cli::Command command("tool");
  command.response_files().arg(cli::Arg("values").num_values(cli::at_least(1))).freeze();
  for (const auto& c : cases) {
    const auto arguments = list(c.arguments);
    auto matches = command.try_parse(arguments);
    ASSERT_FALSE(matches) << arguments[1];
    EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), command)),
              "error: " + in(scratch_.path(), c.message) + frame)
        << arguments[1];
  }
}

// On "asks", the file gives -v and "in", and the same path after "--" stays a plain value. On
// "plain" both paths are kept as values, and -v is never seen.
TEST_F(ResponseFiles, OnlyForTheCommandsThatAsk) {
  make({{"a", "-v\nin\n"}});
  // Both commands get identical arguments, so only the call to response_files() sets them apart.
  const auto declare = [](cli::Command& command) {
    command.arg(cli::Arg("verbose").short_name(U'v').action(cli::ArgAction::SetTrue))
        .arg(cli::Arg("values").num_values(cli::at_least(1)).action(cli::ArgAction::Append));
  };
  cli::Command asks("asks"), plain("plain");
  declare(asks.response_files());
  declare(plain);
  asks.freeze();
  plain.freeze();
  // The second path stands after "--", so it is never expanded, even on the command that asks.
  const auto arguments = list({"p", "@%/a", "--", "@%/a"});
  auto expanded = asks.try_parse(arguments);
  ASSERT_TRUE(expanded) << diagnostic_form(expanded.error());
  EXPECT_EQ(*expanded->get_one<bool>("verbose"), true);
  EXPECT_EQ(*expanded->get_many<std::string>("values"), list({"in", "@%/a"}));
  auto kept = plain.try_parse(arguments);
  ASSERT_TRUE(kept) << diagnostic_form(kept.error());
  EXPECT_EQ(*kept->get_one<bool>("verbose"), false);
  EXPECT_EQ(*kept->get_many<std::string>("values"), list({"@%/a", "@%/a"}));
}

TEST_F(ResponseFiles, RelativePathsAreRelativeToTheWorkingDirectory) {
  // "sub/inner" resolves only from the scratch folder, not from the folder of the file that names
  // it.
  fs::create_directory(scratch_.path() / "sub");
  make({{"top", "@sub/inner\n"}, {"sub/inner", "from the working directory\n"}});
  const auto before = fs::current_path();
  fs::current_path(scratch_.path());
  auto expanded = cli::expand_response_files(List{"p", "@top"});
  // The working directory is restored before any ASSERT can end the test, so a failure cannot
  // leave it changed for later tests.
  fs::current_path(before);
  ASSERT_TRUE(expanded) << diagnostic_form(expanded.error());
  EXPECT_EQ(*expanded, (List{"p", "from the working directory"}));
}

TEST_F(ResponseFiles, LargeFilesExpandWhole) {
  // 200,000 lines: reading and splitting them must stay linear to finish at all under the
  // sanitizers.
  std::string content;
  // The expected list and the file's contents are built in the same loop, so each line matches its
  // argument.
  List expected{"p"};
  for (int i = 0; i < 200000; ++i) {
    expected.push_back(std::to_string(i));
    content += expected.back() + "\n";
  }
  make({{"big", content}});
  auto expanded = cli::expand_response_files(list({"p", "@%/big"}));
  ASSERT_TRUE(expanded) << diagnostic_form(expanded.error());
  EXPECT_EQ(*expanded, expected);
}

}  // namespace
