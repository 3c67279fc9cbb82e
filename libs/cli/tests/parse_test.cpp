// The parser's general rules, on a command of its own.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sample_command.hpp"
#include "vennastrel/cli/cli.hpp"
#include "vennastrel/diagnostic/quote.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;
namespace fallible = vennastrel::fallible;

namespace {

using cli::ErrorKind;

// Builds a fresh sample command for each call and parses the given elements, the first of which is
// the program name. The result holds either the matches or the error.
fallible::Result<cli::Matches, cli::Error> parse(std::initializer_list<const char*> elements) {
  auto command = cli_test::sample_command();
  const std::vector<std::string> arguments(elements.begin(), elements.end());
  return command.try_parse(arguments);
}

// The similar name or value an error suggests, if it suggests one.
std::optional<std::string> suggestion_of(const cli::Error& error) {
  if (const auto* invalid = error.facts<cli::InvalidValue>()) return invalid->suggestion;
  if (const auto* unknown = error.facts<cli::UnknownArgument>()) return unknown->suggestion;
  if (const auto* subcommand = error.facts<cli::InvalidSubcommand>()) return subcommand->suggestion;
  return std::nullopt;
}

// Counts the lines that start with "  tip: ". Each search begins one byte past the previous hit,
// so no tip is counted twice; a message with two tip lines gives 2.
std::size_t tips_in(const std::string& message) {
  std::size_t tips = 0;
  for (auto at = message.find("\n  tip: "); at != std::string::npos;
       at = message.find("\n  tip: ", at + 1)) {
    ++tips;
  }
  return tips;
}

// An unheld id reads as an empty vector, so tests compare "absent" and "no values" alike.
std::vector<std::string> strings(const cli::Matches& matches, const char* id) {
  const auto* values = matches.get_many<std::string>(id);
  return values ? *values : std::vector<std::string>();
}

// Five spellings must give the same result. In "-vl3", `v` is a flag and `l` takes the rest of the
// element, "3", as its attached value. Options may also follow the positional.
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

// An unused `--level` reads its default 1, with `Default` as its source. The flag reads false, and
// arguments that have neither a default nor a value are not held.
TEST(Parse, DefaultsAndAbsentFlagsFillIn) {
  auto matches = parse({"tool", "in"});
  ASSERT_TRUE(matches);
  EXPECT_EQ(*matches->get_one<int>("level"), 1);
  EXPECT_EQ(matches->source("level"), cli::ValueSource::Default);
  EXPECT_EQ(*matches->get_one<bool>("verbose"), false);
  EXPECT_FALSE(matches->contains("tag"));
  EXPECT_FALSE(matches->contains("rest"));
}

// `tag` gathers from three forms: the separate "-t a", the attached "--tag=b", and the grouped
// "-tc". The first positional value fills `input` and later ones go to `rest` in order, even with
// options between them. `--pair` takes two values.
TEST(Parse, AppendAccumulatesAndPositionalsFillInOrder) {
  auto matches =
      parse({"tool", "-t", "a", "in", "r1", "--tag=b", "r2", "-tc", "--pair", "k", "v", "r3"});
  ASSERT_TRUE(matches) << diagnostic_form(matches.error());
  EXPECT_EQ(strings(*matches, "tag"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(strings(*matches, "input"), std::vector<std::string>{"in"});
  EXPECT_EQ(strings(*matches, "rest"), (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_EQ(strings(*matches, "pair"), (std::vector<std::string>{"k", "v"}));
}

// A lone "-" is an ordinary value. After "--" every element is positional, even one that names an
// option, so `verbose` stays false.
TEST(Parse, LoneDashIsAValueAndDoubleDashEndsOptions) {
  auto matches = parse({"tool", "-", "--", "-v", "--level"});
  ASSERT_TRUE(matches);
  EXPECT_EQ(strings(*matches, "input"), std::vector<std::string>{"-"});
  EXPECT_EQ(strings(*matches, "rest"), (std::vector<std::string>{"-v", "--level"}));
  EXPECT_EQ(*matches->get_one<bool>("verbose"), false);
}

TEST(Parse, HiddenArgumentsStillParse) {
  // "secret" is accepted by `--mode`, although the possible values that errors list show only fast
  // and slow.
  auto matches = parse({"tool", "--debug", "--mode", "secret", "in"});
  ASSERT_TRUE(matches) << diagnostic_form(matches.error());
  EXPECT_EQ(*matches->get_one<bool>("debug"), true);
}

// One expected failure: the kind of the error and a fragment that its plain text must contain.
struct Failure {
  std::initializer_list<const char*> elements;
  ErrorKind kind;
  const char* fragment;
};

TEST(Parse, FailuresOfEachKind) {
  // In the third case "-v" ends `--pair`'s values after "k", so only one was provided. Two
  // spellings of `--level` conflict as one argument. In "-vx" the unknown letter is named alone as
  // "-x". "--debu" gets no similar name, only the tip to pass it after "--".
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
      {{"tool", "--mode", "fast", "--mode", "slow", "in"},
       ErrorKind::ArgumentConflict,
       "'--mode <mode>' cannot be used multiple times"},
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
      {{"tool", "--=full", "in"}, ErrorKind::UnknownArgument, "\"--=full\" found"},
      {{"tool", "--=full", "in"}, ErrorKind::UnknownArgument, "as a value, use '-- --=full'"},
      {{"tool", "--=", "in"}, ErrorKind::UnknownArgument, "\"--=\" found"},
      // Invalid UTF-8 names the argument that holds it, escaped, and its place.
      {{"tool", "in", "\xFF"},
       ErrorKind::InvalidUtf8,
       "invalid UTF-8 was detected in argument 2: \"\\xFF\"\n"},
      {{"tool", "--tag=a\x80\x1b", "in"},
       ErrorKind::InvalidUtf8,
       "invalid UTF-8 was detected in argument 1: \"--tag=a\\x80\\u{1b}\"\n"},
      {{"tool", "-vt", "\xC3", "in"},
       ErrorKind::InvalidUtf8,
       "invalid UTF-8 was detected in argument 2: \"\\xC3\"\n"},
      {{"tool", "-l"}, ErrorKind::InvalidValue, "a value is required for '--level <N>'"},
      // The empty text is a value, attached or not, which its parser takes or refuses.
      {{"tool", "--level=", "in"},
       ErrorKind::ValueValidation,
       "error: invalid value \"\" for '--level <N>': not a number\n"},
      {{"tool", "-l=", "in"},
       ErrorKind::ValueValidation,
       "error: invalid value \"\" for '--level <N>': not a number\n"},
      {{"tool", "--level", "", "in"},
       ErrorKind::ValueValidation,
       "error: invalid value \"\" for '--level <N>': not a number\n"},
      {{"tool", "--mode=", "in"},
       ErrorKind::InvalidValue,
       "error: invalid value \"\" for '--mode <mode>'\n  [possible values: fast, slow]\n"},
      {{"tool", "--mode", "", "in"},
       ErrorKind::InvalidValue,
       "error: invalid value \"\" for '--mode <mode>'\n  [possible values: fast, slow]\n"},
      {{"tool", "in", "--mode"},
       ErrorKind::InvalidValue,
       "error: a value is required for '--mode <mode>' but none was supplied\n  [possible "
       "values: fast, slow]\n"},
      // A name or value in the wrong case is the first suggestion.
      {{"tool", "--VERBOSE", "in"},
       ErrorKind::UnknownArgument,
       "similar argument exists: '--verbose'\n\nUsage: tool --verbose <INPUT>"},
      {{"tool", "-L", "3", "in"},
       ErrorKind::UnknownArgument,
       "similar argument exists: '-l'\n\nUsage: tool --level <N> <INPUT>"},
      {{"tool", "-vT", "in"}, ErrorKind::UnknownArgument, "similar argument exists: '-t'"},
      {{"tool", "--mode", "FAST", "in"}, ErrorKind::InvalidValue, "a similar value exists: 'fast'"},
  };
  // Each case is checked for kind first and then for the fragment, so a wrong kind shows the full
  // diagnostic.
  for (const auto& c : cases) {
    auto matches = parse(c.elements);
    // The element after the program name labels a failure, or the program name when it stands
    // alone; for {"tool"}, the index is 0.
    const auto shown = *(c.elements.begin() + (c.elements.size() > 1 ? 1 : 0));
    ASSERT_FALSE(matches) << shown;
    EXPECT_EQ(matches.error().kind(), c.kind) << shown << ": " << diagnostic_form(matches.error());
    // The error is rendered against the sample command so that the usage line and tips appear in
    // the text searched.
    const auto text = cli::plain_text(cli_test::sample_error_text(matches.error()));
    EXPECT_NE(text.find(c.fragment), std::string::npos) << shown << ": " << text;
  }
}

// The `tag` values are strings, and their parser takes the empty text. "--tag=" and "-t=" each add
// an empty value instead of failing as `--level=` does above.
TEST(Parse, AnEmptyAttachedValueThatItsParserTakesIsAValue) {
  auto matches = parse({"tool", "--tag=", "-t=", "in"});
  ASSERT_TRUE(matches) << diagnostic_form(matches.error());
  EXPECT_EQ(strings(*matches, "tag"), (std::vector<std::string>{"", ""}));
}

// Nothing is suggested for a hidden argument or in the case of a letter that
// stands for nothing, and a command can ask for suggestions by similarity
// alone, for its subcommands too.
TEST(Parse, CaseVariantsComeFirstUnlessTheCommandSaysOtherwise) {
  // "parsed" marks a line that did not fail, and "none" marks an error that carries no suggestion.
  const auto suggestion = [](const cli::Command& command, std::vector<std::string> line) {
    auto matches = command.try_parse(line);
    if (matches) return std::string("parsed");
    return suggestion_of(matches.error()).value_or("none");
  };
  // `full` is global, so the `sync` subcommand also knows it, and `Fuller` differs from it in more
  // than case. `secret` is hidden. Each call builds a separate frozen command, differing only in
  // the case-variant setting.
  const auto make = [](bool variants) {
    cli::Command command("tool");
    command.suggest_case_variants(variants)
        .arg(cli::Arg("full").long_name("full").action(cli::ArgAction::SetTrue).global())
        .arg(cli::Arg("fuller").long_name("Fuller").action(cli::ArgAction::SetTrue))
        .arg(cli::Arg("secret").long_name("secret").short_name(U's').hidden())
        .arg(cli::Arg("format").long_name("format").possible_values({{"json", "", false}}))
        .subcommand(cli::Command("sync"));
    command.freeze();
    return command;
  };
  const auto on = make(true);
  const auto off = make(false);
  EXPECT_TRUE(on.suggests_case_variants());
  // The subcommand was given no setting of its own, and here it reports its parent's "off".
  EXPECT_FALSE(off.find_subcommand("sync")->suggests_case_variants());
  const struct {
    std::vector<std::string> line;
    std::string with_variants;
    std::string by_similarity;
  } cases[] = {
      // "Fuller" is the more similar by Jaro, "full" the same but for case.
      {{"tool", "--Full"}, "--full", "--Fuller"},     {{"tool", "--FULL"}, "--full", "none"},
      {{"tool", "--SECRET"}, "none", "none"},         {{"tool", "-S"}, "none", "none"},
      {{"tool", "--format", "JSON"}, "json", "none"}, {{"tool", "SYNC"}, "sync", "none"},
      {{"tool", "sync", "--FULL"}, "--full", "none"},
  };
  // Every line is tried on both commands, so each case states what it yields with and without case
  // variants.
  for (const auto& c : cases) {
    const auto shown = testing::PrintToString(c.line);
    EXPECT_EQ(suggestion(on, c.line), c.with_variants) << shown;
    EXPECT_EQ(suggestion(off, c.line), c.by_similarity) << shown;
  }
}

// The usage line of an unknown argument counts as used the option its tip
// suggests and, for a long name, what the line gave before it: positional
// values too, which take "[OPTIONS]" out as any given argument does. A short
// letter says nothing of the line before it and counts nothing else.
TEST(Parse, UsageLinesOfUnknownArgumentsCountWhatTheyKnow) {
  // Three usage lines are expected. "general" keeps "[OPTIONS]". "given" drops it because a
  // positional came before the unknown long name. "level" also spells out `--level`, either
  // because it came before the unknown element or because the tip suggests it ("--levl", "-L").
  const std::string general = "Usage: tool [OPTIONS] <INPUT> [REST]...\n";
  const std::string given = "Usage: tool <INPUT> [REST]...\n";
  const std::string level = "Usage: tool --level <N> <INPUT> [REST]...\n";
  const struct {
    std::initializer_list<const char*> elements;
    std::string usage;
  } cases[] = {
      {{"tool", "--bogus", "in"}, general},
      {{"tool", "-x", "in"}, general},
      {{"tool", "in", "--bogus"}, given},
      {{"tool", "in", "-x"}, general},
      {{"tool", "-l", "2", "--bogus", "in"}, level},
      {{"tool", "-l", "2", "-x", "in"}, general},
      {{"tool", "in", "--levl", "2"}, level},
      {{"tool", "in", "-L", "2"}, level},
  };
  // Only the usage part is compared, found after the blank line that precedes it in the rendered
  // error.
  for (const auto& c : cases) {
    auto matches = parse(c.elements);
    const auto shown =
        testing::PrintToString(std::vector<std::string>(c.elements.begin(), c.elements.end()));
    ASSERT_FALSE(matches) << shown;
    const auto text = cli::plain_text(cli_test::sample_error_text(matches.error()));
    EXPECT_NE(text.find("\n\n" + c.usage), std::string::npos) << shown << "\n" << text;
  }
}

// "a" fills the single positional, and "b" has nowhere to go. It is reported as an unknown
// argument with no tip line between the error and the usage.
TEST(Parse, SurplusValueWithoutPositionalIsUnknownWithoutTip) {
  cli::Command command("one");
  command.arg(cli::Arg("only").required()).freeze();
  const std::vector<std::string> arguments{"one", "a", "b"};
  auto matches = command.try_parse(arguments);
  ASSERT_FALSE(matches);
  EXPECT_EQ(matches.error().kind(), ErrorKind::UnknownArgument);
  EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), command)),
            "error: unexpected argument \"b\" found\n\nUsage: one <only>\n\n"
            "For more information, try '--help'.\n");
}

