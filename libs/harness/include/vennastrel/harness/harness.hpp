// The one header a case file includes: cases, subcases, checks and their
// messages. It pulls in no heavy standard header (no <string>, <vector> or
// streams), so that a file of many cases costs its compiler little more
// than the cases themselves:
//
//   #include "vennastrel/harness/harness.hpp"
//
//   HARNESS_TEST_CASE("parses a decimal integer") {
//     HARNESS_CHECK(parse("42") == 42) << "a plain number";
//     HARNESS_SUBCASE("with a sign") { HARNESS_CHECK(parse("-7") == -7); }
//   }
//
// Values that a failed check shows print through their diagnostic form
// where the type has one, else through operator<<, else as a placeholder;
// what a value needs for that is looked for only when a check compares it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#if !__has_builtin(__builtin_COLUMN)
#include <source_location>
#endif
#include <typeinfo>

namespace vennastrel::harness {

namespace detail {

template <typename A, typename B>
concept Same = __is_same(A, B);

template <typename T>
struct RemoveCvRefOf {
  using type = T;
};
template <typename T>
struct RemoveCvRefOf<const T> : RemoveCvRefOf<T> {};
template <typename T>
struct RemoveCvRefOf<volatile T> : RemoveCvRefOf<T> {};
template <typename T>
struct RemoveCvRefOf<const volatile T> : RemoveCvRefOf<T> {};
template <typename T>
struct RemoveCvRefOf<T&> : RemoveCvRefOf<T> {};
template <typename T>
struct RemoveCvRefOf<T&&> : RemoveCvRefOf<T> {};
template <typename T>
using RemoveCvRef = typename RemoveCvRefOf<T>::type;

template <typename T>
T&& declared_value();

// Text of the standard library's kind (std::string, std::string_view and
// their like): characters of char, held contiguously.
template <typename T>
concept TextLike = requires(const T& text) {
  typename T::traits_type;
  requires Same<typename T::traits_type::char_type, char>;
  { text.data() } -> Same<const char*>;
  text.size();
};

}  // namespace detail

// A view of text, for the names and messages this header passes on: a
// literal, a std::string or a std::string_view converts to it.
class Text {
 public:
  constexpr Text() = default;
  constexpr Text(const char* text) : data_(text ? text : ""), size_(length(data_)) {}
  constexpr Text(const char* text, std::size_t size) : data_(text), size_(size) {}
  template <detail::TextLike T>
  constexpr Text(const T& text) : data_(text.data()), size_(text.size()) {}

  constexpr const char* data() const { return data_; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }

 private:
  static constexpr std::size_t length(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
  }
  const char* data_ = "";
  std::size_t size_ = 0;
};

// Where a check stands in the source. clang 14 has no <source_location>
// with libstdc++, but has the builtins that g++ lacks one of.
struct SourceLocation {
  const char* file = "";
  std::uint32_t line = 0;
  std::uint32_t column = 0;

#if __has_builtin(__builtin_COLUMN)
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          std::uint32_t line = __builtin_LINE(),
                                          std::uint32_t column = __builtin_COLUMN()) {
    return {file, line, column};
  }
#else
  static constexpr SourceLocation current(
      std::source_location location = std::source_location::current()) {
    return {location.file_name(), location.line(), location.column()};
  }
#endif
};

// Stops the case with the message.
[[noreturn]] void fail(Text message, SourceLocation where = SourceLocation::current());

// Records a failure of the case and lets it go on. A check belongs on the
// thread that runs its case: on any other thread there is no case to record
// it for, so the failure is shown at once with its place and fails the run.
void add_failure(Text message, SourceLocation where = SourceLocation::current());

// Records a warning, which the reports show with the case, and lets the
// case go on; the case still passes.
void add_warning(Text message, SourceLocation where = SourceLocation::current());

// Ends the case at once, reported as skipped with the reason, unless it has
// failed already.
[[noreturn]] void skip(Text reason = {}, SourceLocation where = SourceLocation::current());

// A directory the cases may write in, the same for every case of the
// process: TEST_TMPDIR when the runner that started it sets one, else a new
// directory in TMPDIR (or /tmp) made at the first call and removed with what
// it holds when the process exits. Cases that run at once share it, so each
// names its files for itself. A case that calls it fails when no directory
// can be made.
const char* temp_dir();

// What a failed check does: record the failure and go on, stop the case,
// or record a warning and go on.
enum class OnFailure { Continue, Stop, Warn };

enum class CaseKind { Unit, Integration, Documentation, Unclassified };

// A mark on a registered case. A text on its own is a list of tags in
// brackets ("[parser][slow]"): "[.]" or "[!hide]" among them marks the case
// ignored, "[!shouldfail]" expected to fail.
struct CaseMark {
  enum class What { None, Ignored, ExpectedToFail, Kind, Tags } what = What::None;
  Text text = {};
  CaseKind kind = CaseKind::Unclassified;

  constexpr CaseMark() = default;
  constexpr CaseMark(What what_, Text text_ = {}, CaseKind kind_ = CaseKind::Unclassified)
      : what(what_), text(text_), kind(kind_) {}
  constexpr CaseMark(const char* tags) : what(What::Tags), text(tags) {}
};
// Not run unless asked for (--ignored, --include-ignored); the reason is shown.
constexpr CaseMark ignored(Text reason = {}) {
  return {CaseMark::What::Ignored, reason};
}
// Passes only by failing; with a message, only by failing with one that contains it.
constexpr CaseMark expected_to_fail(Text message = {}) {
  return {CaseMark::What::ExpectedToFail, message};
}
constexpr CaseMark of_kind(CaseKind kind) {
  return {CaseMark::What::Kind, {}, kind};
}

// A name with marks, as `"name" * harness::ignored()` writes it.
struct MarkedName {
  Text name;
  CaseMark marks[4] = {};
  std::size_t count = 0;
};
constexpr MarkedName operator*(const char* name, CaseMark mark) {
  MarkedName marked{name};
  marked.marks[marked.count++] = mark;
  return marked;
}
constexpr MarkedName operator*(MarkedName marked, CaseMark mark) {
  if (marked.count < 4) marked.marks[marked.count++] = mark;
  return marked;
}

namespace detail {

class Writer;

// Gives each row of one table to the registry as a case of its own.
class RowSink {
 public:
  // `label`: the row's own; none (null data) names the row by its index.
  virtual void add_row(Text label, bool labelled, const void* row, std::uint32_t index) = 0;

