/*
 * Renders the options record and its parts in their diagnostic form. Enumerators print by name,
 * and records print through diagnostic::record_form, with one named field per member. The record's
 * inputs are joined into a bracketed list here, one spec's form after another.
 */
#include "vennastrel/tools/dat2krv.hpp"

#include "vennastrel/diagnostic/form.hpp"

namespace diagnostic = vennastrel::diagnostic;

namespace vennastrel {

std::string diagnostic_form(ArchiveProfile profile) {
  switch (profile) {
    case ArchiveProfile::Pruned:
      return "Pruned";
    case ArchiveProfile::Full:
      return "Full";
    case ArchiveProfile::Micro:
      return "Micro";
    case ArchiveProfile::Boot:
      return "Boot";
  }
  // Only reachable through a cast of a number outside the enumeration.
  return "ArchiveProfile(" + std::to_string(static_cast<unsigned>(profile)) + ")";
}

std::string diagnostic_form(const DatInputSpec& spec) {
  using diagnostic::form;
  return diagnostic::record_form("DatInputSpec",
                                 {{"path", form(spec.path)}, {"namespace", form(spec.namespace_)}});
}

std::string diagnostic_form(const Dat2KrvOptions& options) {
  using diagnostic::form;
  std::string inputs = "[";
  for (const auto& input : options.inputs) {
    // Once the text holds more than its opening "[", a spec is already in it. So ", " goes before
    // every spec but the first: two specs give "[A, B]" and none gives "[]".
    if (inputs.size() > 1) inputs += ", ";
    inputs += diagnostic_form(input);
  }
  inputs += "]";
  return diagnostic::record_form("Dat2KrvOptions",
                                 {{"inputs", std::move(inputs)},
                                  {"output", form(options.output)},
                                  {"boot_landblock", form(options.boot_landblock)},
                                  {"profile", form(options.profile)}});
}

}  // namespace vennastrel
