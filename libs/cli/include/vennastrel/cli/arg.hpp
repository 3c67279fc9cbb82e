// One argument of a command: a positional, an option or a flag.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "vennastrel/cli/detail/typed_values.hpp"
#include "vennastrel/cli/error.hpp"
#include "vennastrel/fallible/result.hpp"

namespace vennastrel::cli {

class Arg;
class Command;

// How many values one occurrence takes.
struct ValueRange {
  std::size_t min = 1;
  std::size_t max = 1;
  bool takes_values() const { return max > 0; }
  friend bool operator==(const ValueRange&, const ValueRange&) = default;
};
inline constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();
constexpr ValueRange exactly(std::size_t n) {
  return {n, n};
}
constexpr ValueRange at_least(std::size_t n) {
  return {n, unbounded};
}
constexpr ValueRange between(std::size_t min, std::size_t max) {
  return {min, max};
}

enum class ArgAction {
  Set,      // values of one occurrence; a second occurrence is a conflict
  Append,   // values of all occurrences accumulate in command-line order
  SetTrue,  // a flag; a second occurrence is a conflict, unless the flag has a negation
  Count,    // a flag that counts its occurrences, as std::size_t: -vv is 2, absent 0
  Help,     // asks for the help: the short form for the short name, the long one for the long name
  Version,  // asks for the version text
};

struct PossibleValue {
  std::string text;
  std::string help;  // empty: none
  bool hidden = false;
  friend bool operator==(const PossibleValue&, const PossibleValue&) = default;
};

// What kind of value an argument takes, so that the shells' completions can
// offer the right candidates.
enum class ValueHint {
  Unknown,     // nothing said: the shell's own default
  Other,       // free text: nothing to offer
  File,        // a path to a file, or to any file-system entry
  Directory,   // a path to a directory
  Executable,  // a path to a program
  Command,     // the name of a command found on PATH
  Hostname,    // a host name
  Url,         // a URL
  User,        // a user name of the system
};

// Turns one raw value (bytes as the operating system gave them) into a typed
// value appended to the argument's values. Immutable once made, so
// declarations may share one.
class ValueParser {
 public:
  template <typename T>
  using Fn =
      std::function<fallible::Result<T, Error>(const Command&, const Arg&, std::string_view)>;

  template <typename T>
  static ValueParser of(Fn<T> parse) {
    return ValueParser(std::make_shared<Typed<T>>(std::move(parse)));
  }

  detail::TypedValues make_values() const { return impl_->make_values(); }
  // Appends the parsed value, or returns the parser's error.
  std::optional<Error> parse_into(const Command& command, const Arg& arg, std::string_view raw,
                                  detail::TypedValues& values) const {
    return impl_->parse_into(command, arg, raw, values);
  }
  const std::type_info& type() const { return impl_->type(); }
  // The hint an argument has that names none; a parser of paths says File.
  ValueHint value_hint() const { return hint_; }
  ValueParser with_value_hint(ValueHint hint) const {
    ValueParser copy = *this;
    copy.hint_ = hint;
    return copy;
  }
  // Whether the parser's answer depends on the text alone: the same text
  // gives the same value or the same error whatever the file system, the
  // environment or the clock hold. Only a pure parser is tried on an
  // argument's defaults when the declaration is checked (Command::problems,
  // and freeze() where it checks); through any other a default is parsed
  // when a parse uses it, as a value from the line is, so that a parser that
  // opens its file does so only then. The stock parsers are pure; one made
  // with of() or value_parser_from() is not unless marked with pure().
  bool is_pure() const { return pure_; }
  ValueParser pure(bool yes = true) const {
    ValueParser copy = *this;
    copy.pure_ = yes;
    return copy;
  }

  // The extension point for parsers that append to the values directly.
  struct Impl {
    virtual ~Impl() = default;
    virtual detail::TypedValues make_values() const = 0;
    virtual std::optional<Error> parse_into(const Command&, const Arg&, std::string_view,
                                            detail::TypedValues&) const = 0;
    virtual const std::type_info& type() const = 0;
  };
  explicit ValueParser(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

 private:
  template <typename T>
  struct Typed final : Impl {
    explicit Typed(Fn<T> fn) : parse(std::move(fn)) {}
    detail::TypedValues make_values() const override { return detail::TypedValues::of<T>(); }
    std::optional<Error> parse_into(const Command& command, const Arg& arg, std::string_view raw,
                                    detail::TypedValues& values) const override {
      auto result = parse(command, arg, raw);
      if (!result) return std::move(result).error();
      values.as<T>()->push_back(std::move(*result));
      return std::nullopt;
    }
    const std::type_info& type() const override { return typeid(T); }
    Fn<T> parse;
  };

  std::shared_ptr<const Impl> impl_;
  ValueHint hint_ = ValueHint::Unknown;
  bool pure_ = false;
};

class Arg {
 public:
  explicit Arg(std::string id) : id_(std::move(id)) {}