TEST(Parse, UserTextInErrorsIsEscaped) {
  auto matches = parse({"tool", "--\x1b[31mx", "in"});
  ASSERT_FALSE(matches);
  const auto rendered = cli_test::sample_error_text(matches.error());
  const auto& styled = rendered.ansi();
  EXPECT_EQ(styled.find("\x1b[31mx"), std::string::npos);
  EXPECT_NE(
      cli::plain_text(cli_test::sample_error_text(matches.error())).find("\"--\\u{1b}[31mx\""),
      std::string::npos);
}

// The usage line shows only the last part of the path, with invisible characters escaped and
// printable ones kept as they are.
TEST(Parse, InvisibleCharactersInTheProgramNameAreEscaped) {
  const struct {
    const char* path;
    const char* usage;
  } cases[] = {
      {"/bin/dat\x1b[2J", "Usage: dat\\u{1b}[2J [OPTIONS]"},
      {"/bin/\xE3\x85\xA4", "Usage: \\u{3164} [OPTIONS]"},             // a default-ignorable filler
      {"/bin/dat\xE2\x80\x94x", "Usage: dat\xE2\x80\x94x [OPTIONS]"},  // printable: as itself
  };
  for (const auto& c : cases) {
    auto command = cli_test::sample_command();
    const std::vector<std::string> arguments{c.path, "--bogus"};
    auto matches = command.try_parse(arguments);
    ASSERT_FALSE(matches);
    const auto text = cli::plain_text(cli::error_text(matches.error(), command));
    EXPECT_NE(text.find(c.usage), std::string::npos) << text;
  }
}

