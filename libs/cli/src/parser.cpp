// The parse of an argument list against a frozen declaration.
//
// Elements are read left to right. An element of two or more bytes that
// begins with "-" is an option (long after "--", else a group of short
// letters) until a lone "--"; every other element is a value, given to the
// option still waiting for values or else to the current positional. A run
// of values ends at the next option, and is checked against its minimum
// there, so that errors are reported in command-line order.
//
// A dash-led element is a value instead where an argument awaits one: any
// such element while an option that allows hyphen values lacks its minimum;
// and one that names no option, when the argument that awaits a value (the
// option, else the positional next) allows hyphen values, or the element
// reads as a negative number and no short option of the command is a digit.
// The look at the element costs nothing to an element that names an option.
//
// Positionals take values in declaration order. A required one always takes
// a first value; beyond that, each takes values only while it leaves the
// required positionals after it their minimums, as in `<SOURCE>... <DEST>`.
// When a positional after the first is required, a first reading of the
// elements counts the values that go to positionals; otherwise no positional
// has anything to leave, and there is no first reading.
//
// Every step returns whether the parse stops; the error or the display
// request that stops it waits in one slot, so that the common path of a
// plain value never builds or moves an error.
#include <algorithm>
#include <array>
#include <functional>

#include "actions.hpp"
#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/help.hpp"
#include "vennastrel/cli/response_file.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/similar.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli {
namespace {

// The subcommand a value names, the added `help` among them.
const Command* named_subcommand(const Command& command, std::string_view name) {
  if (const Command* sub = command.find_subcommand(name)) return sub;
  return name == "help" ? command.added_help_subcommand() : nullptr;
}

std::size_t index_of(const Command& command, const Arg* arg) {
  return static_cast<std::size_t>(arg - command.args().data());
}

// "-5", "-2.5", "-.5", "-1e3", "-1E-3": a minus, digits with at most one
// point among or before them, and an exponent.
bool reads_as_negative_number(std::string_view element) {
  const auto digits = [&](std::size_t& at) {
    const std::size_t from = at;
    while (at < element.size() && element[at] >= '0' && element[at] <= '9') ++at;
    return at > from;
  };
  std::size_t at = 1;
  bool mantissa = digits(at);
  if (at < element.size() && element[at] == '.') {
    ++at;
    mantissa = digits(at) || mantissa;
  }
  if (!mantissa) return false;
  if (at < element.size() && (element[at] == 'e' || element[at] == 'E')) {
    ++at;
    if (at < element.size() && (element[at] == '+' || element[at] == '-')) ++at;
    if (!digits(at)) return false;
  }
  return at == element.size();
}

// Whether a dash-led element that names no option is the value of `awaiting`,
// the argument that awaits one.
bool is_dash_value(const Command& command, const Arg& awaiting, std::string_view element) {
  if (awaiting.allows_hyphen_values()) return true;
  if (!reads_as_negative_number(element)) return false;
  // Where a digit names an option, "-5" could be a mistyped one.
  return std::none_of(command.args().begin(), command.args().end(), [](const Arg& arg) {
    return arg.short_name() && *arg.short_name() >= U'0' && *arg.short_name() <= U'9';
  });
}

// "--name" or "--name=value"; the name may be a flag's negation.
template <typename Reader>
bool read_long_option(const Command& command, std::string_view element, Reader& reader) {
  const std::string_view body = element.substr(2);
  const auto equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  const Arg* arg = command.find_long(name);
  std::optional<std::string_view> attached;
  if (equals != std::string_view::npos) attached = body.substr(equals + 1);
  if (arg) return reader.option(index_of(command, arg), attached, HelpMode::Long);
  if (const Arg* negated = command.find_negation(name)) {
    return reader.negated(index_of(command, negated), attached);
  }
  if (reader.takes_dash_value(element)) return reader.value(element);
  return reader.unknown_long(element, name);
}

// "-abc": letters up to the first that takes values, whose first value is
// the rest of the group after an optional "=". A flag's letter followed by
// "=" has the rest as its value, which it does not take.
template <typename Reader>
bool read_short_options(const Command& command, std::string_view element, Reader& reader) {
  std::size_t offset = 1;
  while (offset < element.size()) {
    const bool first = offset == 1;
    const auto piece = diagnostic::utf8::next(element, offset);
    const Arg* arg = piece.well_formed ? command.find_short(piece.scalar) : nullptr;
    if (!arg) {
      if (first && reader.takes_dash_value(element)) return reader.value(element);
      return reader.unknown_short(element, piece.scalar);
    }
    if (arg->takes_values()) {
      std::string_view rest = element.substr(offset);
      if (rest.starts_with('=')) rest.remove_prefix(1);
      std::optional<std::string_view> attached;
      if (!rest.empty() || offset < element.size()) attached = rest;
      return reader.option(index_of(command, arg), attached, HelpMode::Short);
    }
    std::optional<std::string_view> attached;
    if (offset < element.size() && element[offset] == '=') attached = element.substr(offset + 1);
    // One call for both, so that the reading stays small enough to inline.
    const bool stopped = reader.option(index_of(command, arg), attached, HelpMode::Short);
    if (stopped || attached) return stopped;
  }
  return false;
}

// Reads the elements as options and values, handing each to the reader, and
// returns whether the reader stopped the reading. The parse and the count of
// positional values both read through here, so that they agree on every element.
template <typename Reader>
bool read_elements(const Command& command, std::span<const std::string> elements, Reader& reader) {
  bool trailing = false;
  for (std::size_t i = 1; i < elements.size(); ++i) {
    const std::string_view element = elements[i];
    bool stopped = false;
    // Values first: they are the bulk of long argument lists.
    if (trailing || element.size() < 2 || element.front() != '-') {
      stopped = reader.value(element);
    } else if (element == "--") {
      trailing = true;
      stopped = reader.end_of_options();
    } else if (reader.takes_any_dash_value()) {
      stopped = reader.value(element);
    } else if (element[1] == '-') {
      stopped = read_long_option(command, element, reader);
    } else {
      stopped = read_short_options(command, element, reader);
    }
    if (stopped) return true;
  }
  return false;
}

// Counts the values that go to positionals: those that no option waits for.
// It reads on past anything the parse would stop at, where the count no longer matters.
class PositionalValueCounter {
 public:
  explicit PositionalValueCounter(const Command& command)
      : command_(command), args_(command.args()) {}

