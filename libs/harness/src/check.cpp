/*
 * Turns failed checks into failure text and sends it to one of three places: the current case's
 * CaseRecorder when the thread runs a case, a process-wide failure observer, or standard error as
 * a stray failure, which is counted so the run can still fail. A check obtains a heap
 * PendingFailure from one of the *_failed builders and may add notes through add_note. It then
 * hands the failure to commit, which calls fail (throwing CheckFailure), add_failure or
 * add_warning according to its OnFailure. Every message passes through with_context, which appends
 * the thread's live info and capture scopes, outermost first, and then the subcase path. A
 * terminate handler still reports a CheckFailure that was thrown where it could not reach its
 * case.
 */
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
#include <sstream>

#include "escape.hpp"
#include "recorder.hpp"
#include "subcase.hpp"
#include "vennastrel/diagnostic/utf8.hpp"
#include "vennastrel/harness/case.hpp"

namespace vennastrel::harness {
namespace {

// Called with false for a failure recorded against a running case, and with true for a stray
// failure or for an uncaught exception that ends the case's process.
std::atomic<FailureObserver> g_observer{nullptr};
std::mutex g_stray_mutex;  // one failure on standard error at a time
// Atomic so that stray_failure_count can read it without the mutex; g_stray_places stops growing
// at kStrayPlacesKept, but the count keeps going.
std::atomic<std::size_t> g_stray_count{0};
std::vector<std::string> g_stray_places;  // in order, under the mutex, up to a bound
constexpr std::size_t kStrayPlacesKept = 1024;
// stray_failure_places returns at most this many per call, so a caller pages through them by
// starting index.
constexpr std::size_t kStrayPlacesGiven = 8;
// Set by end_of_run_for_stray_failures; after that, a stray failure ends the process at once with
// kFailureStatus instead of waiting to be counted.
std::atomic<bool> g_run_over{false};

// Kept so on_terminate can hand over to it after showing the failure.
std::terminate_handler g_previous_terminate = nullptr;

std::string location_text(const SourceLocation& where) {
  return std::string(where.file) + ":" + std::to_string(where.line) + ":" +
         std::to_string(where.column);
}

// "FILE:LINE:COLUMN: WHAT:", the message on the lines below, on standard error.
void show_failure(const Failure& failure, std::string_view what) {
  std::string text;
  // The location is optional; without one, the line starts with WHAT.
  if (failure.where) text = terminal_text(location_text(*failure.where)) + ": ";
  // The message keeps its line breaks, since failure messages carry left, right, note and context
  // lines.
  text.append(what).append(":\n").append(terminal_text(failure.message, LineBreaks::Keep));
  text += "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  // Flushed at once, so the text reaches standard error before a terminate handler or _Exit ends
  // the process.
  std::fflush(stderr);
}

// A fatal check that escaped its thread is shown before the process ends as
// the handler before this one ends it.
[[noreturn]] void on_terminate() {
  if (const auto exception = std::current_exception()) {
    try {
      // Rethrown only to sort it by type: a CheckFailure is routed like any failure, and anything
      // else goes to the observer as what ended the process.
      std::rethrow_exception(exception);
    } catch (const CheckFailure& failure) {
      Failure escaped{failure.message, failure.where};
      // With no case on this thread it counts as a stray failure, which passes it to the observer
      // itself when one is set.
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
  // If the previous handler returns, abort keeps the [[noreturn]] promise.
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

}  // namespace

CaseRecorder*& current_recorder() {
  // Each thread has its own, null until something running a case sets it; a check on any other
  // thread becomes a stray failure.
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
  // Past kStrayPlacesKept, a failure's place is no longer kept, but the failure is still shown and
  // counted.
  if (g_stray_places.size() < kStrayPlacesKept) {
    g_stray_places.push_back(failure.where ? location_text(*failure.where) : "an unknown place");
  }
  // Counted before the run's end is looked at, which the run's end does the
  // other way round: one of the two sees the other.
  g_stray_count.fetch_add(1);
  // _Exit skips exit handlers and stream flushing; show_failure has already flushed the message.
  if (g_run_over.load()) std::_Exit(kFailureStatus);
}

std::size_t stray_failure_count() {
  return g_stray_count.load();
}

std::vector<std::string> stray_failure_places(std::size_t first) {
  const std::lock_guard lock(g_stray_mutex);
  if (first >= g_stray_places.size()) return {};
  // Example: with 10 places kept, first = 8 returns the places at 8 and 9, and first = 16 returns
  // nothing.
  const std::size_t end = std::min(g_stray_places.size(), first + kStrayPlacesGiven);
  return {g_stray_places.begin() + static_cast<std::ptrdiff_t>(first),
          g_stray_places.begin() + static_cast<std::ptrdiff_t>(end)};
}

void end_of_run_for_stray_failures() {
  g_run_over.store(true);
}

void watch_uncaught_check_failures() {
  // The initialiser runs once per process, so a repeated call never installs on_terminate as its
  // own previous handler.
  static const bool watching = [] {
    g_previous_terminate = std::set_terminate(&on_terminate);
    return true;
  }();
  (void)watching;
}

namespace detail {

// Writes into the text of a failure.
class StringWriter final : public Writer {
 public:
  // Every Writer method below appends here.
  std::string text;
};

namespace {

std::string& text_of(Writer& writer) {
  // Requires the Writer to be a StringWriter, as each one created in this file is.
  return static_cast<StringWriter&>(writer).text;
}

std::string_view view(Text text) {
  return {text.data(), text.size()};
}

// The messages and captures in scope on this thread, innermost first.
thread_local ScopeNode* t_scopes = nullptr;

}  // namespace

void Writer::raw(Text text) {
  text_of(*this).append(text.data(), text.size());
}
void Writer::quoted(Text text) {
  text_of(*this) += diagnostic::quote(view(text));
}
void Writer::path(Text native) {
  text_of(*this) += diagnostic::quote_path(std::filesystem::path(std::string(view(native))));
}
void Writer::boolean(bool value) {
  text_of(*this) += value ? "true" : "false";
}
void Writer::signed_integer(long long value) {
  text_of(*this) += std::to_string(value);
}
void Writer::unsigned_integer(unsigned long long value) {
  text_of(*this) += std::to_string(value);
}
void Writer::floating(double value) {
  char buffer[64];
  // to_chars with no format writes the shortest text that reads back as the same value, which fits
  // well inside 64 bytes.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_of(*this).append(buffer, result.ptr);
}
void Writer::floating(long double value) {
  char buffer[128];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_of(*this).append(buffer, result.ptr);
}
void Writer::character(char32_t value, bool byte) {
  // A Unicode scalar value: either below the surrogate range, or above it up to U+10FFFF.
  const bool scalar = value < 0xD800 || (value > 0xDFFF && value <= 0x10FFFF);
  // A value that has no UTF-8 form is written as its number alone; for example, 0xD800 gives
  // 55296.
  if (!byte && !scalar) {
    text_of(*this) += std::to_string(static_cast<std::uint32_t>(value));
    return;
  }
  std::string text;
  // A byte goes in as it is, whatever its value, and quote decides how it is shown.
  if (byte) {
    text.push_back(static_cast<char>(value));
  } else {
    diagnostic::utf8::append(text, value);
  }
  std::string quoted = diagnostic::quote(text);
  // 'a' rather than "a": a character, not a text.
  quoted.front() = '\'';
  quoted.back() = '\'';
  // Example: U+0061 is written as 'a' (97).
  text_of(*this) += quoted + " (" + std::to_string(static_cast<std::uint32_t>(value)) + ")";
}
void Writer::pointer(const void* pointer) {
  if (!pointer) {
    text_of(*this) += "nullptr";
    return;
  }
  char buffer[32];
  // The %p form is implementation-defined; null is handled above so that it always reads nullptr.
  std::snprintf(buffer, sizeof buffer, "%p", pointer);
  text_of(*this) += buffer;
}
void Writer::placeholder(std::size_t size) {
  // For a value with no way to write it, only its size is shown, for example (4-byte object).
  text_of(*this) += "(" + std::to_string(size) + "-byte object)";
}
void Writer::streamed(void (*stream)(std::ostream&, const void*), const void* value) {
  std::ostringstream out;
  stream(out, value);
  text_of(*this) += std::move(out).str();
}
void Writer::line(Text label) {
  // Each labelled field starts a new indented line, such as "\n  with: ".
  text_of(*this).append("\n  ").append(view(label)).append(": ");
}

// Takes one name per call from the stringified capture list, so capturing several values calls
// this once per value, in order. Example: for the names "x, f(a, b), y" it takes "x" and leaves "
// f(a, b), y"; the comma inside f's brackets does not split the name.
void MessageStream::capture(Text& names, const Value& value) {
  // The next name: up to a comma outside brackets and quotes.
  const std::string_view all = view(names);
  std::size_t end = 0;
  int depth = 0;
  char quote = 0;
  for (; end < all.size(); ++end) {
    const char c = all[end];
    if (quote) {
      if (c == '\\') {
        // Skips the escaped character, so a backslash-quote inside a literal does not close it.
        ++end;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
    } else if (c == ',' && depth == 0) {
      break;
    }
  }
  std::string_view name = all.substr(0, std::min(end, all.size()));
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // The list resumes just past the comma; after the last name it is empty.
  names = end < all.size() ? Text(all.data() + end + 1, all.size() - end - 1) : Text();
  out_.line("with");
  out_.raw(Text(name.data(), name.size()));
  out_.raw(" := ");
  value.describe(out_, value.value);
}

void enter_scope(ScopeNode& node) {
  // The scopes form a stack linked through nodes in the callers' frames, so leave_scope calls must
  // come in the reverse order of the enter_scope calls.
  node.outer = t_scopes;
  t_scopes = &node;
}

void leave_scope(ScopeNode& node) {
  t_scopes = node.outer;
}

class PendingFailure {
 public:
  std::string message;
  std::string note;
  OnFailure on_failure;
  SourceLocation where;
};

namespace {

// Heap-allocated; commit takes ownership of it and deletes it.
PendingFailure* pending(std::string message, OnFailure on_failure, SourceLocation where) {
  return new PendingFailure{std::move(message), {}, on_failure, where};
}

std::string call_text(Text expression) {
  // An empty expression text reads "the call".
  return expression.empty() ? std::string("the call") : "`" + std::string(view(expression)) + "`";
}

}  // namespace

void add_note(PendingFailure& pending, void (*write)(MessageStream&, const void*),
              const void* part) {
  StringWriter writer;
  MessageStream stream(writer);
  write(stream, part);
  // Notes are joined as they are written, and commit puts all of them after a single "note:"
  // label.
  pending.note += writer.text;
}

void commit(PendingFailure* pending) {
  // Owned from here on, so the PendingFailure is freed even when fail throws.
  const std::unique_ptr<PendingFailure> owned(pending);
  std::string message = std::move(owned->message);
  if (!owned->note.empty()) message.append("\n  note: ").append(owned->note);
  switch (owned->on_failure) {
    case OnFailure::Stop:
      // A check whose message threw: the case is stopping already.
      if (std::uncaught_exceptions() == 0) fail(message, owned->where);
      add_failure(message, owned->where);
      return;
    case OnFailure::Continue:
      add_failure(message, owned->where);
      return;
    case OnFailure::Warn:
      add_warning(message, owned->where);
      return;
  }
}

PendingFailure* check_failed(const CheckSite& site) {
  return pending("check failed: " + std::string(view(site.expression)), site.on_failure,
                 site.where);
}

PendingFailure* comparison_failed(const CheckSite& site, Comparison, const Value& left,
                                  const Value& right) {
  StringWriter writer;
  writer.text = "check failed: ";
  writer.text.append(view(site.expression)).append("\n  left: ");
  left.describe(writer, left.value);
  // " right:" has one leading space so that its colon lines up under "  left:".
  writer.text.append("\n right: ");
  right.describe(writer, right.value);
  return pending(std::move(writer.text), site.on_failure, site.where);
}

// Always fatal: there is no OnFailure here, and the step with the error's description goes
// straight to fail.
void require_failed(Text step, const Value& error, SourceLocation where) {
  StringWriter writer;
  writer.text.assign(view(step)).append(": ");
  error.describe(writer, error.value);
  fail(writer.text, where);
}

// When threw_other is true, this must be called while that exception is being handled, because
// describe_current_exception rethrows it.
PendingFailure* throws_failed(bool threw_other, const std::type_info& expected, Text expression,
                              OnFailure on_failure, SourceLocation where) {
  std::string message = "check failed: " + call_text(expression) + " throws ";
  message.append(type_name(expected)).append("\n  it threw ");
  message.append(threw_other ? describe_current_exception() : std::string("nothing"));
  return pending(std::move(message), on_failure, where);
}

PendingFailure* nothrow_failed(Text expression, OnFailure on_failure, SourceLocation where) {
  return pending("check failed: " + call_text(expression) + " throws nothing\n  it threw " +
                     describe_current_exception(),
                 on_failure, where);
}

PendingFailure* thrown_message_failed(bool threw, Text message, Text expression,
                                      OnFailure on_failure, SourceLocation where) {
  std::string text = "check failed: " + call_text(expression) + " throws with the message " +
                     diagnostic::quote(view(message)) + "\n  it threw ";
  // From here on, this runs inside the caller's handler; throw; rethrows the exception being
  // handled so that it can be sorted by type.
  if (!threw) return pending(text + "nothing", on_failure, where);
  try {
    throw;
  } catch (const std::exception& exception) {
    const char* what = exception.what();
    // A null result means the check passed: the message matched byte for byte.
    if (what && view(message) == what) return nullptr;
    // Quoted, as the expected message is: a difference in spaces or
    // invisible characters shows.
    text.append(type_name(typeid(exception)))
        .append(": ")
        .append(diagnostic::quote(what ? what : ""));
  } catch (...) {
    text += describe_current_exception();
  }
  return pending(std::move(text), on_failure, where);
}

std::string type_name(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  // Falls back to the mangled name when demangling fails.
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string describe_current_exception() {
  // The type comes from the ABI, so an exception not derived from std::exception still gets a
  // name.
  const std::type_info* type = abi::__cxa_current_exception_type();
  std::string text = type ? type_name(*type) : std::string("an exception of unknown type");
  try {
    throw;
  } catch (const std::exception& exception) {
    // what() may hold any bytes, so it is made valid UTF-8, with losses, before it joins the
    // message.
    text.append(": ").append(diagnostic::utf8::to_valid_lossy(exception.what()));
  } catch (...) {
  }
  return text;
}

}  // namespace detail

std::string with_context(std::string message) {
  std::vector<const detail::ScopeNode*> scopes;
  // The thread's scopes are linked innermost first, so they are gathered here and written
  // outermost first.
  for (const detail::ScopeNode* node = detail::t_scopes; node; node = node->outer) {
    scopes.push_back(node);
  }
  if (!scopes.empty()) {
    detail::StringWriter writer;
    detail::MessageStream stream(writer);
    for (auto node = scopes.rbegin(); node != scopes.rend(); ++node) {
      // Capture scopes write their own "with" lines through MessageStream::capture; every other
      // scope gets an "info" label before its text.
      if (!(*node)->capture) writer.line("info");
      (*node)->write(stream, (*node)->closure);
    }
    message += writer.text;
  }
  // The subcase path comes last, after the scope lines.
  if (CaseRecorder* recorder = current_recorder(); recorder && recorder->subcases) {
    message += subcase_context(*recorder->subcases);
  }
  return message;
}

void fail(Text message, SourceLocation where) {
  throw CheckFailure{with_context(std::string(detail::view(message))), where};
}

void add_failure(Text message, SourceLocation where) {
  std::string text = with_context(std::string(detail::view(message)));
  if (CaseRecorder* recorder = current_recorder()) {
    recorder->failures.push_back({std::move(text), where});
    // The observer sees the stored failure only after it has joined the case's list.
    if (const auto observer = failure_observer()) observer(recorder->failures.back(), false);
    return;
  }
  // No case to record it for: losing the failure would let a broken case pass.
  record_stray_failure({std::move(text), where});
}

void add_warning(Text message, SourceLocation where) {
  std::string text = with_context(std::string(detail::view(message)));
  if (CaseRecorder* recorder = current_recorder()) {
    recorder->warnings.push_back({std::move(text), where});
    return;
  }
  // A warning with no case is only shown, never counted, so unlike a failure it cannot make the
  // run fail.
  show_failure({std::move(text), where}, "warning: a check warned on a thread that runs no case");
}

void skip(Text reason, SourceLocation where) {
  // Without a case there is nothing to skip, so the call becomes a failure: fail throws before
  // SkipCase would be thrown.
  if (!current_recorder()) fail("skip() was called on a thread that runs no case", where);
  throw SkipCase{std::string(detail::view(reason))};
}

std::string mismatch_message(std::string_view actual_form, std::string_view expected_form) {
  std::string message = "assertion `left == right` failed\n  left: ";
  message.append(actual_form).append("\n right: ").append(expected_form);
  return message;
}

// Example: "/a//b/" gives "/", "a" and "b", while "./a/./b" gives ".", "a" and "b". Only a leading
// "." is kept, and the empty parts left by repeated or trailing slashes are dropped.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  if (path.starts_with('/')) components.emplace_back("/");
  // The <= makes the loop visit the text after the last slash; when no slash is left, end becomes
  // the size.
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

// Compared by components, so "a/b" equals "a//b/" and "a/./b", but "./a" does not equal "a".
bool paths_equal(std::string_view a, std::string_view b) {
  return path_components(a) == path_components(b);
}

void check_path_eq(const std::filesystem::path& actual, const std::filesystem::path& expected,
                   SourceLocation where) {
  if (paths_equal(actual.native(), expected.native())) return;
  // A mismatch is fatal, and both sides are shown quoted as paths in the left/right form.
  fail(mismatch_message(diagnostic::quote_path(actual), diagnostic::quote_path(expected)), where);
}

}  // namespace vennastrel::harness