// The diagnostic form puts the kind name first and the quoted message after it, with no line
// breaks, even though the rendered message spans several lines.
TEST(Parse, ErrorDiagnosticFormIsOneLine) {
  auto matches = parse({"tool"});
  ASSERT_FALSE(matches);
  const auto form = diagnostic_form(matches.error());
  EXPECT_TRUE(form.starts_with("MissingRequiredArgument(\"error: ")) << form;
  EXPECT_EQ(form.find('\n'), std::string::npos);
}

// Where an unknown element stands in place of an option's first value, a
// second tip shows the attached form, which must parse.
TEST(Parse, ValueThatLooksLikeAnOptionGetsTheAttachedForm) {
  const struct {
    std::initializer_list<const char*> elements;
    const char* form;  // the attached form the tip shows, or null for no such tip
    const char* id;
    std::vector<std::string> value;  // what the attached form gives `id`
  } cases[] = {
      {{"tool", "--tag", "-x1", "in"}, "--tag=-x1", "tag", {"-x1"}},
      {{"tool", "-t", "-x1", "in"}, "-t=-x1", "tag", {"-x1"}},
      {{"tool", "-vt", "-x12", "in"}, "-t=-x12", "tag", {"-x12"}},    // the whole element
      {{"tool", "--tag", "-1x", "in"}, "--tag=-1x", "tag", {"-1x"}},  // no number
      {{"tool", "--tag", "--bogus=x", "in"}, "--tag=--bogus=x", "tag", {"--bogus=x"}},
      {{"tool", "--tag", "--verbos", "in"}, "--tag=--verbos", "tag", {"--verbos"}},
      {{"tool", "--tag", "--=x", "in"}, "--tag=--=x", "tag", {"--=x"}},
      {{"tool", "--pair", "k", "-x", "in"}, nullptr, "", {}},  // not the first value
      {{"tool", "--verbose", "-x", "in"}, nullptr, "", {}},    // no value awaited
      {{"tool", "--mode", "-x", "in"}, nullptr, "", {}},       // not one of its possible values
      {{"tool", "in", "-x"}, nullptr, "", {}},
  };
  for (const auto& c : cases) {
    // In the cases that expect a form, the element at index 2 is the unknown one that the tip
    // quotes.
    const auto shown = *(c.elements.begin() + 2);
    auto matches = parse(c.elements);
    ASSERT_FALSE(matches) << shown;
    ASSERT_EQ(matches.error().kind(), ErrorKind::UnknownArgument) << shown;
    const auto text = cli::plain_text(cli_test::sample_error_text(matches.error()));
    if (!c.form) {
      EXPECT_EQ(text.find("as the value of"), std::string::npos) << text;
      continue;
    }
    // The option is the form up to its first '='. For example, "--tag=--bogus=x" gives "--tag",
    // and "-t=-x12" gives "-t".
    const auto option = std::string(c.form).substr(0, std::string(c.form).find('='));
    const std::string tip =
        "\n  tip: to pass '" + std::string(shown) + "' as the value of '" + option + "', use '";
    const auto at = text.find(tip);
    ASSERT_NE(at, std::string::npos) << text;
    // The tip or suggestion that the element had before stays, first.
    EXPECT_LT(text.find("\n  tip: "), at) << text;
    const auto from = at + tip.size();
    // The suggested form runs from the end of the tip's fixed text to the next single quote.
    const auto form = text.substr(from, text.find('\'', from) - from);
    EXPECT_EQ(form, c.form) << text;

    // The tip must give a line that works: the attached form alone, followed by "in", parses and
    // gives `id` exactly the value.
    std::vector<const char*> fixed{"tool", form.c_str(), "in"};
    auto command = cli_test::sample_command();
    const std::vector<std::string> arguments(fixed.begin(), fixed.end());
    auto followed = command.try_parse(arguments);
    ASSERT_TRUE(followed) << form << ": " << diagnostic_form(followed.error());
    EXPECT_EQ(strings(*followed, c.id), c.value);
  }
}

