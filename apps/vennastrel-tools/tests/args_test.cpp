// Argument lists through the dat2krv declaration: what parses, what fails and how.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vennastrel/diagnostic/form.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;

namespace {

using cli::ErrorKind;
using dat2krv::ArchiveProfile;
using dat2krv::Args;
using dat2krv::parse_hex_u32;

// Each accepted spelling is an optional 0x or 0X prefix, then an optional plus sign after it, then
// hex digits of either case with any number of leading zeros. For example 0xA9B4 = 10·4096 + 9·256
// + 11·16 + 4 = 43444, and 0xFFFFFFFF is the largest value that fits in 32 bits.
TEST(ParseHexU32, AcceptsPrefixSignAndEitherCase) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"A9B4", 43444},
      {"0xA9B4", 43444},
      {"0xa9b4", 43444},
      {"0XA9B4", 43444},
      {"+A9B4", 43444},
      {"0x+A9B4", 43444},
      {"0x0000A9B4", 43444},
      {"0xFFFFFFFF", 4294967295u},
      {"0", 0},
      {"00000000000000001", 1},
      {"0x0", 0},
  };
  // ASSERT_TRUE returns from the test at the first rejected text, so the dereference below never
  // reads an empty result. Streaming the text names the case that failed.
  for (const auto& [text, value] : cases) {
    auto result = parse_hex_u32(text);
    ASSERT_TRUE(result) << text;
    EXPECT_EQ(*result, value) << text;
  }
}

// The message is always `invalid hex u32 "<text>": <reason>`, quoting the whole argument with its
// prefix and sign. Quote and backslash are escaped inside the quotes, as the last case shows. A
// bare prefix counts as empty, but a lone sign, or a minus anywhere, is a bad digit. Overflow is
// found while digits accumulate, before a later bad character is reached: 10000000G fits in eight
// digits and fails on G, while 1000000000G overflows at the ninth digit first.
TEST(ParseHexU32, RejectsWithTheWholeTextQuoted) {
  const std::pair<const char*, const char*> cases[] = {
      {"", R"(invalid hex u32 "": cannot parse integer from empty string)"},
      {"0x", R"(invalid hex u32 "0x": cannot parse integer from empty string)"},
      {"0X", R"(invalid hex u32 "0X": cannot parse integer from empty string)"},
      {"+", R"(invalid hex u32 "+": invalid digit found in string)"},
      {"-", R"(invalid hex u32 "-": invalid digit found in string)"},
      {"0x-", R"(invalid hex u32 "0x-": invalid digit found in string)"},
      {"-1", R"(invalid hex u32 "-1": invalid digit found in string)"},
      {"++1", R"(invalid hex u32 "++1": invalid digit found in string)"},
      {"0x0xA9", R"(invalid hex u32 "0x0xA9": invalid digit found in string)"},
      {"A9 B4", R"(invalid hex u32 "A9 B4": invalid digit found in string)"},
      {"0xG", R"(invalid hex u32 "0xG": invalid digit found in string)"},
      {"1_000", R"(invalid hex u32 "1_000": invalid digit found in string)"},
      {"x1", R"(invalid hex u32 "x1": invalid digit found in string)"},
      {"0x100000000", R"(invalid hex u32 "0x100000000": number too large to fit in target type)"},
      {"100000000", R"(invalid hex u32 "100000000": number too large to fit in target type)"},
      {"10000000G", R"(invalid hex u32 "10000000G": invalid digit found in string)"},
      {"1000000000G", R"(invalid hex u32 "1000000000G": number too large to fit in target type)"},
      {"\"\\", R"(invalid hex u32 "\"\\": invalid digit found in string)"},
  };
  // error() here is the plain message string, compared byte for byte.
  for (const auto& [text, message] : cases) {
    auto result = parse_hex_u32(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error(), message);
  }
}

// The expected outcome of one successful parse. Its defaults match the parser's own, Full and
// 0xA9B4 = 43444, so each case spells out only what differs.
struct Parsed {
  std::vector<std::string> paths;
  ArchiveProfile profile = ArchiveProfile::Full;
  std::uint32_t boot_landblock = 43444;
};

// Copies the literals into owned strings so that the case tables can hold vectors.
std::vector<std::string> list(std::initializer_list<const char*> elements) {
  return {elements.begin(), elements.end()};
}

