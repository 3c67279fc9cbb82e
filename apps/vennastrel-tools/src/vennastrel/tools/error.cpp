/*
 * Gives each tool error type its diagnostic form. Plain records go through record_form with named
 * fields. A variant is shown by std::visit over its value, with one lambda per alternative that
 * names the alternative. Single values go through tuple_form and named fields through record_form.
 * Nested errors are passed to form as values.
 */
#include "vennastrel/tools/error.hpp"

#include <system_error>

#include "vennastrel/diagnostic/form.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace diagnostic = vennastrel::diagnostic;

namespace vennastrel {
namespace {

using diagnostic::form;
using diagnostic::record_form;
using diagnostic::tuple_form;

// Inherits every lambda and brings each operator() into scope, so overload resolution picks the
// lambda whose parameter matches the visited alternative. std::visit needs a match for every
// alternative, so an alternative without a lambda stops the build.
template <typename... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
// Lets Overloaded{...} deduce its base types from the lambdas it is given.
template <typename... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

// Encodes the code point as UTF-8 and wraps its form as Some(...), for example Some(form of "x")
// for 'x'. An absent character prints None.
std::string character_form(std::optional<char32_t> next) {
  if (!next) return "None";
  std::string text;
  diagnostic::utf8::append(text, *next);
  return "Some(" + form(text) + ")";
}

}  // namespace

// The message is the generic category's text for the errno value, so it follows the C library's
// wording.
IoError IoError::from_errno(int code) {
  return {code, std::generic_category().message(code)};
}

// The record is named "Os", not IoError.
std::string diagnostic_form(const IoError& error) {
  return record_form("Os", {{"code", form(error.code)}, {"message", form(error.message)}});
}

std::string diagnostic_form(const RecordDecodeError& error) {
  return record_form("RecordDecodeError", {{"record", form(error.record)},
                                           {"offset", form(error.offset)},
                                           {"reason", form(error.reason)}});
}

std::string diagnostic_form(const TemplateError& error) {
  return record_form("TemplateError",
                     {{"state", form(error.state)}, {"next", character_form(error.next)}});
}

// Each alternative prints under its own name. DuplicateNamespacedId and PathError have two named
// fields and print as records, and every other alternative prints as a one-value tuple.
std::string diagnostic_form(const DatReadError& error) {
  using E = DatReadError;
  return std::visit(
      Overloaded{
          [](const E::Io& e) { return tuple_form("Io", {form(e.error)}); },
          [](const E::RecordDecode& e) { return tuple_form("RecordDecode", {form(e.error)}); },
          [](const E::NotFound& e) { return tuple_form("NotFound", {form(e.id)}); },
          [](const E::DuplicateId& e) { return tuple_form("DuplicateId", {form(e.id)}); },
          [](const E::DuplicateNamespacedId& e) {
            return record_form("DuplicateNamespacedId",
                               {{"namespace", form(e.namespace_)}, {"file_id", form(e.file_id)}});
          },
          [](const E::InvalidMagic& e) { return tuple_form("InvalidMagic", {form(e.magic)}); },
          [](const E::UnsupportedVersion& e) {
            return tuple_form("UnsupportedVersion", {form(e.version)});
          },
          [](const E::InvalidNamespace& e) {
            return tuple_form("InvalidNamespace", {form(e.namespace_)});
          },
          [](const E::Corruption& e) { return tuple_form("Corruption", {form(e.detail)}); },
          [](const E::DecompressionFailed& e) {
            return tuple_form("DecompressionFailed", {form(e.id)});
          },
          [](const E::PathError& e) {
            // The source error is passed to form as a value, so it prints nested inside the
            // record.
            return record_form("PathError", {{"path", form(e.path)}, {"source", form(e.source)}});
          },
          [](const E::Other& e) { return tuple_form("Other", {form(e.message)}); },
      },
      error.value);
}

// Validation is the alternative that run_front_end shows as a bare message. Any other alternative
// reaches the user through this form.
std::string diagnostic_form(const ToolError& error) {
  using E = ToolError;
  return std::visit(
      Overloaded{
          [](const E::DatOpen& e) {
            return tuple_form("DatOpen", {form(e.path), form(e.message)});
          },
          [](const E::DatRead& e) {
            return record_form("DatRead", {{"id", form(e.id)}, {"source", form(e.source)}});
          },
          [](const E::KrvWrite& e) {
            return tuple_form("KrvWrite", {form(e.path), form(e.message)});
          },
          [](const E::Io& e) { return tuple_form("Io", {form(e.error)}); },
          [](const E::ProgressTemplate& e) {
            return tuple_form("ProgressTemplate", {form(e.error)});
          },
          [](const E::Validation& e) { return tuple_form("Validation", {form(e.message)}); },
          [](const E::AssetDerivation& e) {
            return tuple_form("AssetDerivation", {form(e.message)});
          },
      },
      error.value);
}

}  // namespace vennastrel