  // Builders; an argument with neither a long nor a short name is positional.
  // Each works on a named Arg and, keeping it a temporary, on a temporary one,
  // so that a declaration written as one expression moves rather than copies.
  Arg& long_name(std::string name) & { return set(long_, std::move(name)); }
  Arg& short_name(char32_t letter) & { return set(short_, letter); }
  Arg& value_name(std::string name) & { return value_names({std::move(name)}); }
  Arg& value_names(std::vector<std::string> names) & { return set(value_names_, std::move(names)); }
  Arg& num_values(ValueRange range) & { return set(num_values_, range); }
  Arg& action(ArgAction kind) & { return set(action_, kind); }
  Arg& required(bool yes = true) & { return set(required_, yes); }
  Arg& default_value(std::string value) & { return default_values({std::move(value)}); }
  Arg& default_values(std::vector<std::string> values) & {
    return set(defaults_, std::move(values));
  }
  Arg& value_parser(ValueParser parser) & { return set(parser_, std::move(parser)); }
  Arg& possible_values(std::vector<PossibleValue> values) & {
    return set(possible_values_, std::move(values));
  }
  Arg& display_order(std::size_t position) & { return set(display_order_, position); }
  Arg& help(std::string text) & { return set(help_, std::move(text)); }
  Arg& long_help(std::string text) & { return set(long_help_, std::move(text)); }
  Arg& hidden(bool yes = true) & { return set(hidden_, yes); }
  Arg& value_hint(ValueHint hint) & { return set(hint_, hint); }
  // The help section the argument is listed in, instead of "Arguments" or "Options".
  Arg& help_heading(std::string heading) & { return set(help_heading_, std::move(heading)); }
  // A second long name that turns a flag off, as "--no-color" does "--color";
  // the last of the two given wins.
  Arg& negation(std::string long_name) & {
    rare().negation = std::move(long_name);
    return *this;
  }
  // The environment variable that gives the value when the command line does
  // not; an empty variable counts as unset unless env_allow_empty says otherwise.
  Arg& env(std::string variable) & {
    rare().env = std::move(variable);
    return *this;
  }
  Arg& env_allow_empty(bool yes = true) & {
    rare().env_allow_empty = yes;
    return *this;
  }
  // Relations, checked once the whole command line is read, between arguments
  // given on it or by the environment: this one may not stand with `id`, or
  // needs `id` given too. Each call adds one.
  Arg& conflicts_with(std::string id) & {
    rare().conflicts.push_back(std::move(id));
    return *this;
  }
  Arg& requires_(std::string id) & {
    rare().requirements.push_back(std::move(id));
    return *this;
  }
  // An option of a command with subcommands that is accepted after any
  // subcommand below it too; its values are read from the matches of the
  // command that declared it, wherever on the line it stands.
  Arg& global(bool yes = true) & { return set(scope_, yes ? Scope::Global : Scope::Local); }
  // An argument that is enough on its own, as the help and version flags
  // are, for an option that the program answers before anything else
  // (--manual, --completions SHELL): given, the line needs nothing more, no
  // required argument, no required subcommand and no member of a group that
  // needs one; and it stands alone, so that any other argument or a
  // subcommand beside it on the command line is a conflict. The environment
  // and the defaults still give the others their values.
  Arg& exclusive(bool yes = true) & {
    rare().exclusive = yes;
    return *this;
  }
  // Whether the argument, where it awaits a value, takes any element that
  // begins with "-" as that value, one that names an option included; without
  // it, only one that reads as a negative number ("-5", "-2.5", "-1e3"), and
  // only in a command none of whose short options is a digit.
  Arg& allow_hyphen_values(bool yes = true) & { return set(hyphen_values_, yes); }
  // Whether a second occurrence replaces the first, the last one standing,
  // rather than being a conflict; Command::args_override_self says so for
  // all the arguments of a command.
  Arg& overrides_self(bool yes = true) & {
    rare().overrides_self = yes;
    return *this;
  }

