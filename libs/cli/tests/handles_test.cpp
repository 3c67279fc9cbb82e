// Typed argument handles: declaring gives back a handle whose reads carry the
// values' type, and a handle of the wrong type is refused at declaration.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/value_parsers.hpp"

namespace cli = vennastrel::cli;

namespace {

enum class Level { Low, High };

// One handle of each kind a declaration commonly asks for.
struct Handles {
  // The integer parser gives this handle `int`, and there is no default, so a line without
  // `--count` reads `std::nullopt`.
  cli::ArgHandle<int> count;
  // The value goes through the `Enumeration` parser and falls back on the text default "low",
  // which that same parser turns into `Level::Low`.
  cli::ArgHandle<Level> level;
  // `SetTrue` makes this a `bool` flag, so it reads false when absent rather than being unheld.
  cli::ArgHandle<bool> verbose;
  cli::ArgHandle<std::string> name;
  cli::ArgHandle<std::filesystem::path> input;
  // Declared as a `std::string` handle even though `Append` gathers several values; reads go
  // through `get_many` and `take_many`, which return the whole sequence.
  cli::ArgHandle<std::string> tags;
  // The default is the text "80", which `integer_parser<unsigned>` parses, so an absent `--width`
  // reads `80u`.
  cli::ArgHandle<unsigned> width;
  cli::ArgHandle<double> limit;
};

// Declares the arguments and freezes the command.
Handles declare(cli::Command& command) {
  // One table serves three uses: its possible values list "low" and "high" for help and errors,
  // its parser maps each text to a `Level`, and the text default below passes through that parser.
  const cli::Enumeration<Level> levels{{"low", Level::Low}, {"high", Level::High}};
  // The braces fill the members in declaration order, so each `command.arg<T>` must sit at the
  // same place as its field in `Handles`. Each `T` must also equal the type its `Arg`'s parser or
  // action produces, or declaring it dies, as the death tests below show.
  Handles handles{
      command.arg<int>(
          cli::Arg("count").long_name("count").value_parser(cli::integer_parser<int>())),
      command.arg<Level>(cli::Arg("level")
                             .long_name("level")
                             .possible_values(levels.possible_values())
                             .value_parser(levels.parser())
                             .default_value("low")),
      command.arg<bool>(cli::Arg("verbose").long_name("verbose").action(cli::ArgAction::SetTrue)),
      command.arg<std::string>(cli::Arg("name").long_name("name")),
      command.arg<std::filesystem::path>(cli::Arg("input").value_parser(cli::path_parser())),
      command.arg<std::string>(cli::Arg("tag").long_name("tag").action(cli::ArgAction::Append)),
      command.arg<unsigned>(cli::Arg("width")
                                .long_name("width")
                                .value_parser(cli::integer_parser<unsigned>())
                                .default_value("80")),
      command.arg<double>(
          cli::Arg("limit").long_name("limit").value_parser(cli::floating_parser<double>())),
  };
  // The command is frozen once every argument is declared, before any parse in these tests.
  command.freeze();
  return handles;
}

// What the handles read, in one comparable value.
struct Read {
  // `std::optional` for each single-valued handle lets an absent value compare equal to
  // `std::nullopt` in the expected cases.
  std::optional<int> count;
  std::optional<Level> level;
  std::optional<bool> verbose;
  std::optional<std::string> name;
  std::optional<std::filesystem::path> input;
  // A plain vector, where empty stands for "never given"; the test checks separately that empty
  // means the entry is not held at all.
  std::vector<std::string> tags;
  std::optional<unsigned> width;
  std::optional<double> limit;
  // The defaulted comparison checks every member, so one `EXPECT_EQ` covers all eight reads.
  friend bool operator==(const Read&, const Read&) = default;
};

TEST(Handles, ReadTheDeclaredTypes) {
  struct Case {
    std::vector<std::string> line;
    Read expected;
  };
  // The first case gives only the program name. `level` and `width` then read their parsed
  // defaults (`Low`, 80), and `verbose` reads false. In the second, "--count=-3" uses the attached
  // form to carry the negative number, and "in.dat" is the only positional, so it fills `input`.
  const std::vector<Case> cases{
      // Absent arguments: defaults read through the handle, a flag is false,
      // the others are absent.
      {{"tool"},
       {std::nullopt, Level::Low, false, std::nullopt, std::nullopt, {}, 80u, std::nullopt}},
      {{"tool", "--count=-3", "--level", "high", "--verbose", "--name", "n", "in.dat", "--tag", "a",
        "--tag", "b", "--width", "120", "--limit", "2.5"},
       {-3, Level::High, true, "n", std::filesystem::path("in.dat"), {"a", "b"}, 120u, 2.5}},
      {{"tool", "--tag=only", "--count=0"},
       {0, Level::Low, false, std::nullopt, std::nullopt, {"only"}, 80u, std::nullopt}},
  };
  // A fresh command per case, so no parse sees state left by an earlier one.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    cli::Command command("tool");
    const Handles handles = declare(command);
    auto matches = command.try_parse(c.line);
    ASSERT_TRUE(matches);
    // `get_many` yields a pointer, null when `--tag` never appeared; the read below turns null
    // into an empty vector.
    const auto* tags = matches->get_many(handles.tags);
    const Read read{matches->get(handles.count),   matches->get(handles.level),
                    matches->get(handles.verbose), matches->get(handles.name),
                    matches->get(handles.input),   tags ? *tags : std::vector<std::string>{},
                    matches->get(handles.width),   matches->get(handles.limit)};
    EXPECT_EQ(read, c.expected);
    // An absent argument without a default is not held at all.
    EXPECT_EQ(tags == nullptr, c.expected.tags.empty());
  }
}