// Where a value is awaited, a dash-led element that names no option is that
// value when it reads as a negative number, or the argument allows hyphen
// values; one that allows them takes even the name of an option.
TEST(Parse, DashLedValuesWhereAValueIsAwaited) {
  // With `digit_letter` set, `-1` names an option, and the failures below show that dash-digit
  // elements then no longer read as negative numbers. `pattern` and `range` allow hyphen values;
  // `more` gathers one or more positional values.
  const auto command = [](bool digit_letter) {
    cli::Command made("calc");
    made.arg(
        cli::Arg("verbose").short_name(U'v').long_name("verbose").action(cli::ArgAction::SetTrue));
    made.arg(cli::Arg("shift").short_name(U's').long_name("shift").action(cli::ArgAction::Append));
    made.arg(cli::Arg("pair").long_name("pair").num_values(cli::exactly(2)));
    made.arg(cli::Arg("pattern").short_name(U'e').long_name("pattern").allow_hyphen_values());
    made.arg(
        cli::Arg("range").long_name("range").num_values(cli::at_least(1)).allow_hyphen_values());
    made.arg(cli::Arg("first"));
    made.arg(cli::Arg("more").num_values(cli::at_least(1)).action(cli::ArgAction::Append));
    if (digit_letter) {
      made.arg(cli::Arg("one").short_name(U'1').action(cli::ArgAction::SetTrue));
    }
    made.freeze();
    return made;
  };
  const struct {
    std::vector<std::string> line;
    const char* id;
    std::vector<std::string> values;
  } cases[] = {
      {{"calc", "--shift", "-5"}, "shift", {"-5"}},
      {{"calc", "-s", "-2.5", "-s", "-.5", "-s", "-1e3", "-s", "-1E-3"},
       "shift",
       {"-2.5", "-.5", "-1e3", "-1E-3"}},
      {{"calc", "-vs", "-5"}, "shift", {"-5"}},
      {{"calc", "--pair", "-1", "-2"}, "pair", {"-1", "-2"}},
      {{"calc", "-5", "-v"}, "first", {"-5"}},
      {{"calc", "x", "-5", "-6", "y"}, "more", {"-5", "-6", "y"}},
      {{"calc", "--pattern", "-v"}, "pattern", {"-v"}},
      {{"calc", "-e", "--verbose"}, "pattern", {"--verbose"}},
      {{"calc", "-e", "--bogus=1", "-v"}, "pattern", {"--bogus=1"}},
      {{"calc", "--range", "-a", "-1", "b"}, "range", {"-a", "-1", "b"}},
      // Past its minimum, an option that names itself is an option again.
      {{"calc", "--range", "-a", "-v"}, "range", {"-a"}},
  };
  // The successes use one command without a digit option. Each failure builds its own, since its
  // `digit_letter` varies.
  const auto plain = command(false);
  for (const auto& c : cases) {
    auto matches = plain.try_parse(c.line);
    ASSERT_TRUE(matches) << c.line[1] << ": " << diagnostic_form(matches.error());
    EXPECT_EQ(strings(*matches, c.id), c.values) << c.line[1];
  }
  // On the sample command "-5" goes to `--level`, and "-1" then counts as a positional value,
  // filling `input`.
  auto level = parse({"tool", "--level", "-5", "-1", "-2"});
  ASSERT_TRUE(level) << diagnostic_form(level.error());
  EXPECT_EQ(level->get_one<int>("level"), std::optional<int>(-5));
  EXPECT_EQ(strings(*level, "input"), std::vector<std::string>{"-1"});

  // Elsewhere, and where a digit names an option, the element is an unknown one, with its tip.
  const struct {
    std::vector<std::string> line;
    bool digit_letter;
    const char* text;
  } failures[] = {
      {{"calc", "--verbose", "-5"}, true, "\"-5\""},
      {{"calc", "--shift", "-5"}, true, "as the value of '--shift', use '--shift=-5'"},
      {{"calc", "a", "b", "-2"}, true, "\"-2\""},
      {{"calc", "--shift", "-1x"}, false, "\"-1\""},
      {{"calc", "--shift", "-e3"}, false, "a value is required for '--shift <shift>'"},
      {{"calc", "--shift", "--5"}, false, "\"--5\""},
      {{"calc", "--shift", "-inf"}, false, "\"-i\""},
  };
  for (const auto& f : failures) {
    const auto declared = command(f.digit_letter);
    auto matches = declared.try_parse(f.line);
    ASSERT_FALSE(matches) << f.line.back();
    const auto text = cli::plain_text(cli::error_text(matches.error(), declared));
    EXPECT_NE(text.find(f.text), std::string::npos) << text;
  }
}

