/*
 * Joins a variant's name and its fields, each already in diagnostic form: unnamed fields between
 * parentheses, named ones between braces as name: form pairs. No fields give Name() or Name { }.
 */
#include "vennastrel/diagnostic/form.hpp"

namespace vennastrel::diagnostic {

std::string tuple_form(std::string_view name, std::initializer_list<std::string> fields) {
  std::string out(name);
  out.push_back('(');
  const char* separator = "";
  for (const auto& field : fields) {
    out.append(separator).append(field);
    separator = ", ";
  }
  out.push_back(')');
  return out;
}

std::string record_form(std::string_view name, std::initializer_list<NamedField> fields) {
  std::string out(name);
  out.append(" {");
  // The first separator is a blank, so two fields give Name { a: 1, b: 2 }.
  const char* separator = " ";
  for (const auto& field : fields) {
    out.append(separator).append(field.name).append(": ").append(field.form);
    separator = ", ";
  }
  out.append(" }");
  return out;
}

}  // namespace vennastrel::diagnostic