// `take` and `take_many` hand the parsed values out and remove the entry. After that, `contains`
// is false, reads give null, and a second take gives `std::nullopt`.
TEST(Handles, TakeMovesTheValuesOut) {
  cli::Command command("tool");
  const Handles handles = declare(command);
  auto matches = command.try_parse(std::vector<std::string>{
      "tool", "--tag", "first", "--tag", "second", "--name", "a name longer than a small string"});
  ASSERT_TRUE(matches);

  // Both `--tag` values come out together, in command-line order.
  EXPECT_EQ(matches->take_many(handles.tags), (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(matches->contains("tag"));
  EXPECT_EQ(matches->get_many(handles.tags), nullptr);
  EXPECT_EQ(matches->take_many(handles.tags), std::nullopt);

  // The single-valued `take` returns the value itself rather than a pointer.
  EXPECT_EQ(matches->take(handles.name), "a name longer than a small string");
  EXPECT_FALSE(matches->contains("name"));
  EXPECT_EQ(matches->take(handles.name), std::nullopt);
  // The others stay.
  EXPECT_EQ(matches->take(handles.width), 80u);
}

// Each case declares a handle whose type differs from what its `Arg` produces. An integer parser
// produces `int`, zero values with no parser produces `bool`, no parser produces `std::string`,
// and the `Help` action produces `void`. The failure message names both types in readable form.
TEST(HandlesDeathTest, DeclaringAnotherTypeStopsNamingBothTypes) {
  struct Case {
    std::function<void(cli::Command&)> declare;
    std::string message;
  };
  const std::vector<Case> cases{
      {[](cli::Command& command) {
         (void)command.arg<std::string>(
             cli::Arg("count").long_name("count").value_parser(cli::integer_parser<int>()));
       },
       "handle of `count`. Could not downcast to std::string, need to downcast to int"},
      {[](cli::Command& command) {
         (void)command.arg<int>(cli::Arg("quiet").long_name("quiet").num_values(cli::exactly(0)));
       },
       "handle of `quiet`. Could not downcast to int, need to downcast to bool"},
      {[](cli::Command& command) {
         (void)command.arg<std::filesystem::path>(cli::Arg("output").long_name("output"));
       },
       "handle of `output`. Could not downcast to std::filesystem::path, need to downcast to "
       "std::string"},
      {[](cli::Command& command) {
         (void)command.arg<bool>(
             cli::Arg("assist").long_name("assist").action(cli::ArgAction::Help));
       },
       "handle of `assist`. Could not downcast to bool, need to downcast to void"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    cli::Command command("tool");
    // `EXPECT_DEATH` runs the declaration in a child process and treats the message as a regular
    // expression, where each '.' matches any character, so the literal text still matches.
    EXPECT_DEATH(c.declare(command), c.message);
  }
}

// Reading by id with the wrong type dies at access time, and the message says "access of" instead
// of the "handle of" used at declaration.
TEST(HandlesDeathTest, ReadingByIdUnderAnotherTypeNamesBothReadably) {
  cli::Command command("tool");
  (void)declare(command);
  auto matches = command.try_parse(std::vector<std::string>{"tool", "--name", "n", "in.dat"});
  ASSERT_TRUE(matches);
  // The trailing "\n" pins the end of the type name: a longer name such as "std::string_view"
  // would not match.
  EXPECT_DEATH((void)matches->get_one<int>("name"),
               "access of `name`. Could not downcast to int, need to downcast to std::string\n");
  EXPECT_DEATH((void)matches->get_many<std::string>("input"),
               "Could not downcast to std::string, need to downcast to std::filesystem::path\n");
}

// `typeid` names are implementation-defined. These cases expect `readable_type_name` to spell them
// as source code writes them: `std::string` rather than its template form, nested closers as ">>",
// and map arguments separated by ", ".
TEST(ReadableTypeName, SpellsStandardTypesAsWritten) {
  struct Case {
    const std::type_info& type;
    std::string_view name;
  };
  const Case cases[] = {
      {typeid(int), "int"},
      {typeid(unsigned long), "unsigned long"},
      {typeid(void), "void"},
      {typeid(std::string), "std::string"},
      {typeid(std::wstring), "std::wstring"},
      {typeid(std::string_view), "std::string_view"},
      {typeid(std::filesystem::path), "std::filesystem::path"},
      {typeid(std::vector<int>), "std::vector<int>"},
      {typeid(std::vector<std::string>), "std::vector<std::string>"},
      {typeid(std::vector<std::vector<int>>), "std::vector<std::vector<int>>"},
      {typeid(std::optional<std::filesystem::path>), "std::optional<std::filesystem::path>"},
      {typeid(std::map<std::string, std::vector<int>>), "std::map<std::string, std::vector<int>>"},
      {typeid(cli::ValueSource), "vennastrel::cli::ValueSource"},
      {typeid(cli::ArgHandle<std::string>), "vennastrel::cli::ArgHandle<std::string>"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::detail::readable_type_name(c.type), c.name);
}

}  // namespace
