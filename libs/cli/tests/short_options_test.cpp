// Every form of short options, on a declaration with letters: a letter and
// its value, attached or in the next element, groups of flags ending in a
// letter that takes a value, and letters that name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;

namespace {

// Four arguments: "verbose" has a letter and a long name, "extract" has a letter only, "profile"
// takes one value from "full" or "fast", and "file" is the single optional positional. The usage
// line "pack [OPTIONS] [FILE]" in the error texts comes from this shape.
cli::Command letters_command() {
  cli::Command command("pack");
  command.about("Packs files")
      .arg(
          cli::Arg("verbose").short_name(U'v').long_name("verbose").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("extract").short_name(U'x').action(cli::ArgAction::SetTrue).help("Unpack"))
      .arg(cli::Arg("profile")
               .short_name(U'p')
               .long_name("profile")
               .value_name("PROFILE")
               .possible_values({{"full", "", false}, {"fast", "", false}})
               .help("What to keep"))
      .arg(cli::Arg("file").value_name("FILE"));
  command.freeze();
  return command;
}

// The expected result of one line. Strings are compared through value_or(""), so an empty string
// stands for an argument that got no value.
struct Outcome {
  bool verbose = false;
  bool extract = false;
  std::string profile;  // empty: none
  std::string file;
};

// Each case is read as one group. For example, "-vxpfast" sets v and x, then p takes the rest of
// the element, "fast", as its value, and "a" goes to the positional. In "-xp=fast", the "=" after
// p is dropped from the value.
TEST(ShortOptions, EveryFormOfALetterAndItsValue) {
  const struct {
    std::vector<std::string> line;
    Outcome outcome;
  } cases[] = {
      {{"pack", "-p", "full"}, {false, false, "full", ""}},
      {{"pack", "-pfull"}, {false, false, "full", ""}},
      {{"pack", "-p=full"}, {false, false, "full", ""}},
      {{"pack", "-vxp", "full"}, {true, true, "full", ""}},
      {{"pack", "-vxpfast", "a"}, {true, true, "fast", "a"}},
      {{"pack", "-xp=fast", "a"}, {false, true, "fast", "a"}},
      {{"pack", "-xv", "-p", "fast", "a"}, {true, true, "fast", "a"}},
      {{"pack", "a", "-v"}, {true, false, "", "a"}},
      // No letter is a digit: a negative number is the value of the positional next.
      {{"pack", "-5"}, {false, false, "", "-5"}},
      {{"pack", "-vx", "-1.5"}, {true, true, "", "-1.5"}},
  };
  const auto command = letters_command();
  for (const auto& c : cases) {
    const auto shown = c.line[1];
    // ASSERT rather than EXPECT, so a failed parse stops the case before the dereferences below
    // touch an empty result.
    auto matches = command.try_parse(c.line);
    ASSERT_TRUE(matches) << shown << ": " << diagnostic_form(matches.error());
    // The flags are dereferenced without a check: every outcome above expects them present, with
    // false when the letter was absent.
    EXPECT_EQ(*matches->get_one<bool>("verbose"), c.outcome.verbose) << shown;
    EXPECT_EQ(*matches->get_one<bool>("extract"), c.outcome.extract) << shown;
    EXPECT_EQ(matches->get_one<std::string>("profile").value_or(""), c.outcome.profile) << shown;
    EXPECT_EQ(matches->get_one<std::string>("file").value_or(""), c.outcome.file) << shown;
  }
}

// Texts are compared after plain_text, so only the words are checked, not styles. Most end with
// the usage line and the shared "more" trailer. The missing-value case instead lists the possible
// values, and so does the invalid-value case, which then adds a tip.
TEST(ShortOptions, WrongLettersAndValuesSayWhatIsWrong) {
  const std::string more = "\n\nFor more information, try '--help'.\n";
  const struct {
    std::vector<std::string> line;
    cli::ErrorKind kind;
    std::string text;
  } cases[] = {
      // The tip passes the whole group as a value, not the one letter.
      {{"pack", "-vqx"},
       cli::ErrorKind::UnknownArgument,
       "error: unexpected argument \"-q\" found\n\n  tip: to pass '-vqx' as a value, use '-- "
       "-vqx'\n\nUsage: pack [OPTIONS] [FILE]" +
           more},
      {{"pack", "-q"},
       cli::ErrorKind::UnknownArgument,
       "error: unexpected argument \"-q\" found\n\n  tip: to pass '-q' as a value, use '-- "
       "-q'\n\nUsage: pack [OPTIONS] [FILE]" +
           more},
      // "=" after a flag's letter gives the flag a value, which it does not take.
      {{"pack", "-v=yes"},
       cli::ErrorKind::TooManyValues,
       "error: unexpected value \"yes\" for '--verbose' found; no more were "
       "expected\n\nUsage: pack [OPTIONS] [FILE]" +
           more},
      {{"pack", "-xv=", "a"},
       cli::ErrorKind::TooManyValues,
       "error: unexpected value \"\" for '--verbose' found; no more were expected\n\nUsage: pack "
       "[OPTIONS] [FILE]" +
           more},
      {{"pack", "-vp"},
       cli::ErrorKind::InvalidValue,
       "error: a value is required for '--profile <PROFILE>' but none was supplied\n  [possible "
       "values: full, fast]" +
           more},
      {{"pack", "-vpfull=x"},
       cli::ErrorKind::InvalidValue,
       "error: invalid value \"full=x\" for '--profile <PROFILE>'\n  [possible values: full, "
       "fast]\n\n  tip: a similar value exists: 'full'" +
           more},
      // Nothing awaits a value: a negative number is an unknown letter.
      {{"pack", "a", "-5"},
       cli::ErrorKind::UnknownArgument,
       "error: unexpected argument \"-5\" found\n\n  tip: to pass '-5' as a value, use '-- "
       "-5'\n\nUsage: pack [OPTIONS] [FILE]" +
           more},
      {{"pack", "-x", "-x"},
       cli::ErrorKind::ArgumentConflict,
       "error: the argument '-x' cannot be used multiple times\n\nUsage: pack [OPTIONS] [FILE]" +
           more},
  };
  const auto command = letters_command();
  for (const auto& c : cases) {
    const auto shown = c.line[1];
    // Parses the same frozen command for every case, so nothing one case leaves behind may change
    // the next.
    auto matches = command.try_parse(c.line);
    ASSERT_FALSE(matches) << shown;
    EXPECT_EQ(matches.error().kind(), c.kind) << shown << ": " << diagnostic_form(matches.error());
    EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), command)), c.text) << shown;
  }
}

// Short help puts each letter before its long name and aligns the help column to the widest entry,
// "-p, --profile <PROFILE>", plus two spaces. "--verbose" has no help text, so its row ends right
// after the name.
TEST(ShortOptions, TheHelpShowsEachLetterBesideItsLongName) {
  const auto help = cli::plain_text(cli::help_text(letters_command(), cli::HelpMode::Short));
  EXPECT_NE(help.find("Options:\n"
                      "  -v, --verbose\n"
                      "  -x                       Unpack\n"
                      "  -p, --profile <PROFILE>  What to keep [possible values: full, fast]\n"),
            std::string::npos)
      << help;
}

}  // namespace
