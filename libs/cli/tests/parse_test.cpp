// The parser's general rules, on a command of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "sample_command.hpp"

namespace {

using cli::ErrorKind;

fallible::Result<cli::Matches, cli::Error> parse(std::initializer_list<const char*> elements) {
  auto command = cli_test::sample_command();
  const std::vector<std::string> arguments(elements.begin(), elements.end());
  return command.try_parse(arguments);
}

std::vector<std::string> strings(const cli::Matches& matches, const char* id) {
  const auto* values = matches.get_many<std::string>(id);
  return values ? *values : std::vector<std::string>();
}

TEST(Parse, ShortGroupsAttachedValuesAndFlags) {
  for (auto elements : {std::initializer_list<const char*>{"tool", "-vl3", "in"},
                        {"tool", "-v", "-l", "3", "in"},
                        {"tool", "-v", "-l=3", "in"},
                        {"tool", "in", "--level=3", "--verbose"},
                        {"tool", "--level", "3", "-v", "in"}}) {
    auto matches = parse(elements);
    ASSERT_TRUE(matches) << diagnostic_form(matches.error());
    EXPECT_EQ(*matches->get_one<bool>("verbose"), true);
    EXPECT_EQ(*matches->get_one<int>("level"), 3);
    EXPECT_EQ(strings(*matches, "input"), std::vector<std::string>{"in"});
  }
}

TEST(Parse, DefaultsAndAbsentFlagsFillIn) {
  auto matches = parse({"tool", "in"});
  ASSERT_TRUE(matches);
  EXPECT_EQ(*matches->get_one<int>("level"), 1);
  EXPECT_EQ(matches->source("level"), cli::ValueSource::Default);
  EXPECT_EQ(*matches->get_one<bool>("verbose"), false);
  EXPECT_FALSE(matches->contains("tag"));
  EXPECT_FALSE(matches->contains("rest"));
}

TEST(Parse, AppendAccumulatesAndPositionalsFillInOrder) {
  auto matches =
      parse({"tool", "-t", "a", "in", "r1", "--tag=b", "r2", "-tc", "--pair", "k", "v", "r3"});
  ASSERT_TRUE(matches) << diagnostic_form(matches.error());
  EXPECT_EQ(strings(*matches, "tag"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(strings(*matches, "input"), std::vector<std::string>{"in"});
  EXPECT_EQ(strings(*matches, "rest"), (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_EQ(strings(*matches, "pair"), (std::vector<std::string>{"k", "v"}));
}

TEST(Parse, LoneDashIsAValueAndDoubleDashEndsOptions) {
  auto matches = parse({"tool", "-", "--", "-v", "--level"});
  ASSERT_TRUE(matches);
  EXPECT_EQ(strings(*matches, "input"), std::vector<std::string>{"-"});
  EXPECT_EQ(strings(*matches, "rest"), (std::vector<std::string>{"-v", "--level"}));
  EXPECT_EQ(*matches->get_one<bool>("verbose"), false);
}

TEST(Parse, HiddenArgumentsStillParse) {
  auto matches = parse({"tool", "--debug", "--mode", "secret", "in"});
  ASSERT_TRUE(matches) << diagnostic_form(matches.error());
  EXPECT_EQ(*matches->get_one<bool>("debug"), true);
}

struct Failure {
  std::initializer_list<const char*> elements;
  ErrorKind kind;
  const char* fragment;
};

TEST(Parse, FailuresOfEachKind) {
  const Failure cases[] = {
      {{"tool"}, ErrorKind::MissingRequiredArgument, "not provided: <INPUT>"},
      {{"tool", "--pair", "k"},
       ErrorKind::TooFewValues,
       "2 values required by '--pair <KEY> <VALUE>'; only 1 was provided"},
      {{"tool", "--pair", "k", "-v", "in"}, ErrorKind::TooFewValues, "only 1 was provided"},
      {{"tool", "-v", "-v", "in"},
       ErrorKind::ArgumentConflict,
       "the argument '--verbose' cannot be used multiple times"},
      {{"tool", "-l", "1", "--level=2", "in"}, ErrorKind::ArgumentConflict, "'--level <N>'"},
      {{"tool", "--verbose=yes", "in"},
       ErrorKind::TooManyValues,
       "unexpected value \"yes\" for '--verbose' found"},
      {{"tool", "--level", "x", "in"},
       ErrorKind::ValueValidation,
       "invalid value \"x\" for '--level <N>': not a number"},
      {{"tool", "--mode", "fats", "in"}, ErrorKind::InvalidValue, "a similar value exists: 'fast'"},
      {{"tool", "--mode", "secrets", "in"},
       ErrorKind::InvalidValue,
       "[possible values: fast, slow]\n"},
      {{"tool", "-vx", "in"}, ErrorKind::UnknownArgument, "\"-x\""},
      {{"tool", "--verbos", "in"},
       ErrorKind::UnknownArgument,
       "similar argument exists: '--verbose'"},
      {{"tool", "--debu", "in"}, ErrorKind::UnknownArgument, "as a value, use '-- --debu'"},
      {{"tool", "in", "\xFF"}, ErrorKind::InvalidUtf8, "invalid UTF-8"},
      {{"tool", "-l"}, ErrorKind::InvalidValue, "a value is required for '--level <N>'"},
  };
  for (const auto& c : cases) {
    auto matches = parse(c.elements);
    const auto shown = *(c.elements.begin() + (c.elements.size() > 1 ? 1 : 0));
    ASSERT_FALSE(matches) << shown;
    EXPECT_EQ(matches.error().kind(), c.kind) << shown << ": " << diagnostic_form(matches.error());
    const auto text = cli::plain_text(matches.error().render());
    EXPECT_NE(text.find(c.fragment), std::string::npos) << shown << ": " << text;
  }
}

TEST(Parse, SurplusValueWithoutPositionalIsUnknownWithoutTip) {
  cli::Command command("one");
  command.arg(cli::Arg("only").required());
  const std::vector<std::string> arguments{"one", "a", "b"};
  auto matches = command.try_parse(arguments);
  ASSERT_FALSE(matches);
  EXPECT_EQ(matches.error().kind(), ErrorKind::UnknownArgument);
  EXPECT_EQ(cli::plain_text(matches.error().render()),
            "error: unexpected argument \"b\" found\n\nUsage: one <only>\n\n"
            "For more information, try '--help'.\n");
}

TEST(Parse, UserTextInErrorsIsEscaped) {
  auto matches = parse({"tool", "--\x1b[31mx", "in"});
  ASSERT_FALSE(matches);
  const auto rendered = matches.error().render();
  const auto& styled = rendered.ansi();
  EXPECT_EQ(styled.find("\x1b[31mx"), std::string::npos);
  EXPECT_NE(cli::plain_text(matches.error().render()).find("\"--\\u{1b}[31mx\""),
            std::string::npos);
}

TEST(Parse, ControlCharactersInTheProgramNameAreEscaped) {
  auto command = cli_test::sample_command();
  const std::vector<std::string> arguments{"/bin/dat\x1b[2J", "--bogus"};
  auto matches = command.try_parse(arguments);
  ASSERT_FALSE(matches);
  const auto rendered = matches.error().render();
  EXPECT_EQ(cli::plain_text(rendered).find('\x1b'), std::string::npos);
  EXPECT_NE(cli::plain_text(rendered).find("Usage: dat\\u{1b}[2J [OPTIONS]"), std::string::npos)
      << cli::plain_text(rendered);
}

TEST(Parse, ProgramNameIsRecordedOnce) {
  auto command = cli_test::sample_command();
  const std::vector<std::string> first{"/bin/first", "in"}, second{"/bin/second", "in"};
  ASSERT_TRUE(command.try_parse(first));
  ASSERT_TRUE(command.try_parse(second));
  EXPECT_EQ(command.display_name(), "first");
}

TEST(Parse, ErrorDiagnosticFormIsOneLine) {
  auto matches = parse({"tool"});
  ASSERT_FALSE(matches);
  const auto form = diagnostic_form(matches.error());
  EXPECT_TRUE(form.starts_with("MissingRequiredArgument(\"error: ")) << form;
  EXPECT_EQ(form.find('\n'), std::string::npos);
}

TEST(MatchesDeathTest, WrongTypeNamesTheArgument) {
  auto matches = parse({"tool", "in"});
  ASSERT_TRUE(matches);
  EXPECT_DEATH((void)matches->get_one<int>("input"),
               "Mismatch between definition and access of `input`. Could not downcast to int, "
               "need to downcast to std::");
}

}  // namespace
