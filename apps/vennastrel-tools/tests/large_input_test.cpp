// Argument lists far larger or stranger than any user types: each gives its
// result or its clear error, nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;

namespace {

using dat2krv::Args;

// The parse must keep all one million positionals in order. into_options must then take only the
// last one, "in_999999.dat", as the output, which leaves 999,999 inputs.
TEST(LargeInput, AMillionPositionalValues) {
  std::vector<std::string> arguments{"dat2krv"};
  constexpr std::size_t kCount = 1'000'000;
  arguments.reserve(kCount + 1);
  for (std::size_t i = 0; i < kCount; ++i) arguments.push_back("in_" + std::to_string(i) + ".dat");
  auto args = Args::parse_command_line(std::span<const std::string>(arguments));
  ASSERT_TRUE(args);
  ASSERT_EQ(args->paths.size(), kCount);
  EXPECT_EQ(args->paths.back(), "in_999999.dat");
  auto options = std::move(*args).into_options();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->inputs.size(), kCount - 1);
  EXPECT_EQ(options->output.native(), "in_999999.dat");
}

TEST(LargeInput, OneMebibyteElement) {
  // 1 << 20 is 1,048,576 bytes. It is used both as a bare positional and as the text after "ns=",
  // and the parse must accept both.
  const std::string huge(1 << 20, 'x');
  auto args = Args::parse_command_line({"dat2krv", huge, "ns=" + huge});
  ASSERT_TRUE(args);
  EXPECT_EQ(args->paths[0].size(), huge.size());

  // An unknown option over a megabyte long must still give UnknownArgument. Its error text stays
  // under 1024 bytes because the option appears only in its shortened quoted form.
  const std::string option = "--" + huge;
  auto unknown = Args::parse_command_line({"dat2krv", option, "a", "b"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind(), cli::ErrorKind::UnknownArgument);
  // Shown once, by its ends and its length, as every text from outside too long to show whole.
  const auto text = cli::plain_text(cli::error_text(unknown.error(), Args::build_command()));
  EXPECT_NE(text.find("unexpected argument " + diagnostic::quote_shortened(option) + " found"),
            std::string::npos)
      << text.substr(0, 100);
  EXPECT_LT(text.size(), 1024u);

  // A megabyte of text given as the value of --boot-landblock is rejected by value validation, not
  // as an unknown argument.
  auto landblock = Args::parse_command_line({"dat2krv", "--boot-landblock", huge, "a", "b"});
  ASSERT_FALSE(landblock);
  EXPECT_EQ(landblock.error().kind(), cli::ErrorKind::ValueValidation);
}

// Each of the six positions gets each of four ill-formed UTF-8 sequences, which either replaces
// the argument or is appended to it: 6 × 4 × 2 = 48 parses. Every position after the program name
// must fail, and its styled error text must itself be valid UTF-8 and begin with "error: ".
TEST(LargeInput, InvalidUtf8InEveryPosition) {
  const std::vector<std::string> valid{"dat2krv",  "--profile", "boot", "--boot-landblock=0x1",
                                       "ns=a.dat", "b.krv"};
  for (std::size_t position = 0; position < valid.size(); ++position) {
    for (const std::string bad : {"\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF0\x9F\x98"}) {
      for (const bool replace : {true, false}) {
        auto arguments = valid;
        arguments[position] = replace ? bad : arguments[position] + bad;
        auto result = Args::parse_command_line(std::span<const std::string>(arguments));
        if (position == 0) {
          // The program path is only shown, never parsed.
          EXPECT_TRUE(result) << position;
          continue;
        }
        ASSERT_FALSE(result) << position;
        const auto styled = cli::error_text(result.error(), Args::build_command());
        EXPECT_TRUE(diagnostic::utf8::is_valid(styled.ansi())) << position;
        EXPECT_TRUE(cli::plain_text(styled).starts_with("error: ")) << position;
      }
    }
  }
}

}  // namespace