 protected:
  ~RowSink() = default;
};

// What a registered case is, as its macro writes it, made at compile time:
// the registry turns it into the case's descriptor when the run starts.
struct Registration {
  // The suite and the name. Spelled: as the macro's arguments are written,
  // an identifier or a string literal, which the registry reads as the
  // compiler would, and `joined` is "SUITE::NAME" as written; otherwise the
  // texts themselves.
  Text suite = {};
  Text name = {};
  bool spelled = false;
  Text joined = {};
  const char* file = "";
  std::uint32_t line = 0;
  void (*function)() = nullptr;
  const CaseMark* marks = nullptr;
  std::size_t mark_count = 0;
  // A case that stands for several, one each of a list (the rows of a
  // table): gives each to the sink, or only the one at `index` when
  // `only` is set, and runs one with its data.
  void (*expand)(const Registration&, RowSink&, bool only, std::uint32_t index) = nullptr;
  void (*run_with_data)(const void*) = nullptr;
  const void* data = nullptr;
};

// Keeps the registration; gives back a value only so that it can initialise one.
bool register_case(const Registration& registration);

// The suite that cases written inside HARNESS_TEST_SUITE belong to.
struct SuiteName {
  Text name;
};

template <typename T>
concept Integral = Same<T, signed char> || Same<T, unsigned char> || Same<T, short> ||
    Same<T, unsigned short> || Same<T, int> || Same<T, unsigned> || Same<T, long> ||
    Same<T, unsigned long> || Same<T, long long> || Same<T, unsigned long long>;
template <typename T>
concept CharacterType = Same<T, char> || Same<T, signed char> || Same<T, unsigned char> ||
    Same<T, char8_t> || Same<T, char16_t> || Same<T, char32_t> || Same<T, wchar_t>;
template <typename T>
concept FloatingPoint = Same<T, float> || Same<T, double> || Same<T, long double>;

template <typename T>
struct PointerOf {
  static constexpr bool value = false;
};
template <typename T>
struct PointerOf<T*> {
  static constexpr bool value = true;
  using pointee = T;
};
template <typename T>
struct PointerOf<T* const> : PointerOf<T*> {};

template <typename T>
struct ArrayOf {
  static constexpr bool value = false;
};
template <typename T, std::size_t N>
struct ArrayOf<T[N]> {
  static constexpr bool value = true;
  using element = T;
  static constexpr std::size_t size = N;
};

// An array of char, as a string literal is: text up to its first NUL.
template <typename T>
concept CharArray = ArrayOf<T>::value && requires {
  requires Same < typename ArrayOf<T>::element,
  char > || Same<typename ArrayOf<T>::element, const char>;
};

template <typename T>
constexpr Text array_text(const T& chars) {
  std::size_t size = 0;
  while (size < ArrayOf<T>::size && chars[size] != '\0') ++size;
  return Text(chars, size);
}

// Lookup by argument: a type of the user's takes part with a function
// beside it, `std::string diagnostic_form(const T&)`.
template <typename T>
concept HasOwnForm = requires(const T& value) {
  diagnostic_form(value).data();
  diagnostic_form(value).size();
};

template <typename T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};

// std::optional and its like.
template <typename T>
concept OptionalLike = requires(const T& value) {
  typename T::value_type;
  value.has_value();
  *value;
  value.value_or(declared_value<typename T::value_type>());
  requires requires(T & held) {
    held.reset();
  };
};

// A path of the standard library's kind, shown as a path.
template <typename T>
concept PathLike = requires(const T& path) {
  typename T::string_type;
  typename T::format;
  T::preferred_separator;
  path.native();
  path.lexically_normal();
  path.has_root_directory();
};

template <typename T>
concept Sequence = ArrayOf<T>::value || requires(const T& values) {
  values.begin() != values.end();
};

// The one-line form of a value, written where a failed check's text is made.
class Writer {
 public:
  void raw(Text text);
  void quoted(Text text);
  void path(Text native);
  void boolean(bool value);
  void signed_integer(long long value);
  void unsigned_integer(unsigned long long value);
  void floating(double value);
  void floating(long double value);
  // A character as 'c' with its code; a narrow one is a byte, which may
  // stand outside UTF-8 on its own.
  void character(char32_t value, bool byte);
  void pointer(const void* pointer);
  void placeholder(std::size_t size);
  void streamed(void (*stream)(std::ostream&, const void*), const void* value);
  // Starts a line of its own under the failure: "  LABEL: ".
  void line(Text label);

 protected:
  Writer() = default;
  ~Writer() = default;
};

template <typename T>
void describe(Writer& out, const T& value);

template <typename T>
void stream_value(std::ostream& out, const void* value) {
  out << *static_cast<const T*>(value);
}

// Only the exact types the diagnostic forms are written for: through a
// conversion, a character, a pointer or an enumeration would be shown as
// `true` by the form of bool.
template <typename T>
void describe(Writer& out, const T& value) {
  if constexpr (HasOwnForm<T>) {
    const auto& form = diagnostic_form(value);
    out.raw(Text(form.data(), form.size()));
  } else if constexpr (Same<T, bool>) {
    out.boolean(value);
  } else if constexpr (CharacterType<T>) {
    if constexpr (sizeof(T) == 1) {
      out.character(static_cast<unsigned char>(value), true);
    } else {
      out.character(static_cast<char32_t>(value), false);
    }
  } else if constexpr (Integral<T>) {
    if constexpr (T(-1) < T(0)) {
      out.signed_integer(value);
    } else {
      out.unsigned_integer(value);
    }
  } else if constexpr (FloatingPoint<T>) {
    if constexpr (Same<T, long double>) {
      out.floating(value);
    } else {
      out.floating(static_cast<double>(value));
    }
  } else if constexpr (Same<T, decltype(nullptr)>) {
    out.raw("nullptr");
  } else if constexpr (PathLike<T>) {
    out.path(Text(value.native().data(), value.native().size()));
  } else if constexpr (TextLike<T>) {
    out.quoted(Text(value.data(), value.size()));
  } else if constexpr (CharArray<T>) {
    out.quoted(array_text(value));
  } else if constexpr (PointerOf<T>::value) {
    using Pointee = typename PointerOf<T>::pointee;
    if constexpr (Same<Pointee, char> || Same<Pointee, const char>) {
      if (value) {
        out.quoted(Text(value));
      } else {
        out.raw("nullptr");
      }
    } else {
      out.pointer(static_cast<const void*>(value));
    }
  } else if constexpr (__is_enum(T) && !Streamable<T>) {
    describe(out, static_cast<__underlying_type(T)>(value));
  } else if constexpr (OptionalLike<T>) {
    if (value.has_value()) {
      out.raw("Some(");
      describe(out, *value);
      out.raw(")");
    } else {
      out.raw("None");
    }
  } else if constexpr (Streamable<T>) {
    out.streamed(&stream_value<T>, &value);
  } else if constexpr (Sequence<T>) {
    out.raw("{");
    bool first = true;
    for (const auto& element : value) {
      if (!first) out.raw(", ");
      first = false;
      describe(out, element);
    }
    out.raw("}");
  } else {
    out.placeholder(sizeof(T));
  }
}

