#include "vennastrel/harness/check.hpp"

#include <cxxabi.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "recorder.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace harness {

CaseRecorder*& current_recorder() {
  thread_local CaseRecorder* recorder = nullptr;
  return recorder;
}

void fail(std::string message, SourceLocation where) {
  throw CheckFailure{std::move(message), where};
}

void add_failure(std::string message, SourceLocation where) {
  if (CaseRecorder* recorder = current_recorder()) {
    recorder->failures.push_back({std::move(message), where});
    return;
  }
  // No case to record it for: losing the failure would let a broken case pass.
  std::fprintf(stderr, "%s:%u:%u: a check failed outside the thread of its case:\n%s\n", where.file,
               where.line, where.column, message.c_str());
  std::abort();
}

std::string mismatch_message(std::string_view actual_form, std::string_view expected_form) {
  std::string message = "assertion `left == right` failed\n  left: ";
  message.append(actual_form).append("\n right: ").append(expected_form);
  return message;
}

namespace detail {
namespace {

void conclude_with(std::string message, OnFailure on_failure, SourceLocation where) {
  if (on_failure == OnFailure::Stop) fail(std::move(message), where);
  add_failure(std::move(message), where);
}

std::string call_text(std::string_view expression) {
  return expression.empty() ? std::string("the call") : "`" + std::string(expression) + "`";
}

}  // namespace

const char* operator_text(Comparison comparison) {
  switch (comparison) {
    case Comparison::Equal:
      return "==";
    case Comparison::NotEqual:
      return "!=";
    case Comparison::Less:
      return "<";
    case Comparison::LessEqual:
      return "<=";
    case Comparison::Greater:
      return ">";
    case Comparison::GreaterEqual:
      return ">=";
  }
  return "?";
}

void conclude_failed(const Outcome& outcome, std::string_view expression, OnFailure on_failure,
                     SourceLocation where) {
  std::string message = "check failed: ";
  message.append(expression);
  if (outcome.op)
    message.append("\n  left: ").append(outcome.left).append("\n right: ").append(outcome.right);
  conclude_with(std::move(message), on_failure, where);
}

std::string type_name(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string describe_current_exception() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  std::string text = type ? type_name(*type) : std::string("an exception of unknown type");
  try {
    throw;
  } catch (const std::exception& exception) {
    text.append(": ").append(diagnostic::utf8::to_valid_lossy(exception.what()));
  } catch (...) {
  }
  return text;
}

void report_throws(bool threw_other, std::string_view expected_type, std::string_view expression,
                   OnFailure on_failure, SourceLocation where) {
  std::string message = "check failed: " + call_text(expression) + " throws ";
  message.append(expected_type).append("\n  it threw ");
  message.append(threw_other ? describe_current_exception() : std::string("nothing"));
  conclude_with(std::move(message), on_failure, where);
}

void report_nothrow(std::string_view expression, OnFailure on_failure, SourceLocation where) {
  conclude_with("check failed: " + call_text(expression) + " throws nothing\n  it threw " +
                    describe_current_exception(),
                on_failure, where);
}

std::string describe_floating(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string describe_floating(long double value) {
  char buffer[128];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string describe_character(char32_t value, bool byte) {
  const bool scalar = value < 0xD800 || (value > 0xDFFF && value <= 0x10FFFF);
  if (!byte && !scalar) return std::to_string(static_cast<std::uint32_t>(value));
  std::string text;
  if (byte) {
    text.push_back(static_cast<char>(value));
  } else {
    diagnostic::utf8::append(text, value);
  }
  std::string quoted = diagnostic::quote(text);
  // 'a' rather than "a": a character, not a text.
  quoted.front() = '\'';
  quoted.back() = '\'';
  return quoted + " (" + std::to_string(static_cast<std::uint32_t>(value)) + ")";
}

std::string describe_pointer(const void* pointer) {
  if (!pointer) return "nullptr";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%p", pointer);
  return buffer;
}

std::string placeholder(std::size_t size) {
  return "(" + std::to_string(size) + "-byte object)";
}

}  // namespace detail

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  if (path.starts_with('/')) components.emplace_back("/");
  for (std::size_t start = 0; start <= path.size();) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto component = path.substr(start, end - start);
    const bool leading_dot = component == "." && start == 0;
    if (!component.empty() && (component != "." || leading_dot)) components.push_back(component);
    start = end + 1;
  }
  return components;
}

bool paths_equal(std::string_view a, std::string_view b) {
  return path_components(a) == path_components(b);
}

void check_path_eq(const std::filesystem::path& actual, const std::filesystem::path& expected,
                   SourceLocation where) {
  if (paths_equal(actual.native(), expected.native())) return;
  fail(mismatch_message(diagnostic::quote_path(actual), diagnostic::quote_path(expected)), where);
}

}  // namespace harness