// Options may come before, between or after the positionals, with the value as the next word or
// after '='. Every positional joins one paths list in order. After "--", dash-led words are paths
// too, and empty strings and "-" are ordinary paths. 0x1234 = 4096 + 512 + 48 + 4 = 4660, and
// FFFFFFFF needs no prefix.
TEST(ParseCommandLine, Successes) {
  const std::pair<std::vector<std::string>, Parsed> cases[] = {
      {list({"dat2krv", "portal.dat", "portal.krv"}), {{"portal.dat", "portal.krv"}}},
      {list({"dat2krv", "--profile", "boot", "--boot-landblock", "0x1234", "portal.dat",
             "portal.krv"}),
       {{"portal.dat", "portal.krv"}, ArchiveProfile::Boot, 4660}},
      {list({"dat2krv", "--profile=boot", "--boot-landblock=0x1234", "portal.dat", "portal.krv"}),
       {{"portal.dat", "portal.krv"}, ArchiveProfile::Boot, 4660}},
      {list({"dat2krv", "a", "b", "c", "--profile", "micro"}),
       {{"a", "b", "c"}, ArchiveProfile::Micro}},
      {list({"dat2krv", "a", "b", "--profile", "pruned", "c", "d"}),
       {{"a", "b", "c", "d"}, ArchiveProfile::Pruned}},
      {list({"dat2krv", "", ""}), {{"", ""}}},
      {list({"dat2krv", "-", "-"}), {{"-", "-"}}},
      {list({"dat2krv", "--", "-portal.dat", "--profile"}), {{"-portal.dat", "--profile"}}},
      {list({"dat2krv", "a.dat", "--", "--bogus"}), {{"a.dat", "--bogus"}}},
      {list({"dat2krv", "--boot-landblock", "FFFFFFFF", "--profile", "full", "a", "b"}),
       {{"a", "b"}, ArchiveProfile::Full, 4294967295u}},
  };
  // arguments[1] labels the case, and the error's diagnostic form explains an unexpected failure.
  for (const auto& [arguments, expected] : cases) {
    auto result = Args::parse_command_line(std::span<const std::string>(arguments));
    ASSERT_TRUE(result) << arguments[1] << ": " << diagnostic_form(result.error());
    EXPECT_EQ(result->paths, expected.paths);
    EXPECT_EQ(result->profile, expected.profile);
    EXPECT_EQ(result->boot_landblock, expected.boot_landblock);
  }
}

// One rejected argument list, with the kind of error it must give and substrings the rendered
// plain text must or must not contain.
struct FailureCase {
  std::vector<std::string> arguments;
  ErrorKind kind;
  std::vector<std::string> fragments;    // each must appear in the plain text
  std::vector<std::string> absent = {};  // none of these may appear
};

// The usage line as it is framed inside an error, with the blank lines around it. Some failures
// show it with [OPTIONS]; others show the options already used in its place.
const std::string kUsageWithOptions =
    "\n\nUsage: dat2krv [OPTIONS] <[NAMESPACE=]DAT ... KRV> <[NAMESPACE=]DAT ... KRV>...\n\n";
// Every error text, whatever its kind, must end with this line.
const std::string kHelpPointer = "\n\nFor more information, try '--help'.\n";