// A value to show, its type erased: what a failed check hands to the
// harness, made only when it has failed.
struct Value {
  const void* value;
  void (*describe)(Writer&, const void*);
};

template <typename T>
void describe_erased(Writer& out, const void* value) {
  describe(out, *static_cast<const T*>(value));
}

template <typename T>
Value value_of(const T& value) {
  return {&value, &describe_erased<T>};
}

// Part of a message given with `<<`: text as it is, a character as itself,
// any other value in the form a check shows it in.
template <typename T>
void write_message_part(Writer& out, const T& part) {
  if constexpr (TextLike<T>) {
    out.raw(Text(part.data(), part.size()));
  } else if constexpr (CharArray<T>) {
    out.raw(array_text(part));
  } else if constexpr (Same<T, const char*> || Same<T, char*>) {
    out.raw(part ? Text(part) : Text("nullptr"));
  } else if constexpr (Same<T, char>) {
    out.raw(Text(&part, 1));
  } else {
    describe(out, part);
  }
}

// What `<<` writes a message into.
class MessageStream {
 public:
  explicit MessageStream(Writer& out) : out_(out) {}
  template <typename T>
  MessageStream& operator<<(const T& part) {
    write_message_part(out_, part);
    return *this;
  }
  // "NAME := VALUE" a line for each of the comma-separated names.
  template <typename... Values>
  void captures(Text names, const Values&... values) {
    (capture(names, value_of(values)), ...);
  }

 private:
  void capture(Text& names, const Value& value);
  Writer& out_;
};

// A failed check whose text is being made: messages given with `<<` are
// added to it until the check's full expression ends, when it is recorded.
class PendingFailure;
void add_note(PendingFailure& pending, void (*write)(MessageStream&, const void*),
              const void* part);
// Records the failure, or, for a fatal check, stops the case with it.
void commit(PendingFailure* pending);

template <typename T>
void write_note(MessageStream& out, const void* part) {
  out << *static_cast<const T*>(part);
}

}  // namespace detail

// What a check gives back: whether it held, as a bool, and the place to add
// a message to it with `<<`, which a failed check shows as its note. The
// parts are written only when the check failed.
class CheckResult {
 public:
  CheckResult() = default;
  explicit CheckResult(detail::PendingFailure* pending) : pending_(pending) {}
  CheckResult(CheckResult&& other) noexcept : pending_(other.pending_) { other.pending_ = nullptr; }
  CheckResult& operator=(CheckResult&&) = delete;
  // A fatal check stops the case here, at the end of its full expression.
  ~CheckResult() noexcept(false) {
    if (pending_) detail::commit(pending_);
  }

  operator bool() const { return pending_ == nullptr; }

  template <typename T>
  CheckResult& operator<<(const T& part) {
    if (pending_) detail::add_note(*pending_, &detail::write_note<T>, &part);
    return *this;
  }

 private:
  detail::PendingFailure* pending_ = nullptr;
};

namespace detail {

enum class Comparison { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// Integers compare by value, whatever their signedness (-1 < 1u holds), as
// the reader of the check means them, and without a sign-compare warning.
template <typename L, typename R>
concept ComparedByValue = Integral<L> && Integral<R> && !CharacterType<L> && !CharacterType<R>;

template <typename L, typename R>
constexpr bool equal_by_value(L lhs, R rhs) {
  if constexpr ((L(-1) < L(0)) == (R(-1) < R(0))) {
    return lhs == rhs;
  } else if constexpr (L(-1) < L(0)) {
    return lhs >= 0 && static_cast<unsigned long long>(lhs) == rhs;
  } else {
    return rhs >= 0 && lhs == static_cast<unsigned long long>(rhs);
  }
}
template <typename L, typename R>
constexpr bool less_by_value(L lhs, R rhs) {
  if constexpr ((L(-1) < L(0)) == (R(-1) < R(0))) {
    return lhs < rhs;
  } else if constexpr (L(-1) < L(0)) {
    return lhs < 0 || static_cast<unsigned long long>(lhs) < rhs;
  } else {
    return rhs >= 0 && lhs < static_cast<unsigned long long>(rhs);
  }
}

template <Comparison op, typename L, typename R>
constexpr bool compare(const L& lhs, const R& rhs) {
  if constexpr (ComparedByValue<L, R>) {
    if constexpr (op == Comparison::Equal) return equal_by_value(lhs, rhs);
    if constexpr (op == Comparison::NotEqual) return !equal_by_value(lhs, rhs);
    if constexpr (op == Comparison::Less) return less_by_value(lhs, rhs);
    if constexpr (op == Comparison::LessEqual) return !less_by_value(rhs, lhs);
    if constexpr (op == Comparison::Greater) return less_by_value(rhs, lhs);
    if constexpr (op == Comparison::GreaterEqual) return !less_by_value(lhs, rhs);
  } else {
    if constexpr (op == Comparison::Equal) return static_cast<bool>(lhs == rhs);
    if constexpr (op == Comparison::NotEqual) return static_cast<bool>(lhs != rhs);
    if constexpr (op == Comparison::Less) return static_cast<bool>(lhs < rhs);
    if constexpr (op == Comparison::LessEqual) return static_cast<bool>(lhs <= rhs);
    if constexpr (op == Comparison::Greater) return static_cast<bool>(lhs > rhs);
    if constexpr (op == Comparison::GreaterEqual) return static_cast<bool>(lhs >= rhs);
  }
}

// Where a check stands and what it does; `negated`: it holds when its
// expression is false.
struct CheckSite {
  Text expression;
  OnFailure on_failure;
  SourceLocation where;
  bool negated = false;
};

// The failed check's text, "check failed: EXPRESSION" and, for a
// comparison, both sides; what it does with it comes at commit().
PendingFailure* check_failed(const CheckSite& site);
PendingFailure* comparison_failed(const CheckSite& site, Comparison op, const Value& left,
                                  const Value& right);

template <typename L, typename R, Comparison op>
struct BinaryExpression {
  const L& lhs;
  const R& rhs;
  bool passed;

