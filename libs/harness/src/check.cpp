#include "vennastrel/harness/check.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include "escape.hpp"
#include "recorder.hpp"
#include "vennastrel/diagnostic/utf8.hpp"
#include "vennastrel/harness/runner.hpp"

namespace vennastrel::harness {
namespace {

std::atomic<FailureObserver> g_observer{nullptr};
std::mutex g_stray_mutex;  // one failure on standard error at a time
std::atomic<std::size_t> g_stray_count{0};
std::vector<std::string> g_stray_places;  // in order, under the mutex, up to a bound
constexpr std::size_t kStrayPlacesKept = 1024;
constexpr std::size_t kStrayPlacesGiven = 8;
std::atomic<bool> g_run_over{false};

std::terminate_handler g_previous_terminate = nullptr;

std::string location_text(const SourceLocation& where) {
  return std::string(where.file) + ":" + std::to_string(where.line) + ":" +
         std::to_string(where.column);
}

// "FILE:LINE:COLUMN: WHAT:", the message on the lines below, on standard error.
void show_failure(const Failure& failure, std::string_view what) {
  std::string text;
  if (failure.where) text = terminal_text(location_text(*failure.where)) + ": ";
  text.append(what).append(":\n").append(terminal_text(failure.message, LineBreaks::Keep));
  text += "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// A fatal check that escaped its thread is shown before the process ends as
// the handler before this one ends it.
[[noreturn]] void on_terminate() {
  if (const auto exception = std::current_exception()) {
    try {
      std::rethrow_exception(exception);
    } catch (const CheckFailure& failure) {
      Failure escaped{failure.message, failure.where};
      if (!current_recorder()) {
        record_stray_failure(std::move(escaped));
      } else if (const auto observer = g_observer.load()) {
        observer(escaped, false);
      } else {
        // Thrown where no exception may pass, such as a destructor.
        show_failure(escaped, "a fatal check failed where it could not stop its case");
      }
    } catch (...) {
      // A case's process hands back what ended it, as the handler shows it.
      if (const auto observer = g_observer.load()) {
        observer({"an exception that nothing caught ended the case's process: " +
                      detail::describe_current_exception(),
                  std::nullopt},
                 true);
      }
    }
  }
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

}  // namespace

CaseRecorder*& current_recorder() {
  thread_local CaseRecorder* recorder = nullptr;
  return recorder;
}

FailureObserver failure_observer() {
  return g_observer.load(std::memory_order_relaxed);
}

void set_failure_observer(FailureObserver observer) {
  g_observer.store(observer);
}

void record_stray_failure(Failure failure) {
  if (const auto observer = g_observer.load()) {
    observer(failure, true);
    return;
  }
  const std::lock_guard lock(g_stray_mutex);
  show_failure(failure, "a check failed on a thread that runs no case");
  if (g_stray_places.size() < kStrayPlacesKept) {
    g_stray_places.push_back(failure.where ? location_text(*failure.where) : "an unknown place");
  }
  // Counted before the run's end is looked at, which the run's end does the
  // other way round: one of the two sees the other.
  g_stray_count.fetch_add(1);
  if (g_run_over.load()) std::_Exit(kFailureStatus);
}

std::size_t stray_failure_count() {
  return g_stray_count.load();
}

std::vector<std::string> stray_failure_places(std::size_t first) {
  const std::lock_guard lock(g_stray_mutex);
  if (first >= g_stray_places.size()) return {};
  const std::size_t end = std::min(g_stray_places.size(), first + kStrayPlacesGiven);
  return {g_stray_places.begin() + static_cast<std::ptrdiff_t>(first),
          g_stray_places.begin() + static_cast<std::ptrdiff_t>(end)};
}

void end_of_run_for_stray_failures() {
  g_run_over.store(true);
}

void watch_uncaught_check_failures() {
  static const bool watching = [] {
    g_previous_terminate = std::set_terminate(&on_terminate);
    return true;
  }();
  (void)watching;
}

void fail(std::string message, SourceLocation where) {
  throw CheckFailure{std::move(message), where};
}

void add_failure(std::string message, SourceLocation where) {
  if (CaseRecorder* recorder = current_recorder()) {
    recorder->failures.push_back({std::move(message), where});
    if (const auto observer = failure_observer()) observer(recorder->failures.back(), false);
    return;
  }
  // No case to record it for: losing the failure would let a broken case pass.
  record_stray_failure({std::move(message), where});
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

}  // namespace vennastrel::harness