  Arg&& long_name(std::string name) && { return std::move(long_name(std::move(name))); }
  Arg&& short_name(char32_t letter) && { return std::move(short_name(letter)); }
  Arg&& value_name(std::string name) && { return std::move(value_name(std::move(name))); }
  Arg&& value_names(std::vector<std::string> names) && {
    return std::move(value_names(std::move(names)));
  }
  Arg&& num_values(ValueRange range) && { return std::move(num_values(range)); }
  Arg&& action(ArgAction kind) && { return std::move(action(kind)); }
  Arg&& required(bool yes = true) && { return std::move(required(yes)); }
  Arg&& default_value(std::string value) && { return std::move(default_value(std::move(value))); }
  Arg&& default_values(std::vector<std::string> values) && {
    return std::move(default_values(std::move(values)));
  }
  Arg&& value_parser(ValueParser parser) && { return std::move(value_parser(std::move(parser))); }
  Arg&& possible_values(std::vector<PossibleValue> values) && {
    return std::move(possible_values(std::move(values)));
  }
  Arg&& display_order(std::size_t position) && { return std::move(display_order(position)); }
  Arg&& help(std::string text) && { return std::move(help(std::move(text))); }
  Arg&& long_help(std::string text) && { return std::move(long_help(std::move(text))); }
  Arg&& hidden(bool yes = true) && { return std::move(hidden(yes)); }
  Arg&& value_hint(ValueHint hint) && { return std::move(value_hint(hint)); }
  Arg&& help_heading(std::string heading) && { return std::move(help_heading(std::move(heading))); }
  Arg&& negation(std::string long_name) && { return std::move(negation(std::move(long_name))); }
  Arg&& env(std::string variable) && { return std::move(env(std::move(variable))); }
  Arg&& env_allow_empty(bool yes = true) && { return std::move(env_allow_empty(yes)); }
  Arg&& conflicts_with(std::string id) && { return std::move(conflicts_with(std::move(id))); }
  Arg&& requires_(std::string id) && { return std::move(requires_(std::move(id))); }
  Arg&& global(bool yes = true) && { return std::move(global(yes)); }
  Arg&& exclusive(bool yes = true) && { return std::move(exclusive(yes)); }
  Arg&& allow_hyphen_values(bool yes = true) && { return std::move(allow_hyphen_values(yes)); }
  Arg&& overrides_self(bool yes = true) && { return std::move(overrides_self(yes)); }

  const std::string& id() const { return id_; }
  const std::optional<std::string>& long_name() const { return long_; }
  const std::optional<char32_t>& short_name() const { return short_; }
  bool is_positional() const { return !long_ && !short_; }
  const std::vector<std::string>& value_names() const { return value_names_; }
  ArgAction action() const;
  ValueRange num_values() const;
  bool takes_values() const { return num_values().takes_values(); }
  // Whether the values of its occurrences gather in command-line order (Append).
  bool accumulates() const;
  bool is_required() const { return required_; }
  const std::vector<std::string>& defaults() const { return defaults_; }
  const std::optional<ValueParser>& value_parser() const { return parser_; }
  const std::vector<PossibleValue>& possible_values() const { return possible_values_; }
  std::vector<std::string> visible_possible_values() const;
  const std::optional<std::size_t>& display_order() const { return display_order_; }
  const std::string& help() const { return help_; }
  const std::string& long_help() const { return long_help_; }
  bool is_hidden() const { return hidden_; }
  // The declared hint, else the value parser's; Unknown for an argument that takes no values.
  ValueHint value_hint() const;
  const std::string& help_heading() const { return help_heading_; }
  // Empty when not set.
  const std::string& negation() const { return rare_ ? rare_->negation : kNone.negation; }
  const std::string& env() const { return rare_ ? rare_->env : kNone.env; }
  bool env_allows_empty() const { return rare_ && rare_->env_allow_empty; }
  const std::vector<std::string>& conflicts_with() const {
    return rare_ ? rare_->conflicts : kNone.conflicts;
  }
  const std::vector<std::string>& requires_() const {
    return rare_ ? rare_->requirements : kNone.requirements;
  }
  bool is_exclusive() const { return rare_ && rare_->exclusive; }
  bool allows_hyphen_values() const { return hyphen_values_; }
  // Whether it says so itself; a command may say so for all (Command::args_override_self).
  bool overrides_self() const { return rare_ && rare_->overrides_self; }
  // Whether its action keeps occurrences rather than values (SetTrue, Count).
  bool is_flag() const;
  bool is_global() const { return scope_ != Scope::Local; }
  // Whether the argument is a subcommand's copy of a global one of a command above it.
  bool is_inherited_global() const { return scope_ == Scope::Inherited; }
  std::size_t index() const { return index_; }  // positionals count from 1; 0 for the others

  // Equal in every setting; value parsers count as equal when they produce the same type.
  friend bool operator==(const Arg& a, const Arg& b);

 private:
  friend class Command;
  template <typename Field, typename Value>
  Arg& set(Field& field, Value&& value) {
    field = std::forward<Value>(value);
    return *this;
  }