  // `a == b == c` or `a < b && c`: which comparison was meant is not clear.
  template <typename T>
  void operator&&(const T&) const = delete;
  template <typename T>
  void operator||(const T&) const = delete;
};

template <typename L>
struct Operand {
  const L& lhs;

#define VENNASTREL_HARNESS_DETAIL_COMPARISON(symbol, kind)                       \
  template <typename R>                                                          \
  BinaryExpression<L, R, Comparison::kind> operator symbol(const R& rhs) const { \
    return {lhs, rhs, compare<Comparison::kind>(lhs, rhs)};                      \
  }
  VENNASTREL_HARNESS_DETAIL_COMPARISON(==, Equal)
  VENNASTREL_HARNESS_DETAIL_COMPARISON(!=, NotEqual)
  VENNASTREL_HARNESS_DETAIL_COMPARISON(<, Less)
  VENNASTREL_HARNESS_DETAIL_COMPARISON(<=, LessEqual)
  VENNASTREL_HARNESS_DETAIL_COMPARISON(>, Greater)
  VENNASTREL_HARNESS_DETAIL_COMPARISON(>=, GreaterEqual)
#undef VENNASTREL_HARNESS_DETAIL_COMPARISON

  // `a && b` or `a || b` would be read as `(a) && b` with only `a` shown:
  // parenthesise the whole condition, or check each part on its own.
  template <typename T>
  void operator&&(const T&) const = delete;
  template <typename T>
  void operator||(const T&) const = delete;
};

struct Decomposer {
  template <typename L>
  Operand<L> operator<<(const L& lhs) const {
    return {lhs};
  }
};

template <typename L, typename R, Comparison op>
CheckResult conclude(const BinaryExpression<L, R, op>& expression, const CheckSite& site) {
  if (expression.passed != site.negated) return CheckResult();
  return CheckResult(
      comparison_failed(site, op, value_of(expression.lhs), value_of(expression.rhs)));
}

template <typename L>
CheckResult conclude(const Operand<L>& operand, const CheckSite& site) {
  if (static_cast<bool>(operand.lhs) != site.negated) return CheckResult();
  return CheckResult(check_failed(site));
}

// "step: " and the form of the error.
[[noreturn]] void require_failed(Text step, const Value& error, SourceLocation where);

PendingFailure* throws_failed(bool threw_other, const std::type_info& expected, Text expression,
                              OnFailure on_failure, SourceLocation where);
PendingFailure* nothrow_failed(Text expression, OnFailure on_failure, SourceLocation where);
// Called where the exception is being handled, or with `threw` false where
// nothing was thrown: none when a std::exception was thrown whose what() is
// `message`, else the failure that names what was thrown instead.
PendingFailure* thrown_message_failed(bool threw, Text message, Text expression,
                                      OnFailure on_failure, SourceLocation where);

// A message or captured values in scope: shown with every failure of this
// thread while the scope lasts, innermost last.
struct ScopeNode {
  ScopeNode* outer;
  void (*write)(MessageStream&, const void*);
  const void* closure;
  bool capture;
};
void enter_scope(ScopeNode& node);
void leave_scope(ScopeNode& node);

template <typename Write>
class ScopedMessage {
 public:
  ScopedMessage(Write write, bool capture) : write_(write), node_{nullptr, &call, this, capture} {
    enter_scope(node_);
  }
  ~ScopedMessage() { leave_scope(node_); }
  ScopedMessage(const ScopedMessage&) = delete;
  ScopedMessage& operator=(const ScopedMessage&) = delete;

