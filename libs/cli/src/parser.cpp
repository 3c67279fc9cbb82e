// The parse of an argument list against a completed declaration.
//
// Elements are read left to right. An element of two or more bytes that
// begins with "-" is an option (long after "--", else a group of short
// letters) until a lone "--"; every other element is a value, given to the
// option still waiting for values or else to the current positional. A run
// of values ends at the next option, and is checked against its minimum
// there, so that errors are reported in command-line order.
//
// Every step returns whether the parse stops; the error or the display
// request that stops it waits in one slot, so that the common path of a
// plain value never builds or moves an error.
#include <algorithm>

#include "cli/command.hpp"
#include "cli/help.hpp"
#include "cli/similar.hpp"
#include "diagnostic/quote.hpp"
#include "diagnostic/utf8.hpp"

namespace cli {

class Parser {
 public:
  explicit Parser(Command& command) : command_(command), args_(command.args_) {
    occurrences_.assign(args_.size(), 0);
  }

  fallible::Result<Matches, Error> parse(std::span<const std::string> elements) {
    bool trailing = false;
    for (std::size_t i = 1; i < elements.size(); ++i) {
      const std::string_view element = elements[i];
      bool stopped = false;
      if (trailing) {
        stopped = value(element);
      } else if (element == "--") {
        trailing = true;
        stopped = close_option_run();
      } else if (element.size() >= 2 && element.starts_with("--")) {
        stopped = long_option(element);
      } else if (element.size() >= 2 && element.front() == '-') {
        stopped = short_options(element);
      } else {
        stopped = value(element);
      }
      if (stopped) return fallible::fail(std::move(*stop_));
    }
    if (close_run() || apply_defaults() || check_required()) {
      return fallible::fail(std::move(*stop_));
    }
    return std::move(matches_);
  }

 private:
  // A run of values for one argument; the parser and the values are looked
  // up once per run, not once per value.
  struct Run {
    std::size_t arg;
    std::size_t values = 0;
    std::size_t max = 0;
    const ValueParser* parser = nullptr;
    TypedValues* store = nullptr;
  };

  Run start_run(std::size_t index) {
    const Arg& arg = args_[index];
    Run run{index, 0, arg.num_values().max, &effective_value_parser(arg), nullptr};
    run.store = &matches_.values_for(arg.id(), ValueSource::CommandLine,
                                     [&] { return run.parser->make_values(); });
    return run;
  }

  // Ends the parse with `error`, tied to the command.
  bool stop(Error error) {
    stop_ = std::move(error.bind(command_));
    return true;
  }

  bool long_option(std::string_view element) {
    const std::string_view body = element.substr(2);
    const auto equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const Arg* arg = command_.find_long(name);
    if (!arg) return unknown_long(name);
    const std::size_t index = static_cast<std::size_t>(arg - args_.data());
    std::optional<std::string_view> attached;
    if (equals != std::string_view::npos) attached = body.substr(equals + 1);
    return option(index, attached, HelpMode::Long);
  }

  bool short_options(std::string_view element) {
    std::size_t offset = 1;
    while (offset < element.size()) {
      const auto piece = diagnostic::utf8::next(element, offset);
      const Arg* arg = piece.well_formed ? command_.find_short(piece.scalar) : nullptr;
      if (!arg) {
        std::string reported = "-";
        diagnostic::utf8::append(reported, piece.scalar);
        return unknown(std::move(reported), Unknown::ShortLetter);
      }
      const std::size_t index = static_cast<std::size_t>(arg - args_.data());
      if (arg->takes_values()) {
        std::string_view rest = element.substr(offset);
        if (rest.starts_with('=')) rest.remove_prefix(1);
        std::optional<std::string_view> attached;
        if (!rest.empty() || offset < element.size()) attached = rest;
        return option(index, attached, HelpMode::Short);
      }
      if (option(index, std::nullopt, HelpMode::Short)) return true;
    }
    return false;
  }

  // An option recognised by name, with the value attached to its element if any.
  bool option(std::size_t index, std::optional<std::string_view> attached, HelpMode mode) {
    const Arg& arg = args_[index];
    if (close_run()) return true;
    switch (arg.action()) {
      case ArgAction::Help:
      case ArgAction::Version: {
        if (attached) return too_many(arg, *attached);
        if (arg.action() == ArgAction::Version) {
          return stop(Error::display(ErrorKind::DisplayVersion, version_text(command_)));
        }
        const auto shown = mode == HelpMode::Long && command_.long_help_differs() ? HelpMode::Long
                                                                                  : HelpMode::Short;
        return stop(Error::display(ErrorKind::DisplayHelp, help_text(command_, shown)));
      }
      case ArgAction::Set:
      case ArgAction::SetTrue:
        if (occurrences_[index] > 0) {
          return stop(Error::argument_conflict(display_form(arg), display_form(arg)));
        }
        break;
      case ArgAction::Append:
        break;
    }
    ++occurrences_[index];
    mark_used(index);
    if (!arg.takes_values()) {
      if (attached) return too_many(arg, *attached);
      auto& values = matches_.values_for(arg.id(), ValueSource::CommandLine,
                                         [] { return TypedValues::of<bool>(); });
      values.as<bool>()->push_back(true);
      return false;
    }
    run_ = start_run(index);
    return attached && add_value(*attached);
  }

  bool value(std::string_view element) {
    if (run_ && run_->values < run_->max) return add_value(element);
    if (close_run()) return true;
    if (!run_) {
      const auto next = next_positional();
      if (!next) {
        return unknown(diagnostic::utf8::to_valid_lossy(element), Unknown::SurplusValue);
      }
      ++occurrences_[*next];
      mark_used(*next);
      run_ = start_run(*next);
    }
    return add_value(element);
  }