// A repeat of an argument that does not gather is a conflict unless the
// argument, or its command, lets the last occurrence stand; a subcommand has
// its parent's choice unless it makes its own.
TEST(Parse, TheLastOccurrenceStandsWhereArgumentsOverrideThemselves) {
  // `jobs` overrides itself through its own word. `whole` and `below` set the command's and the
  // subcommand's override choices; left empty, that level is not set. `profile` is global and so
  // also reaches `test`.
  const auto command = [](std::optional<bool> whole, std::optional<bool> below) {
    cli::Command made("build");
    made.arg(cli::Arg("jobs")
                 .short_name(U'j')
                 .long_name("jobs")
                 .value_parser(cli::value_parser_from<int>(cli_test::parse_level))
                 .overrides_self());
    made.arg(cli::Arg("target").long_name("target").num_values(cli::exactly(2)));
    made.arg(cli::Arg("fast").long_name("fast").action(cli::ArgAction::SetTrue));
    made.arg(cli::Arg("profile").long_name("profile").global());
    cli::Command sub("test");
    sub.arg(cli::Arg("filter").long_name("filter"));
    if (below) sub.args_override_self(*below);
    made.subcommand(std::move(sub));
    if (whole) made.args_override_self(*whole);
    made.freeze();
    return made;
  };
  const struct {
    std::vector<std::string> line;
    std::optional<bool> whole;
    std::optional<bool> below;
    const char* id;
    std::vector<std::string> values;  // empty: a conflict
    bool below_holds = false;         // the subcommand's matches hold `id`
  } cases[] = {
      {{"build", "-j", "2", "--target", "a", "b", "--jobs=3", "--target", "c", "d"},
       std::nullopt,
       std::nullopt,
       "target",
       {}},
      {{"build", "-j2", "--target", "a", "b", "--target", "c", "d"},
       true,
       std::nullopt,
       "target",
       {"c", "d"}},
      {{"build", "--profile", "p", "--profile", "q"}, std::nullopt, std::nullopt, "profile", {}},
      {{"build", "--profile", "p", "--profile", "q"}, true, std::nullopt, "profile", {"q"}},
      // A global given above and below the subcommand's name: the one below stands.
      {{"build", "--profile", "p", "test", "--profile", "q"}, true, std::nullopt, "profile", {"q"}},
      {{"build", "--profile", "p", "test", "--profile", "q"},
       std::nullopt,
       std::nullopt,
       "profile",
       {}},
      {{"build", "--profile", "p", "test", "--profile", "q"}, true, false, "profile", {}},
      {{"build", "test", "--filter", "x", "--filter", "y"},
       true,
       std::nullopt,
       "filter",
       {"y"},
       true},
      {{"build", "test", "--filter", "x", "--filter", "y"},
       std::nullopt,
       true,
       "filter",
       {"y"},
       true},
      {{"build", "--fast", "--fast"}, std::nullopt, std::nullopt, "fast", {}},
      {{"build", "test", "--filter", "x", "--filter", "y"}, true, false, "filter", {}, true},
  };
  // An empty expected list means a conflict, checked by kind and by the "cannot be used multiple
  // times" text. Otherwise the surviving values are read from the top matches or, with
  // `below_holds`, from the subcommand's.
  for (const auto& c : cases) {
    const auto declared = command(c.whole, c.below);
    auto matches = declared.try_parse(c.line);
    const auto shown = testing::PrintToString(c.line);
    if (c.values.empty()) {
      ASSERT_FALSE(matches) << shown;
      EXPECT_EQ(matches.error().kind(), ErrorKind::ArgumentConflict) << shown;
      EXPECT_NE(diagnostic_form(matches.error()).find("cannot be used multiple times"),
                std::string::npos)
          << shown;
      continue;
    }
    ASSERT_TRUE(matches) << shown << ": " << diagnostic_form(matches.error());
    const cli::Matches* holder = &*matches;
    if (c.below_holds) holder = matches->subcommand_matches();
    ASSERT_NE(holder, nullptr) << shown;
    EXPECT_EQ(strings(*holder, c.id), c.values) << shown;
    // The values that survive must still report the command line as their source.
    EXPECT_EQ(holder->source(c.id), cli::ValueSource::CommandLine) << shown;
  }
  // The argument's own word: the last of its occurrences stands, of either form.
  auto jobs =
      command(std::nullopt, std::nullopt)
          .try_parse(std::vector<std::string>{"build", "-j", "2", "--jobs=3", "-j4", "--fast"});
  ASSERT_TRUE(jobs) << diagnostic_form(jobs.error());
  EXPECT_EQ(*jobs->get_many<int>("jobs"), std::vector<int>{4});
  auto fast =
      command(true, std::nullopt).try_parse(std::vector<std::string>{"build", "--fast", "--fast"});
  ASSERT_TRUE(fast) << diagnostic_form(fast.error());
  EXPECT_EQ(fast->get_one<bool>("fast"), std::optional<bool>(true));
}

