// The one-line diagnostic form of the value types and errors.
#include <gtest/gtest.h>

#include <string>

#include "vennastrel/diagnostic/form.hpp"
#include "vennastrel/tools/dat2krv.hpp"
#include "vennastrel/tools/error.hpp"

namespace diagnostic = vennastrel::diagnostic;

namespace {

using vennastrel::ArchiveProfile;
using vennastrel::DatReadError;
using vennastrel::IoError;
using vennastrel::ToolError;

// The enum must stay one byte, with these numeric values. Its order matches the parser's
// possible-values list "pruned, full, micro, boot". The static_assert fails at compile time rather
// than at run time.
TEST(ArchiveProfile, IsOneByteWithFixedValues) {
  static_assert(sizeof(ArchiveProfile) == 1);
  EXPECT_EQ(static_cast<int>(ArchiveProfile::Pruned), 0);
  EXPECT_EQ(static_cast<int>(ArchiveProfile::Full), 1);
  EXPECT_EQ(static_cast<int>(ArchiveProfile::Micro), 2);
  EXPECT_EQ(static_cast<int>(ArchiveProfile::Boot), 3);
  EXPECT_EQ(diagnostic::form(ArchiveProfile::Pruned), "Pruned");
  EXPECT_EQ(diagnostic::form(ArchiveProfile::Full), "Full");
  EXPECT_EQ(diagnostic::form(ArchiveProfile::Micro), "Micro");
  EXPECT_EQ(diagnostic::form(ArchiveProfile::Boot), "Boot");
}

// index() is the position in the Variant alias: DatOpen 0 through AssetDerivation 6 for ToolError,
// and Io 0 through Other 11 for DatReadError. Inserting or reordering an alternative changes these
// numbers.
TEST(ToolError, DiscriminantsFollowTheVariantOrder) {
  EXPECT_EQ(ToolError(ToolError::DatOpen{"a", "b"}).value.index(), 0u);
  EXPECT_EQ(ToolError(ToolError::Validation{"m"}).value.index(), 5u);
  EXPECT_EQ(ToolError(ToolError::AssetDerivation{"m"}).value.index(), 6u);
  EXPECT_EQ(std::variant_size_v<ToolError::Variant>, 7u);
  EXPECT_EQ(DatReadError(DatReadError::Other{"m"}).value.index(), 11u);
  EXPECT_EQ(std::variant_size_v<DatReadError::Variant>, 12u);
}

// actual is computed when the parameter list is built, so each case's test only compares the two
// strings.
struct FormCase {
  const char* what;
  std::string actual;
  std::string expected;
};

// googletest uses this to name a parameter in its failure output, so a failure shows the short
// label instead of both long strings.
void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.what;
}

class ToolErrorForm : public testing::TestWithParam<FormCase> {};

TEST_P(ToolErrorForm, RendersOnOneLine) {
  EXPECT_EQ(GetParam().actual, GetParam().expected);
}

// Error number 2 with its system text, shared by the Io and PathError cases.
const IoError kNotFound{2, "No such file or directory"};

// A single payload renders as Name(payload). DatOpen and KrvWrite render as a positional pair,
// while DatRead, DuplicateNamespacedId and PathError show named fields in declaration order, with
// namespace_ shown as namespace. IoError always renders as Os { code, message }, and an optional
// character as Some("…"). Strings are quoted with quote, backslash, tab and newline escaped and an
// invalid byte as \xFF. Numbers stay in decimal, so 0xFFFFFFFF prints as 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Variants, ToolErrorForm,
    testing::Values(
        FormCase{"validation message",
                 diagnostic::form(ToolError(ToolError::Validation{
                     "dat2krv requires at least one input and one output path"})),
                 R"(Validation("dat2krv requires at least one input and one output path"))"},
        FormCase{"nested DatRead",
                 diagnostic::form(ToolError(ToolError::DatRead{7, DatReadError::NotFound{7}})),
                 "DatRead { id: 7, source: NotFound(7) }"},
        FormCase{"DatOpen quotes path and message",
                 diagnostic::form(ToolError(ToolError::DatOpen{"client_portal.dat", "denied"})),
                 R"(DatOpen("client_portal.dat", "denied"))"},
        FormCase{"quote and backslash escaped, single quote kept",
                 diagnostic::form(ToolError(ToolError::KrvWrite{"C:\\out.krv", "can't \"write\""})),
                 R"(KrvWrite("C:\\out.krv", "can't \"write\""))"},
        FormCase{"path with byte 0xFF",
                 diagnostic::form(ToolError(ToolError::DatOpen{"dir/\xFF.dat", "bad"})),
                 R"(DatOpen("dir/\xFF.dat", "bad"))"},
        FormCase{"io error", diagnostic::form(ToolError(ToolError::Io{kNotFound})),
                 R"(Io(Os { code: 2, message: "No such file or directory" }))"},
        FormCase{"progress template",
                 diagnostic::form(ToolError(ToolError::ProgressTemplate{{"OpenBrace", U'}'}})),
                 R"(ProgressTemplate(TemplateError { state: "OpenBrace", next: Some("}") }))"},
        FormCase{"asset derivation",
                 diagnostic::form(ToolError(ToolError::AssetDerivation{"tab\there"})),
                 R"(AssetDerivation("tab\there"))"},
        FormCase{"duplicate namespaced id field order",
                 diagnostic::form(DatReadError(DatReadError::DuplicateNamespacedId{"eor/cell", 9})),
                 R"(DuplicateNamespacedId { namespace: "eor/cell", file_id: 9 })"},
        FormCase{
            "path error field order",
            diagnostic::form(DatReadError(DatReadError::PathError{"x.dat", kNotFound})),
            R"(PathError { path: "x.dat", source: Os { code: 2, message: "No such file or directory" } })"},
        FormCase{
            "record decode",
            diagnostic::form(DatReadError(DatReadError::RecordDecode{{"Header", 16, "short"}})),
            R"(RecordDecode(RecordDecodeError { record: "Header", offset: 16, reason: "short" }))"},
        FormCase{"unnamed texts and numbers",
                 diagnostic::form(ToolError(ToolError::DatRead{
                     4294967295u, DatReadError::InvalidMagic{"KRV\n"}})),
                 R"(DatRead { id: 4294967295, source: InvalidMagic("KRV\n") })"}));

}  // namespace
