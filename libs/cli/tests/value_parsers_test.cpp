// The stock value parsers, through a real parse so that the messages are the
// ones a user reads.
#include "vennastrel/cli/value_parsers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/diagnostic/quote.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;
namespace fallible = vennastrel::fallible;

namespace {

// Parses `--value TEXT` with `parser`; the value, or the plain error text's first line.
template <typename T>
fallible::Result<T, std::string> parse_with(cli::ValueParser parser, std::string text) {
  // A fresh command is built for every row, so no state carries over from one parse to the next;
  // it is frozen before parsing, as every command in this file is.
  cli::Command command("tool");
  // The value name "V" reappears as "'--value <V>'" in the expected message that invalid() builds,
  // so the two must change together.
  command.arg(cli::Arg("value").long_name("value").value_name("V").value_parser(std::move(parser)))
      .freeze();
  // Attached, so that a value starting with "-" is read as the value.
  const std::vector<std::string> line{"tool", "--value=" + std::move(text)};
  auto matches = command.try_parse(line);
  if (!matches) {
    // The error is rendered the way a user sees it, with plain_text dropping styling, and only the
    // text before the first newline is kept. Any later lines therefore never enter the comparison.
    const auto rendered = cli::plain_text(cli::error_text(matches.error(), command));
    return fallible::fail(rendered.substr(0, rendered.find('\n')));
  }
  // T must be the type the parser produces, since the stored value is read back with get_one<T>
  // and dereferenced.
  return *matches->get_one<T>("value");
}

// This builds the whole first line of an expected failure. The quoting comes from
// diagnostic::quote, so the expectation follows the library's quoting even for empty or unusual
// text.
std::string invalid(const std::string& value, const std::string& cause) {
  return "error: invalid value " + diagnostic::quote(value) + " for '--value <V>': " + cause;
}

template <typename T>
struct Row {
  std::string text;
  // The value is left empty in rows that must fail. Their cause keeps the empty default in rows
  // that succeed, because only failing rows read it.
  std::optional<T> value;  // absent: the parse fails with `cause`
  std::string cause = {};
};

template <typename T>
void expect_rows(const cli::ValueParser& parser, const std::vector<Row<T>>& rows) {
  // Each ASSERT stops the test at the first row whose outcome is wrong, before the wrong side of
  // the result is dereferenced or asked for its error. Streaming the row text names the input that
  // broke.
  for (const auto& row : rows) {
    const auto result = parse_with<T>(parser, row.text);
    if (row.value) {
      ASSERT_TRUE(result) << row.text << ": " << result.error();
      EXPECT_EQ(*result, *row.value) << row.text;
    } else {
      ASSERT_FALSE(result) << row.text;
      EXPECT_EQ(result.error(), invalid(row.text, row.cause)) << row.text;
    }
  }
}

// With no bounds given, each type reports its own limits. Every width is checked at both ends and
// one step past each end. A leading "+", leading zeros ("007" reads as 7) and "-0" (0 even for
// unsigned types) are all accepted.
TEST(IntegerParser, EveryWidthReadsItsRangeAndNamesItOutside) {
  expect_rows<std::int8_t>(cli::integer_parser<std::int8_t>(),
                           {{"-128", -128},
                            {"127", 127},
                            {"+5", 5},
                            {"-0", 0},
                            {"128", {}, "too large; the maximum is 127"},
                            {"-129", {}, "too small; the minimum is -128"}});
  expect_rows<std::uint8_t>(cli::integer_parser<std::uint8_t>(),
                            {{"255", 255},
                             {"007", 7},
                             {"-0", 0},
                             {"256", {}, "too large; the maximum is 255"},
                             {"-1", {}, "too small; the minimum is 0"}});
  expect_rows<std::int16_t>(cli::integer_parser<std::int16_t>(),
                            {{"-32768", -32768},
                             {"32768", {}, "too large; the maximum is 32767"},
                             {"-32769", {}, "too small; the minimum is -32768"}});
  expect_rows<std::uint32_t>(
      cli::integer_parser<std::uint32_t>(),
      {{"4294967295", 4294967295u}, {"4294967296", {}, "too large; the maximum is 4294967295"}});
  // The magnitude of "-9223372036854775808" is one more than the largest int64, yet it must parse
  // exactly to the minimum.
  expect_rows<std::int64_t>(
      cli::integer_parser<std::int64_t>(),
      {{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
       {"9223372036854775808", {}, "too large; the maximum is 9223372036854775807"},
       {"-9223372036854775809", {}, "too small; the minimum is -9223372036854775808"}});
  // Text far beyond 64 bits is still sorted by its sign, so a huge negative number is "too small"
  // against an unsigned minimum of 0.
  expect_rows<std::uint64_t>(
      cli::integer_parser<std::uint64_t>(),
      {{"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
       {"99999999999999999999999", {}, "too large; the maximum is 18446744073709551615"},
       {"-99999999999999999999999", {}, "too small; the minimum is 0"}});
}

TEST(IntegerParser, TextThatIsNoNumber) {
  // Every input that is not an optional single sign followed by decimal digits fails with one
  // shared cause. This includes empty text, a bare sign, doubled signs, a decimal point,
  // surrounding spaces and a hex prefix.
  expect_rows<int>(cli::integer_parser<int>(), {{"", {}, "expected a whole number"},
                                                {"-", {}, "expected a whole number"},
                                                {"+", {}, "expected a whole number"},
                                                {"+-1", {}, "expected a whole number"},
                                                {"--1", {}, "expected a whole number"},
                                                {"1.5", {}, "expected a whole number"},
                                                {" 1", {}, "expected a whole number"},
                                                {"1 ", {}, "expected a whole number"},
                                                {"0x10", {}, "expected a whole number"},
                                                {"١", {}, "expected a whole number"}});
}

TEST(IntegerParser, BoundsAreInclusiveAndNamed) {
  // Both declared bounds are inclusive. Text that overflows int is still reported against the
  // declared bound (64 or 1), not against int's own limits.
  expect_rows<int>(cli::integer_parser<int>({.min = 1, .max = 64}),
                   {{"1", 1},
                    {"64", 64},
                    {"0", {}, "too small; the minimum is 1"},
                    {"65", {}, "too large; the maximum is 64"},
                    {"99999999999", {}, "too large; the maximum is 64"},
                    {"-99999999999", {}, "too small; the minimum is 1"}});
  // When only a minimum is declared, the maximum falls back to the type's limit.
  expect_rows<unsigned>(cli::integer_parser<unsigned>({.min = 1}),
                        {{"0", {}, "too small; the minimum is 1"},
                         {"4294967296", {}, "too large; the maximum is 4294967295"}});
}

// A unit names what the bounds count, in the singular for exactly one.
TEST(Bounds, TheUnitNamesWhatTheyCount) {
  const cli::Unit threads{"thread", "threads"};
  // The unit's first entry is used for a bound of exactly 1, giving "1 thread", and its second for
  // other counts, giving "2 threads". A two-entry unit adds nothing to the not-a-number message,
  // as "x" shows.
  expect_rows<std::uint8_t>(
      cli::integer_parser<std::uint8_t>({.min = 1, .max = 1, .unit = threads}),
      {{"1", 1},
       {"0", {}, "too small; the minimum is 1 thread"},
       {"2", {}, "too large; the maximum is 1 thread"},
       {"-1", {}, "too small; the minimum is 1 thread"},
       {"x", {}, "expected a whole number"}});
  // A third unit entry supplies the noun for the not-a-number message, "of runs". The bound
  // messages still use the first two entries.
  expect_rows<std::int64_t>(
      cli::integer_parser<std::int64_t>({.unit = {"run", "runs", "runs"}}),
      {{"99999999999999999999", {}, "too large; the maximum is 9223372036854775807 runs"},
       {"", {}, "expected a whole number of runs"}});
  expect_rows<std::size_t>(cli::integer_parser<std::size_t>({.min = 2, .unit = threads}),
                           {{"1", {}, "too small; the minimum is 2 threads"}});
  const cli::Unit seconds{"s", "s", "seconds"};
  // Here the bounds print with "s" while the not-a-number message says "seconds". "1e-400"
  // underflows to zero and "inf" is infinite; each is judged against the declared bounds, not
  // rejected as out of range. A suffix such as "2s" is not accepted.
  expect_rows<double>(cli::floating_parser<double>({.min = 0.001, .max = 86400, .unit = seconds}),
                      {{"0.001", 0.001},
                       {"-0", {}, "too small; the minimum is 0.001 s"},
                       {"1e-400", {}, "too small; the minimum is 0.001 s"},
                       {"inf", {}, "too large; the maximum is 86400 s"},
                       {"2s", {}, "expected a number of seconds"}});
  // 1.0f prints as "1", so bounds are printed without trailing zeros.
  expect_rows<float>(cli::floating_parser<float>({.max = 1.0f, .unit = {"metre", "metres"}}),
                     {{"1.5", {}, "too large; the maximum is 1 metre"}});
}

TEST(FloatingParser, FiniteNumbersWithinBounds) {
  // Underflow to zero is accepted when 0 lies within the bounds. Long digit strings are judged by
  // their magnitude, so 0.(400 zeros)1e999, about 1e598, is too large. "nan" and hex floats are
  // rejected as not numbers.
  expect_rows<double>(cli::floating_parser<double>({.min = 0.0, .max = 1.0}),
                      {{"0.25", 0.25},
                       {"+1", 1.0},
                       {"1e-1", 0.1},
                       {"1e-999", 0.0},
                       {"0." + std::string(400, '0') + "1", 0.0},
                       {"0." + std::string(400, '0') + "1e5", 0.0},
                       {"1.5", {}, "too large; the maximum is 1"},
                       {"-0.5", {}, "too small; the minimum is 0"},
                       {"inf", {}, "too large; the maximum is 1"},
                       {"-inf", {}, "too small; the minimum is 0"},
                       {"1e999", {}, "too large; the maximum is 1"},
                       {"1" + std::string(400, '0'), {}, "too large; the maximum is 1"},
                       {"1" + std::string(400, '0') + "e-5", {}, "too large; the maximum is 1"},
                       {"0." + std::string(400, '0') + "1e999", {}, "too large; the maximum is 1"},
                       {"-1e999", {}, "too small; the minimum is 0"},
                       {"nan", {}, "expected a number"},
                       {"", {}, "expected a number"},
                       {"0.5x", {}, "expected a number"},
                       {"+-1", {}, "expected a number"},
                       {"0x1p3", {}, "expected a number"}});
  // Without a declared maximum, a value past float's range (1e39) or an infinity gets the
  // range-of-type cause instead of naming a bound. With a declared bound, as for double above,
  // "inf" names that bound.
  expect_rows<float>(cli::floating_parser<float>({.min = 2.0f}),
                     {{"2", 2.0f},
                      {"1", {}, "too small; the minimum is 2"},
                      {"1e39", {}, "out of the range of the number type"},
                      {"inf", {}, "out of the range of the number type"}});
  // The same holds at the other end: only a maximum is declared, so "-1e999" has no minimum to
  // name.
  expect_rows<double>(cli::floating_parser<double>({.max = -1.0}),
                      {{"0", {}, "too large; the maximum is -1"},
                       {"-1e999", {}, "out of the range of the number type"}});
}

TEST(BooleanParser, TheUsualSpellings) {
  // Spellings are case-sensitive, so "True" fails. The message lists all eight accepted spellings.
  expect_rows<bool>(cli::boolean_parser(),
                    {{"true", true},
                     {"yes", true},
                     {"on", true},
                     {"1", true},
                     {"false", false},
                     {"no", false},
                     {"off", false},
                     {"0", false},
                     {"True", {}, "expected one of true, false, yes, no, on, off, 1 or 0"},
                     {"", {}, "expected one of true, false, yes, no, on, off, 1 or 0"}});
}

TEST(PathParser, TakesAnyBytes) {
  // Taking each element as a std::string means the literal holding raw bytes is converted once,
  // before it is passed to the parser.
  for (const std::string text : {"plain.dat", "", "\xFF\xFE.dat", "a b/c", "-"}) {
    const auto path = parse_with<std::filesystem::path>(cli::path_parser(), text);
    ASSERT_TRUE(path) << path.error();
    // Every input, including empty text, a lone "-" and raw bytes, must come back byte-for-byte as
    // the path's native string.
    EXPECT_EQ(path->native(), text);
  }
}

// The hint an argument declares wins over its parser's; an argument that takes no values has none.
TEST(ValueHint, DeclaredOrImpliedByTheParser) {
  using cli::ValueHint;
  // The declared hint is kept even when set after a path parser (Executable), and otherwise the
  // parser's hint applies. A SetTrue argument takes no value, so its declared File hint gives way
  // to Unknown.
  const std::pair<cli::Arg, ValueHint> rows[] = {
      {cli::Arg("a").long_name("a"), ValueHint::Unknown},
      {cli::Arg("a").long_name("a").value_hint(ValueHint::Directory), ValueHint::Directory},
      {cli::Arg("a").value_hint(ValueHint::Url), ValueHint::Url},
      {cli::Arg("a").long_name("a").value_parser(cli::path_parser()), ValueHint::File},
      {cli::Arg("a").value_parser(cli::path_parser()).value_hint(ValueHint::Executable),
       ValueHint::Executable},
      {cli::Arg("a").long_name("a").value_parser(cli::integer_parser<int>()), ValueHint::Other},
      {cli::Arg("a").value_parser(cli::text_value_parser().with_value_hint(ValueHint::Hostname)),
       ValueHint::Hostname},
      {cli::Arg("a").long_name("a").action(cli::ArgAction::SetTrue).value_hint(ValueHint::File),
       ValueHint::Unknown},
  };
  // The cast labels a failing row by its expected hint.
  for (const auto& [arg, hint] : rows) EXPECT_EQ(arg.value_hint(), hint) << static_cast<int>(hint);
  EXPECT_NE(cli::Arg("a").value_hint(ValueHint::User), cli::Arg("a").value_hint(ValueHint::Other));
  // An argument whose File hint comes from its parser compares equal to one that declares File
  // outright.
  EXPECT_EQ(cli::Arg("a").value_parser(cli::path_parser()),
            cli::Arg("a").value_parser(cli::path_parser()).value_hint(ValueHint::File));
}

// Hidden is spelled "secret" in the table below, so the accepted text need not match the
// enumerator name.
enum class Shade : std::uint8_t { Light, Dark, Hidden };

TEST(Enumeration, OneTableGivesValuesHelpAndTypedValue) {
  // Each entry is given as text, value, optional help and an optional hidden flag.
  const cli::Enumeration<Shade> shades{{"light", Shade::Light},
                                       {"dark", Shade::Dark, "Easier on the eyes at night"},
                                       {"secret", Shade::Hidden, "", true}};
  // possible_values keeps table order and defaults to empty help and not hidden.
  EXPECT_EQ(shades.possible_values(),
            (std::vector<cli::PossibleValue>{{"light", "", false},
                                             {"dark", "Easier on the eyes at night", false},
                                             {"secret", "", true}}));
  EXPECT_EQ(shades.text_of(Shade::Dark), "dark");

  cli::Command command("tool");
  // The listed values and the parser both come from the one table, so what help shows and what
  // parsing accepts stay in step.
  command
      .arg(cli::Arg("shade")
               .long_name("shade")
               .value_name("SHADE")
               .possible_values(shades.possible_values())
               .value_parser(shades.parser()))
      .freeze();
  // "secret" still parses, since being hidden affects only what is listed.
  for (const auto& [text, shade] :
       {std::pair{"light", Shade::Light}, {"dark", Shade::Dark}, {"secret", Shade::Hidden}}) {
    // The value is given as a separate word here, unlike the attached form in parse_with.
    const std::vector<std::string> line{"tool", "--shade", text};
    auto matches = command.try_parse(line);
    ASSERT_TRUE(matches) << text;
    EXPECT_EQ(*matches->get_one<Shade>("shade"), shade) << text;
  }
  const std::vector<std::string> wrong{"tool", "--shade", "dakr"};
  auto error = command.try_parse(wrong);
  ASSERT_FALSE(error);
  const auto text = cli::plain_text(cli::error_text(error.error(), command));
  // The hidden "secret" is left out of the listed possible values.
  EXPECT_NE(text.find("[possible values: light, dark]"), std::string::npos) << text;
  // "dakr" differs from "dark" by two swapped letters, and the error must suggest the listed value
  // it resembles.
  EXPECT_NE(text.find("a similar value exists: 'dark'"), std::string::npos) << text;
}

}  // namespace