// Each run of positionals between options must hold at least two values. So "a b --profile pruned
// c d" parses, but "a b --profile boot c" and "portal.dat --profile boot portal.krv" fail with too
// few values. A dash-led word, even -h, is never taken as an option's value, and a repeated option
// conflicts even when its value is the same. Suggestions come from similarity, so "Full" and
// "fulll" are offered 'full' while "FULL" and "xyz" are not. A single-dash word is reported by its
// first letter: -portal.dat becomes "-p". Invalid bytes in a reported word appear as the Unicode
// replacement character. A bad value or a short run is reported even when --help follows it.
TEST(ParseCommandLine, Failures) {
  const FailureCase cases[] = {
      {list({"dat2krv"}),
       ErrorKind::MissingRequiredArgument,
       {"<[NAMESPACE=]DAT ... KRV> <[NAMESPACE=]DAT ... KRV>...",
        "\n\nUsage: dat2krv <[NAMESPACE=]DAT ... KRV> <[NAMESPACE=]DAT ... KRV>...\n\n"}},
      {list({"dat2krv", "--profile", "boot"}),
       ErrorKind::MissingRequiredArgument,
       {"Usage: dat2krv --profile <PROFILE> <[NAMESPACE=]DAT"}},
      {list({"dat2krv", "portal.dat"}),
       ErrorKind::TooFewValues,
       {"2 values required", "only 1 was provided", kUsageWithOptions}},
      {list({"dat2krv", "portal.dat", "--profile", "boot", "portal.krv"}),
       ErrorKind::TooFewValues,
       {"only 1 was provided"}},
      {list({"dat2krv", "a", "b", "--profile", "boot", "c"}), ErrorKind::TooFewValues, {}},
      {list({"dat2krv", "--profile", "Full", "a", "b"}),
       ErrorKind::InvalidValue,
       {"invalid value \"Full\" for '--profile <PROFILE>'",
        "[possible values: pruned, full, micro, boot]", "tip: a similar value exists: 'full'"},
       {"Usage:"}},
      {list({"dat2krv", "--profile", "FULL", "a", "b"}), ErrorKind::InvalidValue, {}, {"tip:"}},
      {list({"dat2krv", "--profile", "xyz", "a", "b"}), ErrorKind::InvalidValue, {}, {"tip:"}},
      {list({"dat2krv", "--profile", "fulll", "a", "b"}),
       ErrorKind::InvalidValue,
       {"tip: a similar value exists: 'full'"}},
      {list({"dat2krv", "--profile=", "a", "b"}),
       ErrorKind::InvalidValue,
       {"'--profile <PROFILE>'", "[possible values: pruned, full, micro, boot]"}},
      {list({"dat2krv", "--profile=fu\xFFll", "a", "b"}),
       ErrorKind::InvalidValue,
       {"invalid value \"fu\xEF\xBF\xBDll\""}},
      {list({"dat2krv", "a", "b", "--profile"}),
       ErrorKind::InvalidValue,
       {"a value is required for '--profile <PROFILE>' but none was supplied",
        "[possible values: pruned, full, micro, boot]"}},
      {list({"dat2krv", "--profile", "--boot-landblock", "1", "a", "b"}),
       ErrorKind::InvalidValue,
       {"'--profile <PROFILE>' but none was supplied"}},
      {list({"dat2krv", "--boot-landblock", "--profile", "full", "a", "b"}),
       ErrorKind::InvalidValue,
       {"'--boot-landblock <BOOT_LANDBLOCK>' but none was supplied"},
       {"possible values"}},
      {list({"dat2krv", "--boot-landblock", "0xG", "a", "b"}),
       ErrorKind::ValueValidation,
       {"invalid value \"0xG\" for '--boot-landblock <BOOT_LANDBLOCK>': "
        "invalid hex u32 \"0xG\": invalid digit found in string",
        kHelpPointer},
       {"Usage:"}},
      {list({"dat2krv", "--boot-landblock=-1", "a", "b"}),
       ErrorKind::ValueValidation,
       {"invalid hex u32 \"-1\": invalid digit found in string"}},
      {list({"dat2krv", "--boot-landblock", "0x100000000", "a", "b"}),
       ErrorKind::ValueValidation,
       {"number too large to fit in target type"}},
      {list({"dat2krv", "--boot-landblock", "", "a", "b"}),
       ErrorKind::ValueValidation,
       {"cannot parse integer from empty string"}},
      {list({"dat2krv", "--boot-landblock", "\xFF", "a", "b"}),
       ErrorKind::InvalidUtf8,
       {kUsageWithOptions}},
      {list({"dat2krv", "a", "b\xC0"}), ErrorKind::InvalidUtf8, {kUsageWithOptions}},
      {list({"dat2krv", "--", "a", "\xFF"}), ErrorKind::InvalidUtf8, {}},
      {list({"dat2krv", "--profile", "full", "--profile", "boot", "a", "b"}),
       ErrorKind::ArgumentConflict,
       {"the argument '--profile <PROFILE>' cannot be used multiple times", kUsageWithOptions}},
      {list({"dat2krv", "--boot-landblock=1", "a", "b", "--boot-landblock=1"}),
       ErrorKind::ArgumentConflict,
       {"'--boot-landblock <BOOT_LANDBLOCK>'"}},
      {list({"dat2krv", "--profle", "a", "b"}),
       ErrorKind::UnknownArgument,
       {"\"--profle\"", "tip: a similar argument exists: '--profile'",
        "Usage: dat2krv --profile <PROFILE> <[NAMESPACE"},
       {"as a value"}},
      {list({"dat2krv", "a", "b", "--boot=3"}),
       ErrorKind::UnknownArgument,
       {"\"--boot\"", "'--boot-landblock'",
        "Usage: dat2krv --boot-landblock <BOOT_LANDBLOCK> <[NAMESPACE"}},
      // Its names, as its values, are suggested by similarity alone.
      {list({"dat2krv", "--PROFILE", "full", "a", "b"}),
       ErrorKind::UnknownArgument,
       {"tip: to pass '--PROFILE' as a value, use '-- --PROFILE'", kUsageWithOptions},
       {"similar"}},
      {list({"dat2krv", "--bogus", "a", "b"}),
       ErrorKind::UnknownArgument,
       {"\"--bogus\"", "tip: to pass '--bogus' as a value, use '-- --bogus'", kUsageWithOptions},
       {"similar"}},
      {list({"dat2krv", "--profile", "--bogus"}),
       ErrorKind::UnknownArgument,
       {"\"--bogus\"", "Usage: dat2krv --profile <PROFILE> <"}},
      {list({"dat2krv", "-portal.dat", "b"}),
       ErrorKind::UnknownArgument,
       {"\"-p\"", "tip: to pass '-p' as a value, use '-- -p'", kUsageWithOptions}},
      {list({"dat2krv", "a", "b", "-x"}),
       ErrorKind::UnknownArgument,
       {"\"-x\"", "use '-- -x'", kUsageWithOptions}},
      // What a long name follows counts as used, positionals too; a short letter counts nothing.
      {list({"dat2krv", "a", "b", "--bogus"}),
       ErrorKind::UnknownArgument,
       {"\n\nUsage: dat2krv <[NAMESPACE"},
       {"[OPTIONS]"}},
      {list({"dat2krv", "--profile", "full", "-x", "a", "b"}),
       ErrorKind::UnknownArgument,
       {kUsageWithOptions},
       {"Usage: dat2krv --profile"}},
      {list({"dat2krv", "--\xFF", "a", "b"}), ErrorKind::UnknownArgument, {"\"--\xEF\xBF\xBD\""}},
      {list({"dat2krv", "-\xFF", "a", "b"}),
       ErrorKind::UnknownArgument,
       {"\"-\xEF\xBF\xBD\"", "use '-- -\xEF\xBF\xBD'"}},
      {list({"dat2krv", "--help=now"}), ErrorKind::TooManyValues, {"\"now\"", "'--help'"}},
      {list({"dat2krv", "portal.dat", "--help"}), ErrorKind::TooFewValues, {}},
      {list({"dat2krv", "--profile", "Full", "--help"}), ErrorKind::InvalidValue, {}},
      {list({"dat2krv", "--profile", "-h"}), ErrorKind::InvalidValue, {"none was supplied"}},
  };
  for (const auto& c : cases) {
    // The label is the first argument after the program name, or the program name alone when there
    // is nothing else.
    const auto shown = c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0];
    auto result = Args::parse_command_line(std::span<const std::string>(c.arguments));
    ASSERT_FALSE(result) << shown;
    EXPECT_EQ(result.error().kind(), c.kind) << shown << ": " << diagnostic_form(result.error());
    // The error is rendered with a freshly built declaration, as displayed() does in the help
    // tests, and then stripped to plain text.
    const auto text = cli::plain_text(cli::error_text(result.error(), Args::build_command()));
    // These three checks hold for every failure: the fixed prefix, the fixed closing line, and no
    // escape character left in the plain form.
    EXPECT_TRUE(text.starts_with("error: ")) << text;
    EXPECT_TRUE(text.ends_with(kHelpPointer)) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    for (const auto& fragment : c.fragments) {
      EXPECT_NE(text.find(fragment), std::string::npos)
          << shown << ": wanted " << fragment << " in\n"
          << text;
    }
    for (const auto& fragment : c.absent) {
      EXPECT_EQ(text.find(fragment), std::string::npos)
          << shown << ": unwanted " << fragment << " in\n"
          << text;
    }
  }
}

