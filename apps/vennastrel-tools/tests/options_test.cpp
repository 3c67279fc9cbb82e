// Input specs and the conversion of Args into the options record.
#include <gtest/gtest.h>

#include <string>

#include "vennastrel/diagnostic/form.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace diagnostic = vennastrel::diagnostic;

namespace {

using dat2krv::ArchiveProfile;
using dat2krv::Args;
using dat2krv::InputArg;

// One row of the splitting table: the spec as typed, the path it must yield, and its namespace, or
// nullopt when the spec has none.
struct SpecCase {
  std::string spec;
  std::string path;
  std::optional<std::string> namespace_;
};

// The rows show the rule. A spec is split only at its first "=", and only when that "=" has text
// on both sides. Spaces are not trimmed and bytes are not checked as UTF-8. Every spec succeeds,
// even the empty one.
TEST(InputArg, SplitsAtTheFirstEqualsOnlyWithTextOnBothSides) {
  const SpecCase cases[] = {
      {"portal.dat", "portal.dat", std::nullopt},
      {"eor/portal=client_portal.dat", "client_portal.dat", "eor/portal"},
      {"a=b=c", "b=c", "a"},
      {"=portal.dat", "=portal.dat", std::nullopt},
      {"=a=b", "=a=b", std::nullopt},
      {"portal.dat=", "portal.dat=", std::nullopt},
      {"=", "=", std::nullopt},
      {"", "", std::nullopt},
      {" ns = p ", " p ", " ns "},
      {"\xFF=\xFE", "\xFE", "\xFF"},
  };
  for (const auto& c : cases) {
    auto input = InputArg::from_str(c.spec);
    ASSERT_TRUE(input) << c.spec;
    EXPECT_EQ(input->path.native(), c.path) << c.spec;
    EXPECT_EQ(input->namespace_, c.namespace_) << c.spec;
  }
}

// Builds Args directly and skips the command-line parse, so into_options is tested on its own.
// Full and 0xA9B4 are what a test gets when it passes only paths.
Args args_of(std::vector<std::string> paths, ArchiveProfile profile = ArchiveProfile::Full,
             std::uint32_t landblock = 0xA9B4) {
  return Args{std::move(paths), profile, landblock};
}

// With no positionals there is nothing to take as the output, so into_options fails with a
// Validation error, compared here in its diagnostic form.
TEST(IntoOptions, EmptyPositionalListIsAValidationError) {
  auto options = args_of({}).into_options();
  ASSERT_FALSE(options);
  EXPECT_EQ(diagnostic::form(options.error()),
            R"(Validation("dat2krv requires at least one input and one output path"))");
}

// A single entry is only the output and is taken whole, so its "=" does not make it a namespaced
// spec.
TEST(IntoOptions, SingleEntryIsTheOutputWithNoInputs) {
  auto options = args_of({"only=out.krv"}).into_options();
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->inputs.empty());
  EXPECT_EQ(options->output.native(), "only=out.krv");
}

TEST(IntoOptions, LastPositionalIsTheOutputTakenWhole) {
  auto options = args_of({"portal.dat", "derived=test.krv"}).into_options();
  ASSERT_TRUE(options);
  ASSERT_EQ(options->inputs.size(), 1u);
  EXPECT_EQ(options->inputs[0].path.native(), "portal.dat");
  EXPECT_EQ(options->inputs[0].namespace_, std::nullopt);
  EXPECT_EQ(options->output.native(), "derived=test.krv");
}

// Inputs are not deduplicated: the repeated "eor/cell" spec appears twice, in the order given.
TEST(IntoOptions, InputsKeepCommandLineOrderAndRepeats) {
  auto options = args_of({"eor/portal=client_portal.dat", "eor/cell=client_cell_1.dat", "plain.dat",
                          "eor/cell=client_cell_1.dat", "bundle.krv"})
                     .into_options();
  ASSERT_TRUE(options);
  const std::vector<vennastrel::DatInputSpec> expected{
      {"client_portal.dat", "eor/portal"},
      {"client_cell_1.dat", "eor/cell"},
      {"plain.dat", std::nullopt},
      {"client_cell_1.dat", "eor/cell"},
  };
  EXPECT_EQ(options->inputs, expected);
  EXPECT_EQ(options->output.native(), "bundle.krv");
}

// The profile and the landblock pass through unchanged for each of the four profiles.
TEST(IntoOptions, ProfileAndLandblockCarriedForEveryProfile) {
  for (auto profile : {ArchiveProfile::Pruned, ArchiveProfile::Full, ArchiveProfile::Micro,
                       ArchiveProfile::Boot}) {
    auto options = args_of({"a.dat", "b.krv"}, profile, 0x1234u).into_options();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->profile, profile);
    EXPECT_EQ(options->boot_landblock, 0x1234u);
  }
}

}  // namespace
