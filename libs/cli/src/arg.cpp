/*
 * Implements the parts of Arg that its action decides, the forms in which help and messages name
 * an argument, and the stock text parsers. num_values, accumulates and is_flag read the kActions
 * row for the argument's action, unless the argument sets a count of values itself.
 * effective_value_parser falls back to plain text, or to matching the possible values, when no
 * parser is set. stored_value_type follows the same order of choices to name the type that a
 * handle must ask for. Raw values that are not valid UTF-8 are rejected before they are kept as
 * text.
 */
#include "vennastrel/cli/arg.hpp"

#include "actions.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli {

// Every rare setting at its default, so that operator== can treat an argument without rare
// settings like one that has them all unset.
const Arg::Rare Arg::kNone{};

ValueRange Arg::num_values() const {
  if (num_values_) return *num_values_;
  // With no count of its own, the action's row decides: one value for Set and Append, none for the
  // other actions.
  return exactly(detail::action_of(action()).values);
}

bool Arg::accumulates() const {
  return detail::action_of(action()).gathers;
}

bool Arg::is_flag() const {
  return detail::action_of(action()).flag != nullptr;
}

std::vector<std::string> Arg::visible_possible_values() const {
  std::vector<std::string> texts;
  for (const auto& value : possible_values_) {
    if (!value.hidden) texts.push_back(value.text);
  }
  return texts;
}

ValueHint Arg::value_hint() const {
  // An argument that takes no values offers nothing to complete, whatever hint it was given.
  if (!takes_values()) return ValueHint::Unknown;
  if (hint_) return *hint_;
  return parser_ ? parser_->value_hint() : ValueHint::Unknown;
}

bool operator==(const Arg& a, const Arg& b) {
  // Parsers are compared only by the type they store; two arguments without parsers match, and so
  // do two whose parsers store the same type.
  const auto parser_type = [](const Arg& arg) -> const std::type_info* {
    return arg.parser_ ? &arg.parser_->type() : nullptr;
  };
  const auto* ta = parser_type(a);
  const auto* tb = parser_type(b);
  return a.id_ == b.id_ && a.long_ == b.long_ && a.short_ == b.short_ &&
         a.value_names_ == b.value_names_ && a.num_values() == b.num_values() &&
         a.action() == b.action() && a.required_ == b.required_ && a.defaults_ == b.defaults_ &&
         (ta == tb || (ta && tb && *ta == *tb)) && a.possible_values_ == b.possible_values_ &&
         a.display_order_ == b.display_order_ && a.help_ == b.help_ &&
         a.long_help_ == b.long_help_ && a.hidden_ == b.hidden_ &&
         a.hyphen_values_ == b.hyphen_values_ && a.value_hint() == b.value_hint() &&
         a.help_heading_ == b.help_heading_ && a.scope_ == b.scope_ && a.index_ == b.index_ &&
         (a.rare_ ? *a.rare_ : Arg::kNone) == (b.rare_ ? *b.rare_ : Arg::kNone);
}

std::string display_name(const Arg& arg) {
  std::string out;
  if (arg.long_name()) {
    out.append("--").append(*arg.long_name());
  } else if (arg.short_name()) {
    // A short name is written as UTF-8 after one hyphen; an argument with neither name gives an
    // empty text.
    out.push_back('-');
    diagnostic::utf8::append(out, *arg.short_name());
  }
  return out;
}

std::string value_names_form(const Arg& arg) {
  std::string out;
  if (!arg.takes_values()) return out;
  const auto range = arg.num_values();
  const auto& names = arg.value_names();
  // An optional positional shows its value names in brackets.
  const bool bracketed = arg.is_positional() && !arg.is_required();
  const auto write = [&](std::string_view name) {
    if (!out.empty()) out.push_back(' ');
    out.append(bracketed ? "[" : "<").append(name).append(bracketed ? "]" : ">");
  };
  std::size_t written = 0;
  if (names.size() <= 1) {
    const std::string_view name = names.empty() ? std::string_view(arg.id()) : names.front();
    written = std::max<std::size_t>(range.min, 1);
    out.reserve(written * (name.size() + 3) + 3);
    for (std::size_t i = 0; i < written; ++i) write(name);
  } else {
    // Several names are each written once, whatever the minimum of the range.
    written = names.size();
    for (const auto& name : names) write(name);
  }
  // An ellipsis follows when more values may come than were written, or when a positional gathers
  // across runs: a maximum of 3 with one name written gives "<n>...".
  const bool more_than_written = range.max > written;
  if (more_than_written || (arg.is_positional() && arg.accumulates())) out.append("...");
  return out;
}

std::string display_form(const Arg& arg) {
  std::string name = display_name(arg);
  const std::string values = value_names_form(arg);
  // The space goes in only when both parts are there, so a positional shows only its value names.
  if (!name.empty() && !values.empty()) name.push_back(' ');
  return name.append(values);
}

std::optional<Error> require_utf8(std::string_view raw) {
  if (diagnostic::utf8::is_valid(raw)) return std::nullopt;
  return Error::invalid_utf8();
}

namespace {

// Text is the most common value by far; it goes straight into the values.
struct TextParser final : ValueParser::Impl {
  detail::TypedValues make_values() const override {
    return detail::TypedValues::of<std::string>();
  }
  std::optional<Error> parse_into(const Command&, const Arg&, std::string_view raw,
                                  detail::TypedValues& values) const override {
    // Text values must be valid UTF-8; the raw bytes are kept only after that check.
    if (auto error = require_utf8(raw)) return error;
    values.as<std::string>()->emplace_back(raw);
    return std::nullopt;
  }
  const std::type_info& type() const override { return typeid(std::string); }
};

}  // namespace

ValueParser text_value_parser() {
  static const ValueParser parser = ValueParser(std::make_shared<const TextParser>()).pure();
  return parser;
}

ValueParser possible_value_text_parser() {
  static const ValueParser parser =
      ValueParser::of<std::string>([](const Command&, const Arg& arg, std::string_view raw)
                                       -> fallible::Result<std::string, Error> {
        auto index = match_possible_value(arg, raw);
        if (!index) return fallible::fail(std::move(index).error());
        return arg.possible_values()[*index].text;
      }).pure();
  return parser;
}

const ValueParser& effective_value_parser(const Arg& arg) {
  // Built once, so that the reference returned below stays valid after the call.
  static const ValueParser text = text_value_parser();
  static const ValueParser choice = possible_value_text_parser();
  if (arg.value_parser()) return *arg.value_parser();
  // With no parser set, plain text is used, or matching against the possible values when there are
  // any.
  return arg.possible_values().empty() ? text : choice;
}

const std::type_info& stored_value_type(const Arg& arg) {
  // A help or version flag stores nothing. A flag stores its store's type. Any other argument that
  // takes no values is kept on or off as bool, the same fallback that occurrence_store uses.
  if (detail::shows_text(arg)) return typeid(void);
  if (const auto* flag = detail::flag_of(arg)) return flag->type;
  return arg.takes_values() ? effective_value_parser(arg).type() : typeid(bool);
}

fallible::Result<std::size_t, Error> match_possible_value(const Arg& arg, std::string_view raw) {
  const auto& values = arg.possible_values();
  // Text that is not valid UTF-8 matches no possible value and gets the same error. The message
  // shows the raw text made valid, and the list it offers leaves out hidden values.
  if (diagnostic::utf8::is_valid(raw)) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i].text == raw) return i;
    }
  }
  return fallible::fail(Error::invalid_value(
      display_form(arg), diagnostic::utf8::to_valid_lossy(raw), arg.visible_possible_values()));
}

}  // namespace vennastrel::cli