  std::string id_;
  std::optional<std::string> long_;
  std::optional<char32_t> short_;
  std::vector<std::string> value_names_;
  std::optional<ValueRange> num_values_;
  std::optional<ArgAction> action_;
  bool required_ = false;
  std::vector<std::string> defaults_;
  std::optional<ValueParser> parser_;
  std::vector<PossibleValue> possible_values_;
  std::optional<std::size_t> display_order_;
  std::string help_;
  std::string long_help_;
  bool hidden_ = false;
  bool hyphen_values_ = false;
  // One byte, so that the arguments of a command without subcommands move as fast as before.
  enum class Scope : unsigned char { Local, Global, Inherited } scope_ = Scope::Local;
  std::optional<ValueHint> hint_;
  std::string help_heading_;
  std::size_t index_ = 0;

  // The settings few declarations use, kept apart so that an argument without
  // them costs one empty pointer to make, move and destroy.
  struct Rare {
    std::string negation;
    std::string env;
    bool env_allow_empty = false;
    std::vector<std::string> conflicts;
    std::vector<std::string> requirements;
    bool exclusive = false;
    bool overrides_self = false;
    friend bool operator==(const Rare&, const Rare&) = default;
  };
  // Owned, and copied with the argument; one pointer to move and destroy.
  class RareBox {
   public:
    RareBox() = default;
    RareBox(const RareBox& other) : rare_(other ? std::make_unique<Rare>(*other) : nullptr) {}
    RareBox& operator=(const RareBox& other) {
      if (this != &other) rare_ = other ? std::make_unique<Rare>(*other) : nullptr;
      return *this;
    }
    RareBox(RareBox&&) noexcept = default;
    RareBox& operator=(RareBox&&) noexcept = default;
    ~RareBox() = default;
    explicit operator bool() const { return rare_ != nullptr; }
    const Rare& operator*() const { return *rare_; }
    const Rare* operator->() const { return rare_.get(); }
    Rare& made() {
      if (!rare_) rare_ = std::make_unique<Rare>();
      return *rare_;
    }

   private:
    std::unique_ptr<Rare> rare_;
  };
  Rare& rare() { return rare_.made(); }
  static const Rare kNone;
  RareBox rare_;
};

// Inline: the parse asks each argument for it, and most say nothing else.
inline ArgAction Arg::action() const {
  if (action_) return *action_;
  return num_values_ && !num_values_->takes_values() ? ArgAction::SetTrue : ArgAction::Set;
}

// The one-line form of an argument in usage, help and error texts,
// such as "--profile <PROFILE>": its name part, then its value-names part.
std::string display_form(const Arg& arg);
std::string display_name(const Arg& arg);      // "--profile", "-x", or empty for a positional
std::string value_names_form(const Arg& arg);  // "<PROFILE>", or empty for a flag

// The value parser of plain text: any valid UTF-8 text, unchanged.
ValueParser text_value_parser();
// Text that must be one of the argument's possible values.
ValueParser possible_value_text_parser();
// The parser for an argument that names none: possible values if it has any, else text.
const ValueParser& effective_value_parser(const Arg& arg);
// The type of the values a parse stores for the argument: a flag's are bool, a count's std::size_t,
// an argument that takes values has its effective parser's type, and the help
// and version flags store none (void).
const std::type_info& stored_value_type(const Arg& arg);

// Checks that the raw value is text, then hands it to `parse`, whose message
// becomes a value-validation error naming the argument and the value.
template <typename T, typename Parse>
fallible::Result<T, Error> parse_text_with(const Arg& arg, std::string_view raw, Parse&& parse);

// A value parser from a function of text to a value or a message.
template <typename T, typename Parse>
ValueParser value_parser_from(Parse parse) {
  return ValueParser::of<T>(
      [parse = std::move(parse)](const Command&, const Arg& arg, std::string_view raw) {
        return parse_text_with<T>(arg, raw, parse);
      });
}

// Matches the raw value against the argument's possible values, exactly and
// in order; returns the position of the match in possible_values().
fallible::Result<std::size_t, Error> match_possible_value(const Arg& arg, std::string_view raw);

std::optional<Error> require_utf8(std::string_view raw);

template <typename T, typename Parse>
fallible::Result<T, Error> parse_text_with(const Arg& arg, std::string_view raw, Parse&& parse) {
  if (auto error = require_utf8(raw)) return fallible::fail(std::move(*error));
  auto result = parse(raw);
  if (!result) {
    return fallible::fail(
        Error::value_validation(display_form(arg), std::string(raw), std::move(result).error()));
  }
  return std::move(*result);
}

}  // namespace vennastrel::cli