// An error holds what went wrong; the declaration it is shown for gives its
// help flag, usage line and automatic colour.
TEST(ParseCommandLine, ErrorsShowTheHelpFlagUsageAndColourOfTheDeclaration) {
  // An initializer list of literals is accepted directly, without building a vector first.
  auto result = Args::parse_command_line({"dat2krv", "--bogus"});
  ASSERT_FALSE(result);
  // facts<T>() gives the kind-specific payload, or null when the error is of another kind. The
  // payload keeps the raw word exactly as the user typed it.
  const auto* unknown = result.error().facts<cli::UnknownArgument>();
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->argument, "--bogus");
  EXPECT_EQ(result.error().program(), "dat2krv");
  const auto command = Args::build_command();
  // The colour choice comes from the declaration the error is shown with, not from the error
  // itself.
  EXPECT_EQ(cli::command_of(result.error(), command).color(), cli::ColorChoice::Auto);
  const auto text = cli::plain_text(cli::error_text(result.error(), command));
  EXPECT_NE(text.find("\n\nUsage: dat2krv "), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(kHelpPointer)) << text;
  // Searching from at + 1 moves past each match, so every tip line is counted once. For --bogus
  // only the "as a value" tip is expected; no similar-name tip is added.
  std::size_t tips = 0;
  for (auto at = text.find("\n  tip: "); at != std::string::npos;
       at = text.find("\n  tip: ", at + 1)) {
    ++tips;
  }
  EXPECT_EQ(tips, 1u) << text;
}