// Values go to positionals in order, each taking as many as it may while the
// required positionals after it keep their minimums.
struct Positional {
  const char* name;
  // Each positional defaults to exactly one required value, set once.
  cli::ValueRange range = cli::exactly(1);
  bool required = true;
  bool append = false;
};

// The flag `-v` and the option `--level` are there to interleave with positionals. Each
// positional's value name is its id, so errors show "<SRC>" and tests read values by that name.
cli::Command with_positionals(const std::vector<Positional>& positionals) {
  cli::Command command("wc2");
  command.arg(cli::Arg("verbose").short_name(U'v').action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("level").long_name("level").value_parser(
          cli::value_parser_from<int>(cli_test::parse_level)));
  for (const auto& p : positionals) {
    command.arg(cli::Arg(p.name)
                    .value_name(p.name)
                    .num_values(p.range)
                    .required(p.required)
                    .action(p.append ? cli::ArgAction::Append : cli::ArgAction::Set));
  }
  command.freeze();
  return command;
}

struct PlacementCase {
  const std::vector<Positional>* layout;
  // These are the elements after the program name. `placed` is checked only when `kind` is empty,
  // and `fragment` only when `kind` is set.
  std::vector<std::string> elements;                  // after the program name
  std::vector<std::vector<std::string>> placed = {};  // each positional's values, in order
  std::optional<ErrorKind> kind = std::nullopt;
  const char* fragment = "";
};

// Gives each parameter a readable label in test output. For example, `kSourcesDest` with "a b out"
// prints "<SRC>{1,} <DEST> <- a b out". A positional prints "{min,}" only when its maximum exceeds
// 1, followed by "+" when it appends.
void PrintTo(const PlacementCase& c, std::ostream* os) {
  for (const auto& p : *c.layout) {
    *os << (p.required ? "<" : "[") << p.name << (p.required ? ">" : "]");
    if (p.range.max > 1) *os << "{" << p.range.min << ",}" << (p.append ? "+" : "");
    *os << ' ';
  }
  *os << "<-";
  for (const auto& e : c.elements) *os << ' ' << e;
}