  std::optional<std::size_t> next_positional() {
    for (; positional_cursor_ < args_.size(); ++positional_cursor_) {
      const Arg& arg = args_[positional_cursor_];
      if (!arg.is_positional()) continue;
      if (occurrences_[positional_cursor_] == 0 || arg.accumulates()) return positional_cursor_;
    }
    return std::nullopt;
  }

  bool add_value(std::string_view raw) {
    const Arg& arg = args_[run_->arg];
    ++run_->values;
    if (auto error = run_->parser->parse_into(command_, arg, raw, *run_->store)) {
      return stop(std::move(*error));
    }
    // An option's run ends when it is full; a positional's run only at the
    // next option, so that its length is checked against the minimum there.
    if (!arg.is_positional() && run_->values >= run_->max) run_.reset();
    return false;
  }

  // Checks the run of values that the current element ends.
  bool close_run() {
    if (!run_) return false;
    const Run run = *run_;
    run_.reset();
    const Arg& arg = args_[run.arg];
    const auto min = arg.num_values().min;
    if (run.values >= min) return false;
    if (run.values == 0) {
      return stop(Error::invalid_value(display_form(arg), "", arg.visible_possible_values()));
    }
    return stop(Error::too_few_values(display_form(arg), min, run.values));
  }

  // A lone "--" ends an option's run of values, not a positional's.
  bool close_option_run() { return run_ && !args_[run_->arg].is_positional() && close_run(); }

  bool unknown_long(std::string_view name) {
    const std::string reported = "--" + diagnostic::utf8::to_valid_lossy(name);
    std::vector<std::string> candidates;
    for (const auto& arg : args_) {
      if (arg.long_name() && !arg.is_hidden()) candidates.push_back(*arg.long_name());
    }
    const auto similar = similar_candidates(diagnostic::utf8::to_valid_lossy(name), candidates);
    std::optional<std::size_t> suggested;
    if (!similar.empty()) {
      suggested = static_cast<std::size_t>(command_.find_long(similar.back()) - args_.data());
    }
    return unknown(reported, Unknown::LongName, suggested);
  }

  enum class Unknown { LongName, ShortLetter, SurplusValue };

  bool unknown(std::string reported, Unknown what,
               std::optional<std::size_t> suggested = std::nullopt) {
    auto error = Error::unknown_argument(reported);
    if (suggested) {
      error.with_suggestion(display_name(args_[*suggested]));
    } else if (what != Unknown::SurplusValue && has_positional()) {
      const auto& styles = command_.styles();
      const auto shown = diagnostic::escaped(reported);
      StyledText tip("to pass '");
      tip.append(styles.invalid, shown).append("' as a value, use '");
      tip.append(styles.valid, "-- " + shown).append("'");
      error.with_tip(std::move(tip));
    }
    // The usage shows what was given so far and the option meant; a short
    // letter says nothing about what was meant, so its usage is the general one.
    std::vector<std::string> used;
    if (what != Unknown::ShortLetter) {
      used = used_;
      if (suggested && std::find(used.begin(), used.end(), args_[*suggested].id()) == used.end()) {
        used.push_back(args_[*suggested].id());
      }
    }
    error.with_usage(titled_usage_text(command_, used));
    return stop(std::move(error));
  }

  bool too_many(const Arg& arg, std::string_view attached) {
    return stop(
        Error::too_many_values(display_form(arg), diagnostic::utf8::to_valid_lossy(attached)));
  }

  bool has_positional() const {
    return std::any_of(args_.begin(), args_.end(),
                       [](const Arg& arg) { return arg.is_positional(); });
  }

  void mark_used(std::size_t index) {
    const auto& id = args_[index].id();
    if (std::find(used_.begin(), used_.end(), id) == used_.end()) used_.push_back(id);
  }

  // Absent arguments with defaults take them, through their value parsers.
  bool apply_defaults() {
    for (const auto& arg : args_) {
      if (arg.action() == ArgAction::SetTrue && !matches_.contains(arg.id())) {
        matches_.values_for(arg.id(), ValueSource::Default, [] { return TypedValues::of<bool>(); })
            .as<bool>()
            ->push_back(false);
        continue;
      }
      if (arg.defaults().empty() || matches_.contains(arg.id()) || !arg.takes_values()) continue;
      const ValueParser& parser = effective_value_parser(arg);
      auto& values =
          matches_.values_for(arg.id(), ValueSource::Default, [&] { return parser.make_values(); });
      for (const auto& text : arg.defaults()) {
        if (auto error = parser.parse_into(command_, arg, text, values)) {
          return stop(std::move(*error));
        }
      }
    }
    return false;
  }

  bool check_required() {
    std::vector<std::string> missing;
    std::vector<std::string> used;
    for (const auto& arg : args_) {
      if (!arg.is_required() || matches_.contains(arg.id())) continue;
      if (missing.empty()) used = used_;
      missing.push_back(display_form(arg));
      used.push_back(arg.id());
    }
    if (missing.empty()) return false;
    auto error = Error::missing_required(std::move(missing));
    error.with_usage(titled_usage_text(command_, used));
    return stop(std::move(error));
  }

  Command& command_;
  const std::vector<Arg>& args_;
  Matches matches_;
  std::vector<std::size_t> occurrences_;
  std::vector<std::string> used_;
  std::optional<Run> run_;
  std::size_t positional_cursor_ = 0;
  std::optional<Error> stop_;  // what ended the parse early
};

fallible::Result<Matches, Error> Command::try_parse(std::span<const std::string> arguments) {
  complete();
  if (!arguments.empty()) record_program_path(arguments.front());
  return Parser(*this).parse(arguments);
}

}  // namespace cli