  std::size_t count() const { return count_; }

  bool value(std::string_view element) {
    if (room_ > 0) {
      --room_;
      if (hyphen_needed_ > 0) --hyphen_needed_;
    } else if (!ended_ && named_subcommand(command_, element)) {
      return true;  // the rest of the line is the subcommand's
    } else {
      ++count_;
    }
    return false;
  }
  bool end_of_options() {
    ended_ = true;
    return no_room();
  }
  bool option(std::size_t index, std::optional<std::string_view> attached, HelpMode) {
    const Arg& arg = args_[index];
    const std::size_t max = arg.num_values().max;
    const std::size_t given = attached && max > 0 ? 1 : 0;
    room_ = max - given;
    option_ = index;
    const std::size_t needed = std::max<std::size_t>(arg.num_values().min, 1);
    hyphen_needed_ = arg.allows_hyphen_values() && max > 0 ? needed - std::min(needed, given) : 0;
    return false;
  }
  bool takes_any_dash_value() const { return hyphen_needed_ > 0; }
  // As the parse decides, but for which positional is next: any that would take it.
  bool takes_dash_value(std::string_view element) const {
    if (room_ > 0) return is_dash_value(command_, args_[option_], element);
    return std::any_of(args_.begin(), args_.end(), [&](const Arg& arg) {
      return arg.is_positional() && is_dash_value(command_, arg, element);
    });
  }
  bool negated(std::size_t, std::optional<std::string_view>) { return no_room(); }
  bool unknown_long(std::string_view, std::string_view) { return no_room(); }
  bool unknown_short(std::string_view, char32_t) { return no_room(); }

 private:
  bool no_room() {
    room_ = 0;
    hyphen_needed_ = 0;
    return false;
  }

  const Command& command_;
  const std::vector<Arg>& args_;
  std::size_t room_ = 0;           // values the last option still takes
  std::size_t option_ = 0;         // the last option
  std::size_t hyphen_needed_ = 0;  // values it takes whatever they are
  std::size_t count_ = 0;
  bool ended_ = false;  // a lone "--" came
};

}  // namespace

