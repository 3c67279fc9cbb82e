#include "vennastrel/tools/dat2krv_front.hpp"

namespace fallible = vennastrel::fallible;

namespace dat2krv {

fallible::Result<InputArg, std::string> InputArg::from_str(std::string_view text) {
  // "=" is one byte in UTF-8 and never part of another character, so a byte
  // search is exact. Only a first "=" with text on both sides splits.
  const auto equals = text.find('=');
  if (equals != std::string_view::npos && equals > 0 && equals + 1 < text.size()) {
    return InputArg{std::filesystem::path(text.substr(equals + 1)),
                    std::string(text.substr(0, equals))};
  }
  return InputArg{std::filesystem::path(text), std::nullopt};
}

fallible::Result<Dat2KrvOptions, ToolError> Args::into_options() && {
  Args args = std::move(*this);  // consumed whatever the outcome
  if (args.paths.empty()) {
    return fallible::fail(
        ToolError::Validation{"dat2krv requires at least one input and one output path"});
  }
  Dat2KrvOptions options;
  options.output = std::filesystem::path(std::move(args.paths.back()));
  args.paths.pop_back();
  options.inputs.reserve(args.paths.size());
  for (const auto& spec : args.paths) {
    auto input = InputArg::from_str(spec);
    if (!input) return fallible::fail(ToolError::Validation{std::move(input).error()});
    options.inputs.push_back(std::move(*input).into_spec());
  }
  options.boot_landblock = args.boot_landblock;
  options.profile = args.profile;
  return options;
}

}  // namespace dat2krv