// from_matches takes "paths" out of the matches before it fails on the missing profile, so a
// partial failure still consumes earlier entries. With a fresh declaration the usage shows the
// declared name vennastrel-tools rather than a name from the arguments.
TEST(FromMatches, MissingValuesAreFramedWithAFreshDeclaration) {
  cli::Matches matches;
  matches.insert<std::string>("paths", {"a", "b"});
  auto result = Args::from_matches(matches);
  ASSERT_FALSE(result);
  EXPECT_FALSE(matches.contains("paths"));
  auto fresh = Args::build_command();
  EXPECT_EQ(
      cli::plain_text(cli::error_text(result.error(), fresh)),
      "error: the following required argument was not provided: profile\n"
      "\n"
      "Usage: vennastrel-tools [OPTIONS] <[NAMESPACE=]DAT ... KRV> <[NAMESPACE=]DAT ... KRV>...\n"
      "\n"
      "For more information, try '--help'.\n");
  // The error carries only its bare message; the usage line and the closing pointer are added when
  // it is framed.
  EXPECT_EQ(plain_text(cli::frame_error_message(
                "the following required argument was not provided: profile", fresh)),
            cli::plain_text(cli::error_text(result.error(), fresh)));

  // No paths entry is inserted here, yet the reported missing argument is boot_landblock.
  cli::Matches without_landblock;
  without_landblock.insert<ArchiveProfile>("profile", {ArchiveProfile::Boot});
  auto second = Args::from_matches(without_landblock);
  ASSERT_FALSE(second);
  ASSERT_TRUE(second.error().message());
  EXPECT_EQ(*second.error().message(),
            "the following required argument was not provided: boot_landblock");
}

// A successful conversion removes all three entries. profile was not given, so the one taken out
// is the declared default.
TEST(FromMatches, MovesTheValuesOut) {
  auto command = Args::build_command();
  const auto arguments = list({"dat2krv", "x", "y"});
  auto matches = command.try_parse(arguments);
  ASSERT_TRUE(matches);
  EXPECT_EQ(matches->source("profile"), cli::ValueSource::Default);
  auto args = Args::from_matches(*matches);
  ASSERT_TRUE(args);
  EXPECT_FALSE(matches->contains("paths"));
  EXPECT_FALSE(matches->contains("profile"));
  EXPECT_FALSE(matches->contains("boot_landblock"));
}

// profile stored as std::string instead of the enum is treated as a declaration error. The process
// stops instead of an error being returned.
TEST(FromMatchesDeathTest, ReadingUnderTheWrongTypeStopsTheProcess) {
  cli::Matches matches;
  matches.insert<std::string>("profile", {"full"});
  EXPECT_DEATH((void)Args::from_matches(matches),
               "Mismatch between definition and access of `profile`. Could not downcast to "
               "vennastrel::ArchiveProfile, need to downcast to std::");
}

// Eight threads each build the declaration at once. Each writes only its own slot, and the inner
// scope joins every jthread before the results are read. A command with an empty name only sizes
// the vector.
TEST(BuildCommand, DeclarationsAreEqualAcrossCallsAndThreads) {
  const auto reference = Args::build_command();
  std::vector<cli::Command> built(8, cli::Command(""));
  std::vector<const std::string*> defaults(built.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < built.size(); ++i) {
      threads.emplace_back([&, i] {
        built[i] = Args::build_command();
        defaults[i] = &dat2krv::default_profile_text();
      });
    }
  }
  for (std::size_t i = 0; i < built.size(); ++i) {
    EXPECT_TRUE(built[i] == reference);
    // default_profile_text() returns a reference to one shared string, so every thread sees the
    // same address.
    EXPECT_EQ(defaults[i], defaults[0]);  // one text, shared
    EXPECT_EQ(built[i].find("profile")->defaults(), std::vector<std::string>{"full"});
  }
  // The reference declaration must come back frozen and without declaration problems.
  EXPECT_TRUE(reference.is_frozen());
  EXPECT_EQ(reference.problems(), std::vector<cli::DeclarationProblem>{});
}

}  // namespace