 private:
  static void call(MessageStream& out, const void* self) {
    static_cast<const ScopedMessage*>(self)->write_(out);
  }
  Write write_;
  ScopeNode node_;
};

// A section of a case: entered on the runs that take its path. The case
// runs once for each path to a subcase that has none inside it.
class Subcase {
 public:
  Subcase(Text name, Text description = {}, SourceLocation where = SourceLocation::current());
  ~Subcase();
  Subcase(const Subcase&) = delete;
  Subcase& operator=(const Subcase&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  bool entered_;
};

template <typename Rows>
using RowOf = RemoveCvRef<decltype(*declared_value<const Rows&>().begin())>;

template <typename Rows>
struct RowType {
  using type = RowOf<Rows>;
};
template <typename T, std::size_t N>
struct RowType<T[N]> {
  using type = RemoveCvRef<T>;
};
template <typename T, std::size_t N>
struct RowType<const T[N]> {
  using type = RemoveCvRef<T>;
};

template <typename Rows, void (*Body)(const typename RowType<Rows>::type&)>
struct Table {
  using Row = typename RowType<Rows>::type;
  static void run_row(const void* row) { Body(*static_cast<const Row*>(row)); }
  static void give(const Row& row, std::uint32_t index, RowSink& sink) {
    if constexpr (requires { row.label; }) {
      // Said here, rather than the row falling back to its position: the
      // table meant to name its rows.
      static_assert(
          requires { Text(row.label); },
          "a row's label is a text: a string literal, a const char*, a std::string or "
          "a std::string_view");
      sink.add_row(Text(row.label), true, &row, index);
    } else {
      sink.add_row({}, false, &row, index);
    }
  }
  static void expand(const Registration& registration, RowSink& sink, bool only,
                     std::uint32_t wanted) {
    const auto& rows = *static_cast<const Rows*>(registration.data);
    std::uint32_t index = 0;
    for (const auto& row : rows) {
      if (!only || index == wanted) give(row, index, sink);
      if (only && index == wanted) return;
      ++index;
    }
  }
};

}  // namespace detail

// Checks that calling `callable` throws an exception of type E (or derived
// from it); otherwise the failure names what happened instead.
template <typename E, typename Callable>
CheckResult check_throws(Callable&& callable, OnFailure on_failure = OnFailure::Continue,
                         SourceLocation where = SourceLocation::current(), Text expression = {}) {
  try {
    static_cast<Callable&&>(callable)();
  } catch (const E&) {
    return CheckResult();
  } catch (...) {
    return CheckResult(detail::throws_failed(true, typeid(E), expression, on_failure, where));
  }
  return CheckResult(detail::throws_failed(false, typeid(E), expression, on_failure, where));
}

// Checks that calling `callable` throws a std::exception whose what() is
// `message`; otherwise the failure names what happened instead.
template <typename Callable>
CheckResult check_throws_with(Callable&& callable, Text message,
                              OnFailure on_failure = OnFailure::Continue,
                              SourceLocation where = SourceLocation::current(),
                              Text expression = {}) {
  try {
    static_cast<Callable&&>(callable)();
  } catch (...) {
    return CheckResult(detail::thrown_message_failed(true, message, expression, on_failure, where));
  }
  return CheckResult(detail::thrown_message_failed(false, message, expression, on_failure, where));
}

// Checks that calling `callable` throws nothing; a failure names the
// exception's type and message.
template <typename Callable>
CheckResult check_nothrow(Callable&& callable, OnFailure on_failure = OnFailure::Continue,
                          SourceLocation where = SourceLocation::current(), Text expression = {}) {
  try {
    static_cast<Callable&&>(callable)();
    return CheckResult();
  } catch (...) {
    return CheckResult(detail::nothrow_failed(expression, on_failure, where));
  }
}

// The value of a step that may fail; on failure the case stops with
// "step: " and the diagnostic form of the error.
template <typename Result>
auto require(Result&& result, Text step, SourceLocation where = SourceLocation::current()) {
  if (!result) detail::require_failed(step, detail::value_of(result.error()), where);
  using Held = detail::RemoveCvRef<decltype(*static_cast<Result&&>(result))>;
  return static_cast<Held&&>(*static_cast<Result&&>(result));
}

}  // namespace vennastrel::harness

// The suite of the cases that HARNESS_TEST_CASE writes outside any
// HARNESS_TEST_SUITE: none.
inline constexpr ::vennastrel::harness::detail::SuiteName vennastrel_harness_current_suite{};

#define VENNASTREL_HARNESS_DETAIL_CAT2(a, b) a##b
#define VENNASTREL_HARNESS_DETAIL_CAT(a, b) VENNASTREL_HARNESS_DETAIL_CAT2(a, b)
#define VENNASTREL_HARNESS_DETAIL_UNIQUE(prefix) \
  VENNASTREL_HARNESS_DETAIL_CAT(vennastrel_harness_##prefix##_, __COUNTER__)

// The check's site: its expression, what a failure does and where it stands.
#define VENNASTREL_HARNESS_DETAIL_SITE(text, on_failure, negated) \
  ::vennastrel::harness::detail::CheckSite {                      \
    text, ::vennastrel::harness::OnFailure::on_failure,           \
        ::vennastrel::harness::SourceLocation::current(), negated \
  }

// The decomposer takes the left side by `<<`, which binds tighter than the
// comparison, as it must; clang warns of that precedence in every check.
#if defined(__clang__)
#define VENNASTREL_HARNESS_DETAIL_DECOMPOSE(...)                                 \
  _Pragma("clang diagnostic push")                                               \
      _Pragma("clang diagnostic ignored \"-Woverloaded-shift-op-parentheses\"")( \
          ::vennastrel::harness::detail::Decomposer{} << __VA_ARGS__)            \
          _Pragma("clang diagnostic pop")
#else
#define VENNASTREL_HARNESS_DETAIL_DECOMPOSE(...) \
  (::vennastrel::harness::detail::Decomposer{} << __VA_ARGS__)
#endif

#define VENNASTREL_HARNESS_DETAIL_CHECK(on_failure, negated, text, ...) \
  ::vennastrel::harness::detail::conclude(                              \
      VENNASTREL_HARNESS_DETAIL_DECOMPOSE(__VA_ARGS__),                 \
      VENNASTREL_HARNESS_DETAIL_SITE(text, on_failure, negated))

// Checks a condition; a comparison (==, !=, <, <=, >, >=) shows both sides
// in their diagnostic forms when it fails. VENNASTREL_CHECK records the failure
// and goes on; VENNASTREL_REQUIRE stops the case; VENNASTREL_WARN records a
// warning. Each gives whether it held, and takes a message after it with `<<`.
#define VENNASTREL_CHECK(...) \
  VENNASTREL_HARNESS_DETAIL_CHECK(Continue, false, #__VA_ARGS__, __VA_ARGS__)
#define VENNASTREL_REQUIRE(...) \
  VENNASTREL_HARNESS_DETAIL_CHECK(Stop, false, #__VA_ARGS__, __VA_ARGS__)
#define VENNASTREL_WARN(...) VENNASTREL_HARNESS_DETAIL_CHECK(Warn, false, #__VA_ARGS__, __VA_ARGS__)
// The same, holding when the condition is false.
#define VENNASTREL_CHECK_FALSE(...) \
  VENNASTREL_HARNESS_DETAIL_CHECK(Continue, true, "!(" #__VA_ARGS__ ")", __VA_ARGS__)
#define VENNASTREL_REQUIRE_FALSE(...) \
  VENNASTREL_HARNESS_DETAIL_CHECK(Stop, true, "!(" #__VA_ARGS__ ")", __VA_ARGS__)
#define VENNASTREL_WARN_FALSE(...) \
  VENNASTREL_HARNESS_DETAIL_CHECK(Warn, true, "!(" #__VA_ARGS__ ")", __VA_ARGS__)

// A check with its message: VENNASTREL_CHECK(condition) << message.
#define VENNASTREL_CHECK_MESSAGE(condition, ...) VENNASTREL_CHECK(condition) << __VA_ARGS__
#define VENNASTREL_REQUIRE_MESSAGE(condition, ...) VENNASTREL_REQUIRE(condition) << __VA_ARGS__
#define VENNASTREL_WARN_MESSAGE(condition, ...) VENNASTREL_WARN(condition) << __VA_ARGS__

// Comparisons written as two arguments.
#define VENNASTREL_HARNESS_DETAIL_COMPARE(on_failure, a, op, b) \
  VENNASTREL_HARNESS_DETAIL_CHECK(on_failure, false, #a " " #op " " #b, (a)op(b))
#define VENNASTREL_CHECK_EQ(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Continue, a, ==, b)
#define VENNASTREL_CHECK_NE(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Continue, a, !=, b)
#define VENNASTREL_CHECK_LT(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Continue, a, <, b)
#define VENNASTREL_CHECK_LE(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Continue, a, <=, b)
#define VENNASTREL_CHECK_GT(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Continue, a, >, b)
#define VENNASTREL_CHECK_GE(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Continue, a, >=, b)
#define VENNASTREL_REQUIRE_EQ(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Stop, a, ==, b)
#define VENNASTREL_REQUIRE_NE(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Stop, a, !=, b)
#define VENNASTREL_REQUIRE_LT(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Stop, a, <, b)
#define VENNASTREL_REQUIRE_LE(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Stop, a, <=, b)
#define VENNASTREL_REQUIRE_GT(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Stop, a, >, b)
#define VENNASTREL_REQUIRE_GE(a, b) VENNASTREL_HARNESS_DETAIL_COMPARE(Stop, a, >=, b)

// Checks that the expression throws an exception of type E, or nothing.
#define VENNASTREL_HARNESS_DETAIL_THROWS(on_failure, E, ...)                      \
  ::vennastrel::harness::check_throws<E>(                                         \
      [&] { (void)(__VA_ARGS__); }, ::vennastrel::harness::OnFailure::on_failure, \
      ::vennastrel::harness::SourceLocation::current(), #__VA_ARGS__)
#define VENNASTREL_HARNESS_DETAIL_NOTHROW(on_failure, ...)                        \
  ::vennastrel::harness::check_nothrow(                                           \
      [&] { (void)(__VA_ARGS__); }, ::vennastrel::harness::OnFailure::on_failure, \
      ::vennastrel::harness::SourceLocation::current(), #__VA_ARGS__)
// The same, the expression first: it throws an exception of the type that
// follows, or of one derived from it. The type may hold commas.
#define VENNASTREL_HARNESS_DETAIL_THROWS_AS(on_failure, expression, ...)         \
  ::vennastrel::harness::check_throws<__VA_ARGS__>(                              \
      [&] { (void)(expression); }, ::vennastrel::harness::OnFailure::on_failure, \
      ::vennastrel::harness::SourceLocation::current(), #expression)
// Checks that the expression throws a std::exception whose what() is the
// text that follows.
#define VENNASTREL_HARNESS_DETAIL_THROWS_WITH(on_failure, expression, ...)                      \
  ::vennastrel::harness::check_throws_with(                                                     \
      [&] { (void)(expression); }, (__VA_ARGS__), ::vennastrel::harness::OnFailure::on_failure, \
      ::vennastrel::harness::SourceLocation::current(), #expression)
#define VENNASTREL_CHECK_THROWS(E, ...) VENNASTREL_HARNESS_DETAIL_THROWS(Continue, E, __VA_ARGS__)
#define VENNASTREL_REQUIRE_THROWS(E, ...) VENNASTREL_HARNESS_DETAIL_THROWS(Stop, E, __VA_ARGS__)
#define VENNASTREL_WARN_THROWS(E, ...) VENNASTREL_HARNESS_DETAIL_THROWS(Warn, E, __VA_ARGS__)
#define VENNASTREL_CHECK_NOTHROW(...) VENNASTREL_HARNESS_DETAIL_NOTHROW(Continue, __VA_ARGS__)
#define VENNASTREL_REQUIRE_NOTHROW(...) VENNASTREL_HARNESS_DETAIL_NOTHROW(Stop, __VA_ARGS__)
#define VENNASTREL_WARN_NOTHROW(...) VENNASTREL_HARNESS_DETAIL_NOTHROW(Warn, __VA_ARGS__)
#define VENNASTREL_CHECK_THROWS_AS(expression, ...) \
  VENNASTREL_HARNESS_DETAIL_THROWS_AS(Continue, expression, __VA_ARGS__)
#define VENNASTREL_REQUIRE_THROWS_AS(expression, ...) \
  VENNASTREL_HARNESS_DETAIL_THROWS_AS(Stop, expression, __VA_ARGS__)
#define VENNASTREL_WARN_THROWS_AS(expression, ...) \
  VENNASTREL_HARNESS_DETAIL_THROWS_AS(Warn, expression, __VA_ARGS__)
#define VENNASTREL_CHECK_THROWS_WITH(expression, ...) \
  VENNASTREL_HARNESS_DETAIL_THROWS_WITH(Continue, expression, __VA_ARGS__)
#define VENNASTREL_REQUIRE_THROWS_WITH(expression, ...) \
  VENNASTREL_HARNESS_DETAIL_THROWS_WITH(Stop, expression, __VA_ARGS__)
#define VENNASTREL_WARN_THROWS_WITH(expression, ...) \
  VENNASTREL_HARNESS_DETAIL_THROWS_WITH(Warn, expression, __VA_ARGS__)

// Stops the case with "assertion failed: " and the condition as written.
#define VENNASTREL_ASSERT(condition) \
  ((condition) ? void() : ::vennastrel::harness::fail("assertion failed: " #condition))

// Stops the case with the given message.
#define VENNASTREL_ASSERT_MSG(condition, message) \
  ((condition) ? void() : ::vennastrel::harness::fail(message))

// Stops the case, records a failure and goes on, or ends it as skipped.
#define VENNASTREL_FAIL(message) ::vennastrel::harness::fail(message)
#define VENNASTREL_FAIL_CHECK(message) ::vennastrel::harness::add_failure(message)
#define VENNASTREL_SKIP(...) ::vennastrel::harness::skip(__VA_ARGS__)

// A message shown with every failure of the case while the scope it is
// written in lasts: VENNASTREL_INFO("reading " << path). Its parts are
// written only when a check fails, as they are then.
#define VENNASTREL_INFO(...)                                                                 \
  const ::vennastrel::harness::detail::ScopedMessage VENNASTREL_HARNESS_DETAIL_UNIQUE(info)( \
      [&](::vennastrel::harness::detail::MessageStream& vennastrel_harness_out) {            \
        vennastrel_harness_out << __VA_ARGS__;                                               \
      },                                                                                     \
      false)
// Variables shown as "NAME := VALUE" with every failure while the scope lasts.
#define VENNASTREL_CAPTURE(...)                                                                 \
  const ::vennastrel::harness::detail::ScopedMessage VENNASTREL_HARNESS_DETAIL_UNIQUE(capture)( \
      [&](::vennastrel::harness::detail::MessageStream& vennastrel_harness_out) {               \
        vennastrel_harness_out.captures(#__VA_ARGS__, __VA_ARGS__);                             \
      },                                                                                        \
      true)

// A section of the case, entered on the runs that take its path: the case
// runs once for every path to an innermost subcase, the code around each
// subcase included, and a failure names the path.
#define VENNASTREL_SUBCASE(...)                                                               \
  if (const ::vennastrel::harness::detail::Subcase VENNASTREL_HARNESS_DETAIL_UNIQUE(subcase){ \
          __VA_ARGS__})

// Registers `function` as a case, with the marks that follow: the record is
// made at compile time, and the registry keeps it at static initialisation.
#define VENNASTREL_HARNESS_DETAIL_REGISTER(name, suite_text, name_text, function_name, ...)   \
  static constexpr ::vennastrel::harness::CaseMark VENNASTREL_HARNESS_DETAIL_CAT(             \
      name, _marks)[] = {::vennastrel::harness::CaseMark{}, __VA_ARGS__};                     \
  static constexpr ::vennastrel::harness::detail::Registration VENNASTREL_HARNESS_DETAIL_CAT( \
      name, _registration){suite_text,                                                        \
                           name_text,                                                         \
                           true,                                                              \
                           suite_text "::" name_text,                                         \
                           __FILE__,                                                          \
                           __LINE__,                                                          \
                           &function_name,                                                    \
                           VENNASTREL_HARNESS_DETAIL_CAT(name, _marks),                       \
                           sizeof(VENNASTREL_HARNESS_DETAIL_CAT(name, _marks)) /              \
                               sizeof(::vennastrel::harness::CaseMark)};                      \
  [[maybe_unused]] static const bool VENNASTREL_HARNESS_DETAIL_CAT(name, _registered) =       \
      ::vennastrel::harness::detail::register_case(                                           \
          VENNASTREL_HARNESS_DETAIL_CAT(name, _registration))

#define VENNASTREL_HARNESS_DETAIL_TEST(function_name, suite_id, case_id, ...)           \
  static void function_name();                                                          \
  VENNASTREL_HARNESS_DETAIL_REGISTER(function_name, #suite_id, #case_id, function_name, \
                                     __VA_ARGS__);                                      \
  static void function_name()

// A case named "suite_id::case_id"; the body follows as a function's. Each
// is an identifier or a string literal: HARNESS_TEST(parse, "a decimal integer").
// With one argument, a text, it is VENNASTREL_TEST_CASE(text).
#define VENNASTREL_TEST(...)                                                        \
  VENNASTREL_HARNESS_DETAIL_CAT(VENNASTREL_HARNESS_DETAIL_TEST_,                    \
                                VENNASTREL_HARNESS_DETAIL_ONE_OR_MORE(__VA_ARGS__)) \
  (__VA_ARGS__)
#define VENNASTREL_HARNESS_DETAIL_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, which, ...) which
#define VENNASTREL_HARNESS_DETAIL_ONE_OR_MORE(...)                                            \
  VENNASTREL_HARNESS_DETAIL_PICK(__VA_ARGS__, MORE, MORE, MORE, MORE, MORE, MORE, MORE, MORE, \
                                 MORE, ONE, unused)
#define VENNASTREL_HARNESS_DETAIL_TEST_ONE(name) VENNASTREL_TEST_CASE(name)
#define VENNASTREL_HARNESS_DETAIL_TEST_MORE(suite_id, case_id, ...)                         \
  VENNASTREL_HARNESS_DETAIL_TEST(VENNASTREL_HARNESS_DETAIL_UNIQUE(case), suite_id, case_id, \
                                 __VA_ARGS__)

// A case named by the text, in the suite of the HARNESS_TEST_SUITE around
// it, if any: "SUITE::TEXT". The text may carry marks, "text" * mark.
#define VENNASTREL_TEST_CASE(...) \
  VENNASTREL_HARNESS_DETAIL_TEXT_CASE(VENNASTREL_HARNESS_DETAIL_UNIQUE(case), __VA_ARGS__)
#define VENNASTREL_HARNESS_DETAIL_TEXT_CASE(function_name, ...)                                 \
  static void function_name();                                                                  \
  [[maybe_unused]] static const bool VENNASTREL_HARNESS_DETAIL_CAT(function_name, _registrar) = \
      ::vennastrel::harness::detail::text_case(vennastrel_harness_current_suite.name, __FILE__, \
                                               __LINE__, &function_name, __VA_ARGS__);          \
  static void function_name()

// The struct whose member is the case's body, derived from Fixture, and the
// function that runs the body in a fresh one.
#define VENNASTREL_HARNESS_DETAIL_FIXTURE_RUNNER(struct_name, Fixture) \
  namespace {                                                          \
  struct struct_name : Fixture {                                       \
    void run_case();                                                   \
  };                                                                   \
  }                                                                    \
  static void VENNASTREL_HARNESS_DETAIL_CAT(struct_name, _run)() {     \
    struct_name fixture;                                               \
    fixture.run_case();                                                \
  }

// A case named "suite::name" run inside a fresh Fixture; the body is a member
// of a struct derived from Fixture.
#define VENNASTREL_HARNESS_DETAIL_TEST_F(struct_name, Fixture, suite_id, case_id, ...) \
  VENNASTREL_HARNESS_DETAIL_FIXTURE_RUNNER(struct_name, Fixture)                       \
  VENNASTREL_HARNESS_DETAIL_REGISTER(struct_name, #suite_id, #case_id,                 \
                                     VENNASTREL_HARNESS_DETAIL_CAT(struct_name, _run), \
                                     __VA_ARGS__);                                     \
  void struct_name::run_case()
#define VENNASTREL_TEST_F(Fixture, suite_id, case_id, ...)                                       \
  VENNASTREL_HARNESS_DETAIL_TEST_F(VENNASTREL_HARNESS_DETAIL_UNIQUE(fixture), Fixture, suite_id, \
                                   case_id, __VA_ARGS__)

// A case named by the text, run inside a fresh Fixture.
#define VENNASTREL_HARNESS_DETAIL_TEST_CASE_FIXTURE(struct_name, Fixture, ...)                \
  VENNASTREL_HARNESS_DETAIL_FIXTURE_RUNNER(struct_name, Fixture)                              \
  [[maybe_unused]] static const bool VENNASTREL_HARNESS_DETAIL_CAT(struct_name, _registrar) = \
      ::vennastrel::harness::detail::text_case(                                               \
          vennastrel_harness_current_suite.name, __FILE__, __LINE__,                          \
          &VENNASTREL_HARNESS_DETAIL_CAT(struct_name, _run), __VA_ARGS__);                    \
  void struct_name::run_case()
#define VENNASTREL_TEST_CASE_FIXTURE(Fixture, ...)                                                \
  VENNASTREL_HARNESS_DETAIL_TEST_CASE_FIXTURE(VENNASTREL_HARNESS_DETAIL_UNIQUE(fixture), Fixture, \
                                              __VA_ARGS__)

// The cases written in the block that follows belong to the suite `name`
// (a text): HARNESS_TEST_SUITE("parser") { HARNESS_TEST_CASE("...") { ... } }.
#define VENNASTREL_HARNESS_DETAIL_TEST_SUITE(namespace_name, suite)                           \
  namespace namespace_name {                                                                  \
  inline constexpr ::vennastrel::harness::detail::SuiteName vennastrel_harness_current_suite{ \
      suite};                                                                                 \
  }                                                                                           \
  namespace namespace_name
#define VENNASTREL_TEST_SUITE(name) \
  VENNASTREL_HARNESS_DETAIL_TEST_SUITE(VENNASTREL_HARNESS_DETAIL_UNIQUE(suite), name)

// One case a row of `rows` (an array or container of static storage),
// named "suite::name/LABEL"; the body follows, with the row as `row`.
#define VENNASTREL_HARNESS_DETAIL_TABLE(function_name, suite_id, case_id, rows, row, ...)       \
  static void function_name(                                                                    \
      const typename ::vennastrel::harness::detail::RowType<decltype(rows)>::type& row);        \
  static constexpr ::vennastrel::harness::CaseMark VENNASTREL_HARNESS_DETAIL_CAT(               \
      function_name, _marks)[] = {::vennastrel::harness::CaseMark{}, __VA_ARGS__};              \
  [[maybe_unused]] static const bool VENNASTREL_HARNESS_DETAIL_CAT(function_name, _registrar) = \
      ::vennastrel::harness::detail::register_case(                                             \
          {#suite_id, #case_id, true, #suite_id "::" #case_id, __FILE__, __LINE__, nullptr,     \
           VENNASTREL_HARNESS_DETAIL_CAT(function_name, _marks),                                \
           sizeof(VENNASTREL_HARNESS_DETAIL_CAT(function_name, _marks)) /                       \
               sizeof(::vennastrel::harness::CaseMark),                                         \
           &::vennastrel::harness::detail::Table<decltype(rows), &function_name>::expand,       \
           &::vennastrel::harness::detail::Table<decltype(rows), &function_name>::run_row,      \
           &rows});                                                                             \
  static void function_name(                                                                    \
      const typename ::vennastrel::harness::detail::RowType<decltype(rows)>::type& row)
#define VENNASTREL_TABLE(suite_id, case_id, rows, row, ...)                                   \
  VENNASTREL_HARNESS_DETAIL_TABLE(VENNASTREL_HARNESS_DETAIL_UNIQUE(table), suite_id, case_id, \
                                  rows, row, __VA_ARGS__)

namespace vennastrel::harness::detail {

// The registration of HARNESS_TEST_CASE: a text, or a text with marks, and
// the marks after it, which the registry copies.
bool register_text_case(Text suite, const char* file, std::uint32_t line, void (*function)(),
                        const MarkedName& name, std::initializer_list<CaseMark> marks);
inline bool text_case(Text suite, const char* file, std::uint32_t line, void (*function)(),
                      const MarkedName& name) {
  return register_text_case(suite, file, line, function, name, {});
}
inline bool text_case(Text suite, const char* file, std::uint32_t line, void (*function)(),
                      Text name) {
  return register_text_case(suite, file, line, function, MarkedName{name}, {});
}
template <typename... Marks>
bool text_case(Text suite, const char* file, std::uint32_t line, void (*function)(),
               const MarkedName& name, const CaseMark& first, const Marks&... rest) {
  return register_text_case(suite, file, line, function, name, {first, CaseMark(rest)...});
}
template <typename... Marks>
bool text_case(Text suite, const char* file, std::uint32_t line, void (*function)(), Text name,
               const CaseMark& first, const Marks&... rest) {
  return register_text_case(suite, file, line, function, MarkedName{name},
                            {first, CaseMark(rest)...});
}

}  // namespace vennastrel::harness::detail

// The short spellings, unless the translation unit asks for none by defining
// VENNASTREL_NO_SHORT_MACROS before it includes a harness header, as where
// another framework's macros of the same names meet these.
#ifndef VENNASTREL_NO_SHORT_MACROS
#define HARNESS_TEST VENNASTREL_TEST
#define HARNESS_TEST_F VENNASTREL_TEST_F
#define HARNESS_TEST_CASE VENNASTREL_TEST_CASE
#define HARNESS_TEST_CASE_FIXTURE VENNASTREL_TEST_CASE_FIXTURE
#define HARNESS_TEST_CASE_METHOD VENNASTREL_TEST_CASE_FIXTURE
#define HARNESS_TEST_SUITE VENNASTREL_TEST_SUITE
#define HARNESS_TABLE VENNASTREL_TABLE
#define HARNESS_SUBCASE VENNASTREL_SUBCASE
#define HARNESS_SECTION VENNASTREL_SUBCASE
#define HARNESS_CHECK VENNASTREL_CHECK
#define HARNESS_REQUIRE VENNASTREL_REQUIRE
#define HARNESS_WARN VENNASTREL_WARN
#define HARNESS_CHECK_NOFAIL VENNASTREL_WARN
#define HARNESS_CHECK_FALSE VENNASTREL_CHECK_FALSE
#define HARNESS_REQUIRE_FALSE VENNASTREL_REQUIRE_FALSE
#define HARNESS_WARN_FALSE VENNASTREL_WARN_FALSE
#define HARNESS_CHECK_MESSAGE VENNASTREL_CHECK_MESSAGE
#define HARNESS_REQUIRE_MESSAGE VENNASTREL_REQUIRE_MESSAGE
#define HARNESS_WARN_MESSAGE VENNASTREL_WARN_MESSAGE
#define HARNESS_CHECK_EQ VENNASTREL_CHECK_EQ
#define HARNESS_CHECK_NE VENNASTREL_CHECK_NE
#define HARNESS_CHECK_LT VENNASTREL_CHECK_LT
#define HARNESS_CHECK_LE VENNASTREL_CHECK_LE
#define HARNESS_CHECK_GT VENNASTREL_CHECK_GT
#define HARNESS_CHECK_GE VENNASTREL_CHECK_GE
#define HARNESS_REQUIRE_EQ VENNASTREL_REQUIRE_EQ
#define HARNESS_REQUIRE_NE VENNASTREL_REQUIRE_NE
#define HARNESS_REQUIRE_LT VENNASTREL_REQUIRE_LT
#define HARNESS_REQUIRE_LE VENNASTREL_REQUIRE_LE
#define HARNESS_REQUIRE_GT VENNASTREL_REQUIRE_GT
#define HARNESS_REQUIRE_GE VENNASTREL_REQUIRE_GE
#define HARNESS_CHECK_THROWS VENNASTREL_CHECK_THROWS
#define HARNESS_REQUIRE_THROWS VENNASTREL_REQUIRE_THROWS
#define HARNESS_WARN_THROWS VENNASTREL_WARN_THROWS
#define HARNESS_CHECK_THROWS_AS VENNASTREL_CHECK_THROWS_AS
#define HARNESS_REQUIRE_THROWS_AS VENNASTREL_REQUIRE_THROWS_AS
#define HARNESS_WARN_THROWS_AS VENNASTREL_WARN_THROWS_AS
#define HARNESS_CHECK_THROWS_WITH VENNASTREL_CHECK_THROWS_WITH
#define HARNESS_REQUIRE_THROWS_WITH VENNASTREL_REQUIRE_THROWS_WITH
#define HARNESS_WARN_THROWS_WITH VENNASTREL_WARN_THROWS_WITH
#define HARNESS_CHECK_NOTHROW VENNASTREL_CHECK_NOTHROW
#define HARNESS_REQUIRE_NOTHROW VENNASTREL_REQUIRE_NOTHROW
#define HARNESS_WARN_NOTHROW VENNASTREL_WARN_NOTHROW
#define HARNESS_ASSERT VENNASTREL_ASSERT
#define HARNESS_ASSERT_MSG VENNASTREL_ASSERT_MSG
#define HARNESS_FAIL VENNASTREL_FAIL
#define HARNESS_FAIL_CHECK VENNASTREL_FAIL_CHECK
#define HARNESS_SKIP VENNASTREL_SKIP
#define HARNESS_INFO VENNASTREL_INFO
#define HARNESS_CAPTURE VENNASTREL_CAPTURE
#endif