const std::vector<Positional> kSourcesDest{{"SRC", cli::at_least(1)}, {"DEST"}};
// The same layout, but `SRC` appends, so its values may resume after an option interrupts them.
const std::vector<Positional> kAppendedSourcesDest{{"SRC", cli::at_least(1), true, true}, {"DEST"}};
const std::vector<Positional> kTwoSourcesDest{{"SRC", cli::at_least(2)}, {"DEST"}};
const std::vector<Positional> kOptionalThenRequired{{"FIRST", cli::exactly(1), false}, {"LAST"}};
const std::vector<Positional> kOneThenMany{{"ONE"}, {"MANY", cli::at_least(1)}};
const std::vector<Positional> kInMidOut{{"IN", cli::at_least(1)}, {"MID"}, {"OUT"}};
// `SOME` is capped at three values and is followed only by an optional positional, which takes
// what is left.
const std::vector<Positional> kUpToThreeThenOptional{{"SOME", cli::between(1, 3)},
                                                     {"REST", cli::at_least(1), false}};

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PlacesValuesOrNamesTheArgumentShortOfThem) {
  const auto& c = GetParam();
  auto command = with_positionals(*c.layout);
  std::vector<std::string> arguments{"wc2"};
  arguments.insert(arguments.end(), c.elements.begin(), c.elements.end());
  auto matches = command.try_parse(arguments);
  if (c.kind) {
    ASSERT_FALSE(matches);
    EXPECT_EQ(matches.error().kind(), *c.kind) << diagnostic_form(matches.error());
    const auto text = cli::plain_text(cli::error_text(matches.error(), command));
    EXPECT_NE(text.find(c.fragment), std::string::npos) << text;
    return;
  }
  ASSERT_TRUE(matches) << diagnostic_form(matches.error());
  // The expected lists must cover every positional of the layout, in order.
  ASSERT_EQ(c.placed.size(), c.layout->size());
  for (std::size_t i = 0; i < c.placed.size(); ++i) {
    EXPECT_EQ(strings(*matches, (*c.layout)[i].name), c.placed[i]) << (*c.layout)[i].name;
  }
}

// With `kSourcesDest`, "a -v b out" ends `SRC`'s single run at "-v", so "b" fills `DEST` and "out"
// is unknown; the appending layout resumes instead. A lone "out" fills `SRC`, so `DEST` is the one
// reported missing. With `kInMidOut`, "a b c" leaves `IN` one value so `MID` and `OUT` keep
// theirs.
INSTANTIATE_TEST_SUITE_P(
    Positionals, PlacementTest,
    testing::Values(
        PlacementCase{&kSourcesDest, {"a", "b", "out"}, {{"a", "b"}, {"out"}}},
        PlacementCase{&kSourcesDest, {"a", "out"}, {{"a"}, {"out"}}},
        PlacementCase{
            &kSourcesDest, {"a", "b", "out", "--level", "3", "-v"}, {{"a", "b"}, {"out"}}},
        PlacementCase{&kSourcesDest, {"--level=3", "a", "b", "out"}, {{"a", "b"}, {"out"}}},
        PlacementCase{&kSourcesDest, {"a", "b", "-v", "out"}, {{"a", "b"}, {"out"}}},
        PlacementCase{&kSourcesDest, {"a", "--", "-b", "out"}, {{"a", "-b"}, {"out"}}},
        // Too few values: the last positionals are the ones missing.
        PlacementCase{&kSourcesDest,
                      {"out"},
                      {},
                      ErrorKind::MissingRequiredArgument,
                      "required argument was not provided: <DEST>\n"},
        PlacementCase{&kSourcesDest,
                      {"a", "-v", "b", "out"},
                      {},
                      ErrorKind::UnknownArgument,
                      "unexpected argument \"out\" found"},
        PlacementCase{&kAppendedSourcesDest, {"a", "-v", "b", "out"}, {{"a", "b"}, {"out"}}},
        PlacementCase{&kAppendedSourcesDest, {"a", "b", "c", "out"}, {{"a", "b", "c"}, {"out"}}},
        PlacementCase{&kTwoSourcesDest, {"a", "b", "out"}, {{"a", "b"}, {"out"}}},
        PlacementCase{&kTwoSourcesDest,
                      {"a", "out"},
                      {},
                      ErrorKind::TooFewValues,
                      "2 values required by '<SRC> <SRC>...'; only 1 was provided"},
        PlacementCase{&kTwoSourcesDest,
                      {"a", "out", "-v"},
                      {},
                      ErrorKind::TooFewValues,
                      "2 values required by '<SRC> <SRC>...'; only 1 was provided"},
        PlacementCase{&kTwoSourcesDest,
                      {"out"},
                      {},
                      ErrorKind::TooFewValues,
                      "2 values required by '<SRC> <SRC>...'; only 1 was provided"},
        PlacementCase{&kOptionalThenRequired, {"x"}, {{}, {"x"}}},
        PlacementCase{&kOptionalThenRequired, {"x", "y"}, {{"x"}, {"y"}}},
        PlacementCase{&kOneThenMany, {"a", "b", "c"}, {{"a"}, {"b", "c"}}},
        PlacementCase{&kOneThenMany,
                      {"a"},
                      {},
                      ErrorKind::MissingRequiredArgument,
                      "not provided: <MANY>...\n"},
        PlacementCase{&kInMidOut, {"a", "b", "c", "d"}, {{"a", "b"}, {"c"}, {"d"}}},
        PlacementCase{&kInMidOut, {"a", "b", "c"}, {{"a"}, {"b"}, {"c"}}},
        PlacementCase{&kInMidOut,
                      {"b", "c"},
                      {},
                      ErrorKind::MissingRequiredArgument,
                      "not provided: <OUT>\n"},
        // Without a required positional after it, a positional takes all it may.
        PlacementCase{&kUpToThreeThenOptional, {"a", "b", "c", "d"}, {{"a", "b", "c"}, {"d"}}},
        PlacementCase{&kUpToThreeThenOptional, {"a", "b"}, {{"a", "b"}, {}}}));