class Parser {
 public:
  Parser(const Command& command, std::string program, const Environment& environment)
      : command_(command),
        args_(command.args()),
        environment_(environment),
        names_subcommands_(!command.subcommands().empty()) {
    // Most commands have few arguments: their occurrences need no allocation.
    if (args_.size() > kInlineArguments) {
      spilled_occurrences_.resize(args_.size());
      occurrences_ = spilled_occurrences_.data();
    }
    matches_.entries_.reserve(args_.size());
    matches_.program_name_ = std::move(program);
  }
  // It points into itself.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  fallible::Result<Matches, Error> parse(std::span<const std::string> elements) {
    elements_ = elements;
    if (later_positional_is_required()) {
      PositionalValueCounter counter(command_);
      read_elements(command_, elements, counter);
      unplaced_ = counter.count();
    }
    // The reading stops at an error or at the name of a subcommand, which
    // reads the rest of the line before this command's environment, relations,
    // defaults and requirements are settled: a global option may stand there.
    static_cast<void>(read_elements(command_, elements, *this));
    if (stop_ || close_run() || (command_.has_exclusive() && check_alone()) ||
        (chosen_ && parse_subcommand(elements)) ||
        (!chosen_ && !alone_ && command_.is_subcommand_required() && missing_subcommand()) ||
        (command_.reads_environment() && apply_environment()) ||
        (command_.has_relations() && check_relations()) || apply_defaults() || check_required()) {
      return fallible::fail(std::move(*stop_));
    }
    return std::move(matches_);
  }

  // The steps of the reading (see read_elements).

  // An option recognised by name, with the value attached to its element if any.
  bool option(std::size_t index, std::optional<std::string_view> attached, HelpMode mode) {
    const Arg& arg = args_[index];
    if (close_run()) return true;
    const detail::Action& action = detail::action_of(arg);
    if (action.shows != detail::Shows::Nothing) {
      if (attached) return too_many(arg, *attached);
      return show(action.shows, mode);
    }
    // A flag with a negation may be turned on and off again: the last word stands.
    if (!detail::may_repeat(arg) &&
        (occurrences_[index].count > 0 || (arg.is_inherited_global() && given_above(arg.id()))) &&
        repeated(arg)) {
      return true;
    }
    occur(index);
    if (!arg.takes_values()) {
      if (attached) return too_many(arg, *attached);
      return store_occurrence(arg, true);
    }
    run_ = start_run(index);
    run_->by_letter = mode == HelpMode::Short;
    run_->hyphen = arg.allows_hyphen_values();
    return attached && add_value(*attached);
  }

  // A second occurrence of an argument that does not repeat: a conflict,
  // unless the last occurrence is to stand, and then the earlier ones go.
  [[gnu::noinline]] bool repeated(const Arg& arg) {
    if (!overrides_self(command_, arg)) return stop(given_twice(arg));
    if (const auto* earlier = matches_.find(arg.id())) matches_.erase(earlier);
    return false;
  }

  static bool overrides_self(const Command& command, const Arg& arg) {
    return arg.overrides_self() || command.args_override_self();
  }

  // Whether an option that allows hyphen values still lacks its minimum, so
  // that the element is its value whatever it is.
  bool takes_any_dash_value() const {
    return run_ && run_->hyphen &&
           run_->values < std::max<std::size_t>(args_[run_->arg].num_values().min, 1);
  }

  // Whether an element that names no option is the value of the argument
  // that awaits one: the option whose run has room, else the positional next.
  [[gnu::noinline]] bool takes_dash_value(std::string_view element) const {
    if (run_ && run_->values < run_->max) return is_dash_value(command_, args_[run_->arg], element);
    std::size_t unplaced = unplaced_;
    if (run_ && args_[run_->arg].is_positional() && unplaced != unbounded) {
      unplaced -= std::min(unplaced, run_->values);
    }
    std::size_t cursor = positional_cursor_;
    const auto next = next_positional_from(cursor, unplaced);
    return next && is_dash_value(command_, args_[next->index], element);
  }

  [[gnu::always_inline]] bool value(std::string_view element) {
    if (names_subcommands_ && chooses_subcommand(element)) return true;
    if (run_ && run_->values < run_->max) return add_value(element);
    if (close_run()) return true;
    const auto next = next_positional();
    if (!next) {
      if (names_subcommands_) return unknown_subcommand(element);
      return unknown(diagnostic::utf8::to_valid_lossy(element), element, Unknown::SurplusValue);
    }
    occur(next->index);
    run_ = start_run(next->index);
    run_->max = std::min(run_->max, next->room);
    return add_value(element);
  }

  // A flag's negation: it turns the flag off.
  bool negated(std::size_t index, std::optional<std::string_view> attached) {
    const Arg& arg = args_[index];
    if (close_run()) return true;
    if (attached) {
      return stop(
          Error(TooManyValues{"--" + arg.negation(), diagnostic::utf8::to_valid_lossy(*attached)}));
    }
    occur(index);
    return store_occurrence(arg, false);
  }

  // A lone "--" ends an option's run of values, not a positional's.
  bool end_of_options() {
    names_subcommands_ = false;
    return run_ && !args_[run_->arg].is_positional() && close_run();
  }

  bool unknown_long(std::string_view element, std::string_view name) {
    // Without a name, as in "--=full", the whole element is what names nothing.
    std::string reported = name.empty() ? diagnostic::utf8::to_valid_lossy(element)
                                        : "--" + diagnostic::utf8::to_valid_lossy(name);
    const auto typed = std::string_view(reported).substr(name.empty() ? reported.size() : 2);
    std::vector<std::string> candidates;
    for (const auto& arg : args_) {
      if (arg.is_hidden()) continue;
      if (arg.long_name()) candidates.push_back(*arg.long_name());
      if (!arg.negation().empty()) candidates.push_back(arg.negation());
    }
    if (auto similar =
            diagnostic::suggestion_for(typed, candidates, command_.suggests_case_variants())) {
      const Arg* named = command_.find_long(*similar);
      if (!named) named = command_.find_negation(*similar);
      return unknown(std::move(reported), element, Unknown::LongName, index_of(command_, named),
                     "--" + *similar);
    }
    return unknown(std::move(reported), element, Unknown::LongName);
  }

  bool unknown_short(std::string_view element, char32_t letter) {
    std::string reported = "-";
    diagnostic::utf8::append(reported, letter);
    // After letters that name options, the letter stands inside a group.
    const bool first =
        std::string_view(element).substr(1).starts_with(std::string_view(reported).substr(1));
    const auto what = first ? Unknown::ShortLetter : Unknown::LetterInGroup;
    // A letter in the other case is the one similar letter there is.
    const bool ascii_letter =
        (letter >= U'a' && letter <= U'z') || (letter >= U'A' && letter <= U'Z');
    if (ascii_letter && command_.suggests_case_variants()) {
      const Arg* named = command_.find_short(letter ^ 0x20);
      if (named && !named->is_hidden()) {
        std::string suggestion = "-";
        suggestion.push_back(static_cast<char>(letter ^ 0x20));
        return unknown(std::move(reported), element, what, index_of(command_, named),
                       std::move(suggestion));
      }
    }
    return unknown(std::move(reported), element, what);
  }

 private:
  // A run of values for one argument; the parser and the values are looked
  // up once per run, not once per value.
  struct Run {
    std::size_t arg;
    std::size_t values = 0;
    std::size_t max = 0;
    const ValueParser* parser = nullptr;
    detail::TypedValues* store = nullptr;
    bool by_letter = false;  // an option named by its short letter
    bool hyphen = false;     // an option that allows hyphen values
  };

  Run start_run(std::size_t index) {
    const Arg& arg = args_[index];
    Run run{index, 0, arg.num_values().max, &effective_value_parser(arg), nullptr};
    run.store = &matches_.values_for(arg.id(), ValueSource::CommandLine,
                                     [&] { return run.parser->make_values(); });
    // A run cannot be longer than the command line, so room for that many
    // values at once spares a long run its growing and moving.
    if (run.store->empty()) run.store->reserve(std::min(run.max, elements_.size()));
    return run;
  }

  // The matches of the nearest command above, on the path to this one, that
  // holds values of `id` already: a global given above this command; else null.
  const Matches* holder_above(std::string_view id) const {
    for (const Parser* parser = above_; parser; parser = parser->above_) {
      if (parser->matches_.contains(id)) return &parser->matches_;
    }
    return nullptr;
  }
  bool given_above(std::string_view id) const { return holder_above(id) != nullptr; }

  bool awaits_option_value() const {
    return run_ && !args_[run_->arg].is_positional() && run_->values < run_->max;
  }

  // Out of line, here and below, so that a command without subcommands
  // reads its values as fast as before.

  // A subcommand's name chooses it wherever no option awaits a value.
  [[gnu::noinline]] bool chooses_subcommand(std::string_view element) {
    if (awaits_option_value()) return false;
    chosen_ = named_subcommand(command_, element);
    if (chosen_) chosen_name_ = element.data();
    return chosen_ != nullptr;
  }

  [[gnu::noinline]] bool unknown_subcommand(std::string_view element) {
    return stop(invalid_subcommand(diagnostic::utf8::to_valid_lossy(element), command_));
  }

  // The chosen subcommand parses the rest of the line, its name in the place
  // of the program path; its matches go into these, and the values of the
  // globals declared above it up to the command that declared them.
  [[gnu::noinline]] bool parse_subcommand(std::span<const std::string> elements) {
    std::size_t at = 1;
    while (elements[at].data() != chosen_name_) ++at;
    const auto rest = elements.subspan(at);
    std::string program = matches_.program_name() + " " + chosen_->name();
    if (chosen_->is_help_subcommand()) return show_help_of(rest, first_position_ + at);
    Parser below(*chosen_, std::move(program), environment_);
    below.above_ = this;
    below.outer_ = this;
    below.first_position_ = first_position_ + at;
    auto found = below.parse(rest);
    if (!found) {
      stop_ = std::move(found).error();
      return true;
    }
    // An argument below that stands alone leaves this level nothing to need either.
    alone_ = alone_ || below.alone_;
    if (lift_globals(*chosen_, *found)) return true;
    matches_.subcommand_.set(chosen_->name(), std::move(*found));
    return false;
  }

  bool lift_globals(const Command& sub, Matches& found) {
    for (const auto& arg : sub.args()) {
      if (!arg.is_inherited_global()) continue;
      auto* from = found.find(arg.id());
      if (!from) continue;
      if (auto* to = matches_.find(arg.id())) {
        // Given on both sides of the subcommand's name, the later word below:
        // values gather, counts add up, and a negatable flag is as it was left.
        if (!detail::may_repeat(arg) && overrides_self(sub, arg)) {
          // The later word, below, stands alone.
          to->values = std::move(from->values);
        } else if (!detail::may_repeat(arg)) {
          auto path = subcommand_path();
          path.push_back(sub.name());
          stop_ = given_twice(arg).found_in(found.program_name(), std::move(path));
          return true;
        } else if (const auto* flag = detail::flag_of(arg)) {
          flag->join(to->values, from->values);
        } else {
          to->values.append_from(from->values);
        }
      } else {
        matches_.entries_.push_back(std::move(*from));
      }
      found.erase(from);
    }
    return false;
  }

  // `tool help remote add`: the help of the subcommand the names lead to.
  // The help subcommand reads its line as any command does, so that its
  // own flag (`tool help -h`), a lone "--" and what is wrong read as they
  // would elsewhere; the names it is given are then followed level by level.
  bool show_help_of(std::span<const std::string> rest, std::size_t position) {
    std::string program = matches_.program_name() + " " + chosen_->name();
    Parser help(*chosen_, program, environment_);
    help.outer_ = this;
    help.first_position_ = position;
    auto read = help.parse(rest);
    if (!read) {
      stop_ = std::move(read).error();
      return true;
    }
    const Command* target = &command_;
    program = matches_.program_name();
    auto path = subcommand_path();
    // The names are the values of its positional.
    const auto& args = chosen_->args();
    const auto names_arg =
        std::find_if(args.begin(), args.end(), [](const Arg& arg) { return arg.is_positional(); });
    if (const auto* names =
            names_arg == args.end() ? nullptr : read->get_many<std::string>(names_arg->id())) {
      for (const auto& name : *names) {
        const Command* next = named_subcommand(*target, name);
        if (!next) {
          stop_ = invalid_subcommand(name, *target).found_in(program, std::move(path));
          return true;
        }
        target = next;
        program += " " + next->name();
        path.push_back(next->name());
      }
    }
    const auto mode = target->long_help_differs() ? HelpMode::Long : HelpMode::Short;
    stop_ = Error(DisplayHelp{help_text(*target, mode, program, environment_)})
                .found_in(program, std::move(path));
    return true;
  }

  // An argument that stands alone (Arg::exclusive), given on the command
  // line: nothing may stand beside it, on this level, above it or as a
  // subcommand after it, and then the line needs nothing more.
  [[gnu::noinline]] bool check_alone() {
    std::size_t alone = args_.size();
    for (std::size_t i = 0; i < args_.size() && alone == args_.size(); ++i) {
      if (args_[i].is_exclusive() && occurrences_[i].count > 0) alone = i;
    }
    if (alone == args_.size()) return false;
    alone_ = true;
    const Arg& arg = args_[alone];
    if (used_count_ > 1) {
      // The first of the others.
      std::size_t other = alone;
      for (std::size_t i = 0; i < args_.size(); ++i) {
        const auto order = occurrences_[i].order;
        if (i != alone && order > 0 && (other == alone || order < occurrences_[other].order)) {
          other = i;
        }
      }
      return conflict(arg, args_[other]);
    }
    if (chosen_) {
      return stop(Error(ArgumentConflict{display_form(arg), chosen_->name(), {}, {}, used_ids()}));
    }
    for (const Parser* parser = above_; parser; parser = parser->above_) {
      if (parser->used_count_ == 0) continue;
      const Arg* first = parser->command_.find(parser->used_ids().front());
      return stop(
          Error(ArgumentConflict{display_form(arg), display_form(*first), {}, {}, used_ids()}));
    }
    return false;
  }

  [[gnu::noinline]] bool missing_subcommand() {
    return stop(Error(MissingSubcommand{matches_.program_name(), subcommand_names(command_)}));
  }

  static std::vector<std::string> subcommand_names(const Command& command) {
    std::vector<std::string> names;
    for (const auto* sub : displayed_subcommands(command)) names.push_back(sub->name());
    return names;
  }

  static Error given_twice(const Arg& arg) {
    return Error(ArgumentConflict{display_form(arg), display_form(arg), {}, {}, {}});
  }

  // `name` names none of the subcommands of `command`: the most similar one,
  // or one that differs only in case where the command prefers those, is the suggestion.
  static Error invalid_subcommand(std::string name, const Command& command) {
    auto names = subcommand_names(command);
    auto suggestion = diagnostic::suggestion_for(name, names, false);
    if (command.suggests_case_variants()) prefer_case_variant(name, names, suggestion);
    return Error(InvalidSubcommand{std::move(name), std::move(names), std::move(suggestion)});
  }

  static void prefer_case_variant(const std::string& typed, const std::vector<std::string>& names,
                                  std::optional<std::string>& suggestion) {
    for (const auto& name : names) {
      if (name != typed && diagnostic::equal_but_for_case(name, typed)) {
        suggestion = name;
        return;
      }
    }
  }

  // The subcommands from the command parsed down to this one.
  std::vector<std::string> subcommand_path() const {
    std::vector<std::string> names;
    for (const Parser* parser = this; parser->outer_; parser = parser->outer_) {
      names.push_back(parser->command_.name());
    }
    std::reverse(names.begin(), names.end());
    return names;
  }

  // Ends the parse with `error`, found by this command under this program name.
  [[gnu::noinline]] bool stop(Error error) {
    // Whether a case variant comes first is the command's choice, the value
    // parser's suggestion being made without it.
    if (auto* invalid = error.facts<InvalidValue>();
        invalid && invalid->value && command_.suggests_case_variants()) {
      prefer_case_variant(*invalid->value, invalid->possible_values, invalid->suggestion);
    }
    stop_ = std::move(error).found_in(matches_.program_name(), subcommand_path());
    return true;
  }

  // Only then does a positional have values to leave for later ones.
  bool later_positional_is_required() const {
    bool seen_positional = false;
    for (const auto& arg : args_) {
      if (!arg.is_positional()) continue;
      if (seen_positional && arg.is_required()) return true;
      seen_positional = true;
    }
    return false;
  }

  // The values that the required positionals after `index` need at least.
  std::size_t reserved_after(std::size_t index) const {
    std::size_t reserved = 0;
    for (std::size_t i = index + 1; i < args_.size(); ++i) {
      const Arg& arg = args_[i];
      if (arg.is_positional() && arg.is_required()) {
        reserved += std::max<std::size_t>(arg.num_values().min, 1);
      }
    }
    return reserved;
  }

  struct NextPositional {
    std::size_t index;
    std::size_t room;  // values it may take and still leave the later ones theirs
  };

  // The positional that the next value goes to. One passed over is passed
  // over for good: the values left only become fewer.
  std::optional<NextPositional> next_positional() {
    return next_positional_from(positional_cursor_, unplaced_);
  }
  std::optional<NextPositional> next_positional_from(std::size_t& cursor,
                                                     std::size_t unplaced) const {
    for (; cursor < args_.size(); ++cursor) {
      const Arg& arg = args_[cursor];
      if (!arg.is_positional()) continue;
      const bool given = occurrences_[cursor].count > 0;
      if (given && !arg.accumulates()) continue;
      if (unplaced == unbounded) return NextPositional{cursor, unbounded};
      const std::size_t reserved = reserved_after(cursor);
      const std::size_t room = unplaced > reserved ? unplaced - reserved : 0;
      // A required positional takes its first value before the later ones are
      // served, so that with too few values the last ones are those missing,
      // and with too few for its minimum the error names it.
      if (arg.is_required() && !given) {
        return NextPositional{cursor, std::max<std::size_t>(room, 1)};
      }
      // An optional one, or a further run of one that accumulates, only when
      // it can have its minimum.
      if (room >= std::max<std::size_t>(arg.num_values().min, 1)) {
        return NextPositional{cursor, room};
      }
    }
    return std::nullopt;
  }

  [[gnu::always_inline]] bool add_value(std::string_view raw) {
    const Arg& arg = args_[run_->arg];
    ++run_->values;
    if (auto error = run_->parser->parse_into(command_, arg, raw, *run_->store)) {
      return value_error(std::move(*error), raw);
    }
    // An option's run ends when it is full; a positional's run stays open
    // until the next option, or a value that finds it full, so that its length
    // is checked against the minimum then.
    if (!arg.is_positional() && run_->values >= run_->max) run_.reset();
    return false;
  }

  // A value the argument's parser refused. Invalid UTF-8 is stated by the
  // text check, which knows nothing of the line: the error names the element
  // that holds the value, and where it stands.
  [[gnu::noinline]] bool value_error(Error error, std::string_view raw) {
    if (error.kind() == ErrorKind::InvalidUtf8 && error.environment_variable().empty()) {
      const std::less<const char*> before;
      for (std::size_t i = 1; i < elements_.size(); ++i) {
        const char* start = elements_[i].data();
        if (before(raw.data(), start) || before(start + elements_[i].size(), raw.data())) continue;
        return stop(
            Error(InvalidUtf8{diagnostic::quote_shortened(elements_[i]), first_position_ + i}));
      }
    }
    return stop(std::move(error));
  }

  // Checks the run of values that the current element ends.
  bool close_run() {
    if (!run_) return false;
    const Run run = *run_;
    run_.reset();
    const Arg& arg = args_[run.arg];
    if (arg.is_positional() && unplaced_ != unbounded) {
      unplaced_ -= std::min(unplaced_, run.values);
    }
    const auto min = arg.num_values().min;
    if (run.values >= min) return false;
    if (run.values == 0) {
      return stop(Error::missing_value(display_form(arg), arg.visible_possible_values()));
    }
    return stop(Error(TooFewValues{display_form(arg), min, run.values}));
  }

  using Unknown = UnknownForm;

  bool unknown(std::string reported, std::string_view element, Unknown what,
               std::optional<std::size_t> suggested = std::nullopt, std::string suggestion = {}) {
    UnknownArgument facts;
    facts.argument = std::move(reported);
    facts.element = diagnostic::utf8::to_valid_lossy(element);
    facts.form = what;
    if (suggested) facts.suggestion = std::move(suggestion);
    if (could_be_awaited_value(element)) {
      const Arg& awaiting = args_[run_->arg];
      facts.value_of = run_->by_letter ? "-" : "--";
      if (run_->by_letter) {
        diagnostic::utf8::append(facts.value_of, *awaiting.short_name());
      } else {
        facts.value_of.append(*awaiting.long_name());
      }
    }
    // The usage shows what was given so far and the option meant. A short
    // letter says nothing of what the line before it meant, so its usage is
    // the general one, but for the option its tip suggests.
    if (what != Unknown::ShortLetter && what != Unknown::LetterInGroup) facts.used = used_ids();
    auto& used = facts.used;
    if (suggested && std::find(used.begin(), used.end(), args_[*suggested].id()) == used.end()) {
      used.push_back(args_[*suggested].id());
    }
    return stop(Error(std::move(facts)));
  }

  // Whether the element stands where an option awaited its first value, and
  // is one that the option may take.
  bool could_be_awaited_value(std::string_view element) const {
    if (!run_ || args_[run_->arg].is_positional() || run_->values > 0) return false;
    const auto& possible = args_[run_->arg].possible_values();
    return possible.empty() ||
           std::any_of(possible.begin(), possible.end(),
                       [&](const PossibleValue& value) { return value.text == element; });
  }

  bool too_many(const Arg& arg, std::string_view attached) {
    return stop(
        Error(TooManyValues{display_form(arg), diagnostic::utf8::to_valid_lossy(attached)}));
  }

  // One more occurrence of the argument; the first also takes its place in the order of use.
  void occur(std::size_t index) {
    auto& occurrence = occurrences_[index];
    ++occurrence.count;
    if (occurrence.order == 0) occurrence.order = ++used_count_;
  }

  // The ids of the arguments given so far, in the order they were first given,
  // for the usage line of an error.
  std::vector<std::string> used_ids() const {
    std::vector<std::size_t> order(used_count_);
    for (std::size_t i = 0; i < args_.size(); ++i) {
      if (occurrences_[i].order > 0) order[occurrences_[i].order - 1] = i;
    }
    std::vector<std::string> ids;
    ids.reserve(order.size() + 1);
    for (const auto index : order) ids.push_back(args_[index].id());
    return ids;
  }

  // The help or the version text that a flag asks for, which ends the parse;
  // out of line, as is every step of a parse that ends there.
  [[gnu::noinline]] bool show(detail::Shows shows, HelpMode mode) {
    if (shows == detail::Shows::Version) {
      return stop(Error(DisplayVersion{version_text(command_)}));
    }
    const auto shown =
        mode == HelpMode::Long && command_.long_help_differs() ? HelpMode::Long : HelpMode::Short;
    return stop(
        Error(DisplayHelp{help_text(command_, shown, matches_.program_name(), environment_)}));
  }

  // One more occurrence of an argument that takes no values, `on` unless
  // it is a negation, kept as its action keeps it; out of line, so that the
  // reading of the options that take values stays as small as it was.
  [[gnu::noinline]] bool store_occurrence(const Arg& arg, bool on) {
    const detail::FlagStore& store = detail::occurrence_store(arg);
    store.occur(matches_.values_for(arg.id(), ValueSource::CommandLine, store.make), on);
    return false;
  }

  // Flags read their variable as their store says (a yes or a no, a
  // number); the others through their value parsers, as one value.
  static const ValueParser& environment_parser(const Arg& arg) {
    if (const auto* flag = detail::flag_of(arg)) return flag->environment_parser();
    return effective_value_parser(arg);
  }

  // Arguments absent from the command line take the value of their variable, if set.
  // Out of line, as the relations are: inlined, the steps few declarations
  // use would crowd the common ones of every parse out of it.
  [[gnu::noinline]] bool apply_environment() {
    for (const auto& arg : args_) {
      const auto& variable = arg.env();
      // A global's variable is read by the command that declared it.
      if (variable.empty() || arg.is_inherited_global() || matches_.contains(arg.id())) continue;
      const auto text = environment_.get(variable);
      if (!text || (text->empty() && !arg.env_allows_empty())) continue;
      const ValueParser& parser = environment_parser(arg);
      auto& values = matches_.values_for(arg.id(), ValueSource::Environment,
                                         [&] { return parser.make_values(); });
      if (auto error = parser.parse_into(command_, arg, *text, values)) {
        return stop(std::move(*error).with_environment_variable(variable));
      }
    }
    return false;
  }

  // Whether the command line or the environment gave the argument; a flag
  // counts only when it is on. Defaults are not applied yet. A global given
  // above this command counts too: its values wait in the matches above
  // until this parse is over.
  bool given(const Arg& arg) const {
    const Matches* holder = &matches_;
    if (!matches_.contains(arg.id())) {
      holder = arg.is_inherited_global() ? holder_above(arg.id()) : nullptr;
      if (!holder) return false;
    }
    const auto* flag = detail::flag_of(arg);
    return !flag || flag->given(holder->find(arg.id())->values);
  }

  // Where the argument was given: the environment before the whole command
  // line, then in the order of the command line.
  std::size_t given_at(const Arg& arg) const {
    return occurrences_[index_of(command_, &arg)].order;
  }

  // The environment variable that gave the argument its value, if one did.
  std::string variable_of(const Arg& arg) const {
    return matches_.source(arg.id()) == ValueSource::Environment ? arg.env() : std::string();
  }

  // A global given above stands before all of this command's part of the
  // line (given_at 0), and its usage line shows it as given.
  bool conflict(const Arg& a, const Arg& b) {
    const bool a_first = given_at(a) <= given_at(b);
    const Arg& later = a_first ? b : a;
    const Arg& prior = a_first ? a : b;
    auto used = used_ids();
    for (const Arg* side : {&prior, &later}) {
      if (!matches_.contains(side->id()) && side->is_inherited_global()) used.push_back(side->id());
    }
    return stop(Error(ArgumentConflict{display_form(later), display_form(prior), variable_of(later),
                                       variable_of(prior), std::move(used)}));
  }

  // Relations between given arguments, then the groups' rules.
  [[gnu::noinline]] bool check_relations() {
    for (const auto& arg : args_) {
      if ((arg.conflicts_with().empty() && arg.requires_().empty()) || arg.is_inherited_global() ||
          !given(arg)) {
        continue;
      }
      for (const auto& id : arg.conflicts_with()) {
        const Arg* other = command_.find(id);
        if (other && given(*other)) return conflict(arg, *other);
      }
      for (const auto& id : arg.requires_()) {
        const Arg* other = command_.find(id);
        if (!other || given(*other)) continue;
        auto used = used_ids();
        used.push_back(other->id());
        return stop(Error(MissingDependency{display_form(arg), display_form(*other),
                                            variable_of(arg), std::move(used)}));
      }
    }
    for (const auto& group : command_.groups()) {
      std::vector<const Arg*> members;
      for (const auto& id : group.members()) {
        const Arg* member = command_.find(id);
        if (member && given(*member)) members.push_back(member);
      }
      if (members.size() > 1 && group.allows_one_only()) {
        std::stable_sort(members.begin(), members.end(),
                         [&](const Arg* a, const Arg* b) { return given_at(*a) < given_at(*b); });
        return conflict(*members[0], *members[1]);
      }
      if (members.empty() && group.needs_one() && !alone_) {
        std::vector<std::string> forms;
        for (const auto& id : group.members()) {
          const Arg* member = command_.find(id);
          if (member && !member->is_hidden()) forms.push_back(display_form(*member));
        }
        return stop(Error(MissingGroupMember{group.id(), std::move(forms), used_ids()}));
      }
    }
    return false;
  }

  // Absent arguments with defaults take them, through their value parsers.
  // A global's defaults are those of the command that declared it.
  bool apply_defaults() {
    for (const auto& arg : args_) {
      if (const auto* flag = detail::flag_of(arg); flag && !matches_.contains(arg.id())) {
        if (arg.is_inherited_global()) continue;
        flag->absent(matches_.values_for(arg.id(), ValueSource::Default, flag->make));
        continue;
      }
      if (arg.defaults().empty() || matches_.contains(arg.id()) || !arg.takes_values()) continue;
      if (arg.is_inherited_global()) continue;
      const ValueParser& parser = effective_value_parser(arg);
      auto& values =
          matches_.values_for(arg.id(), ValueSource::Default, [&] { return parser.make_values(); });
      for (const auto& text : arg.defaults()) {
        if (auto error = parser.parse_into(command_, arg, text, values)) {
          // The user did not write the value: say whose it is.
          return stop(std::move(*error).with_default_of(display_form(arg)));
        }
      }
    }
    return false;
  }

  // Runs after the defaults: a flag's own false or 0 does not give a required flag.
  bool check_required() {
    if (alone_) return false;
    std::vector<std::string> missing;
    std::vector<std::string> used;
    for (const auto& arg : args_) {
      if (!arg.is_required()) continue;
      const auto* entry = matches_.find(arg.id());
      if (entry && (entry->source != ValueSource::Default || !arg.is_flag())) continue;
      if (missing.empty()) used = used_ids();
      missing.push_back(display_form(arg));
      used.push_back(arg.id());
    }
    if (missing.empty()) return false;
    return stop(Error(MissingRequiredArgument{std::move(missing), std::move(used)}));
  }

  const Command& command_;
  const std::vector<Arg>& args_;
  const Environment& environment_;
  Matches matches_;
  struct Occurrence {
    std::size_t count = 0;
    std::size_t order = 0;  // 1 for the argument given first, and so on; 0 when not given
  };
  static constexpr std::size_t kInlineArguments = 16;
  std::array<Occurrence, kInlineArguments> inline_occurrences_{};
  std::vector<Occurrence> spilled_occurrences_;
  Occurrence* occurrences_ = inline_occurrences_.data();
  std::size_t used_count_ = 0;
  std::span<const std::string> elements_;  // the program path or the subcommand's name first
  std::size_t first_position_ = 0;         // the place of elements_[0] in the whole argument list
  std::optional<Run> run_;
  std::size_t positional_cursor_ = 0;
  // Values still to come that go to positionals, when counted; else unbounded.
  std::size_t unplaced_ = unbounded;
  std::optional<Error> stop_;  // what ended the parse early
  // Whether a value may name a subcommand: the command has some, and no lone "--" came.
  bool names_subcommands_ = false;
  const Command* chosen_ = nullptr;    // the subcommand the line names
  const char* chosen_name_ = nullptr;  // the element that names it
  const Parser* above_ = nullptr;      // the parser of the command above, for a subcommand
  const Parser* outer_ = nullptr;      // the same, for the help subcommand too
  // An argument that stands alone was given, here or below: the line needs nothing more.
  bool alone_ = false;
};

fallible::Result<Matches, Error> Command::try_parse(std::span<const std::string> arguments) const {
  return try_parse(arguments, Environment::process());
}

fallible::Result<Matches, Error> Command::try_parse(int argc, const char* const* argv) const {
  return try_parse(argc, argv, Environment::process());
}

fallible::Result<Matches, Error> Command::try_parse(std::span<const std::string> arguments,
                                                    const Environment& environment) const {
  expect_frozen();
  // Elsewhere, so that a command without response files pays a test of its setting and no more.
  if (response_files_ && names_response_file(arguments)) {
    return try_parse_expanded(arguments, environment);
  }
  std::string program = arguments.empty() ? std::string() : program_name_of(arguments.front());
  if (program.empty()) program = program_name();
  return Parser(*this, std::move(program), environment).parse(arguments);
}

fallible::Result<Matches, Error> Command::try_parse(int argc, const char* const* argv,
                                                    const Environment& environment) const {
  const std::vector<std::string> arguments(argv, argv + (argc > 0 ? argc : 0));
  return try_parse(arguments, environment);
}

}  // namespace vennastrel::cli