// An element of megabytes (a line of a response file) completes with its
// error, which shows it once, shortened in the middle.
TEST(Parse, TenMegabyteElementsCompleteWithTheirErrors) {
  // `10 << 20` is 10485760 bytes. With "--" in front the element is 10485762 bytes, the count the
  // shortened form reports. It shows the first 256 bytes ("--" plus 254 letters) and the last 256.
  const std::string huge(10 << 20, 'x');
  const std::string option = "--" + huge;
  const std::string shortened =
      "\"--" + std::string(254, 'x') + "\"...\"" + std::string(256, 'x') + "\" (10485762 bytes)";
  auto unknown = parse({"tool", option.c_str(), "in"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind(), ErrorKind::UnknownArgument);
  EXPECT_EQ(cli::plain_text(cli_test::sample_error_text(unknown.error())),
            "error: unexpected argument " + shortened +
                " found\n\nUsage: tool [OPTIONS] <INPUT> [REST]...\n\n"
                "For more information, try '--help'.\n");

  const std::string mode = "--mode=" + huge;
  auto invalid = parse({"tool", mode.c_str(), "in"});
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().kind(), ErrorKind::InvalidValue);
  // A value far too long to show gets no similar-value suggestion.
  EXPECT_FALSE(suggestion_of(invalid.error()));
}

// Every text from outside that an error shows follows one rule: up to 4096
// bytes whole, wherever it stands, beyond that once, shortened, its tips left out.
TEST(Parse, OutsideTextsTooLongToShowWholeAreShownOnce) {
  // "--" plus 4094 letters is exactly 4096 bytes and is shown whole. "--" plus 4095 letters is
  // 4097 bytes and is shortened to 256 bytes at each end. The `group` element is also 4097 bytes.
  const std::string whole(4096 - 2, 'w'), longer(4097 - 2, 'x');
  const std::string long_option = "--" + longer, whole_option = "--" + whole;
  const std::string shortened =
      "\"--" + std::string(254, 'x') + "\"...\"" + std::string(256, 'x') + "\" (4097 bytes)";
  const std::string long_value(4097, 'y');
  const std::string shortened_value =
      "\"" + std::string(256, 'y') + "\"...\"" + std::string(256, 'y') + "\" (4097 bytes)";
  const std::string group = "-v" + std::string(4095, 'x');
  const struct {
    std::vector<std::string> arguments;
    std::string statement;  // what the first line shows, after "error: "
    // "--tag" followed by a whole 4096-byte option gives two tips: the unknown element's own and
    // the attached-form one. "-" plus the longer text is 4096 bytes and keeps its one tip, while
    // the 4097-byte group loses it. Shortened texts show no tips.
    std::size_t tips;
  } cases[] = {
      {{"tool", whole_option, "in"}, "unexpected argument \"" + whole_option + "\" found", 1},
      {{"tool", long_option, "in"}, "unexpected argument " + shortened + " found", 0},
      {{"tool", "--tag", whole_option, "in"},
       "unexpected argument \"" + whole_option + "\" found",
       2},
      // The tip of an unknown first letter repeats the letter alone.
      {{"tool", "-" + longer, "in"}, "unexpected argument \"-x\" found", 1},
      {{"tool", group, "in"}, "unexpected argument \"-x\" found", 0},
      {{"tool", "--tag", long_option, "in"}, "unexpected argument " + shortened + " found", 0},
      {{"tool", "--mode", long_value, "in"},
       "invalid value " + shortened_value + " for '--mode <mode>'",
       0},
      {{"tool", "--level", long_value, "in"},
       "invalid value " + shortened_value + " for '--level <N>': not a number",
       0},
      {{"tool", "--verbose=" + long_value, "in"},
       "unexpected value " + shortened_value + " for '--verbose' found; no more were expected",
       0},
      {{"tool", "\xFF" + long_value},
       "invalid UTF-8 was detected in argument 1: " +
           diagnostic::quote_shortened("\xFF" + long_value),
       0},
  };
  auto command = cli_test::sample_command();
  for (const auto& c : cases) {
    auto matches = command.try_parse(c.arguments);
    ASSERT_FALSE(matches) << c.statement;
    const auto text = cli::plain_text(cli::error_text(matches.error(), command));
    // Only the first line is compared, so the statement must match whole, shortened text included.
    EXPECT_EQ(text.substr(0, text.find('\n')), "error: " + c.statement);
    EXPECT_EQ(tips_in(text), c.tips) << c.statement;
  }
}

TEST(MatchesDeathTest, WrongTypeNamesTheArgument) {
  auto matches = parse({"tool", "in"});
  ASSERT_TRUE(matches);
  // The expected message ends at "std::", so any spelling of the standard string type as the
  // defined type still matches.
  EXPECT_DEATH((void)matches->get_one<int>("input"),
               "Mismatch between definition and access of `input`. Could not downcast to int, "
               "need to downcast to std::");
}

}  // namespace
