// A declared command: its identity, its arguments and how it renders.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "vennastrel/cli/arg.hpp"
#include "vennastrel/cli/error.hpp"
#include "vennastrel/cli/matches.hpp"
#include "vennastrel/cli/styled_text.hpp"
#include "vennastrel/fallible/result.hpp"

namespace cli {

class Command {
 public:
  explicit Command(std::string name) : name_(std::move(name)) {}

  Command& version(std::string version) { return set(version_, std::move(version)); }
  Command& about(std::string text) { return set(about_, std::move(text)); }
  Command& long_about(std::string text) { return set(long_about_, std::move(text)); }
  // Text shown after the argument sections of the help.
  Command& after_help(std::string text) { return set(after_help_, std::move(text)); }
  Command& color(ColorChoice choice) { return set(color_, choice); }
  Command& styles(Styles styles) { return set(styles_, std::move(styles)); }
  Command& term_width(std::size_t columns) { return set(term_width_, columns); }
  // The program name for usage lines, as a parse would record it from a program path.
  Command& program_name(std::string_view name) {
    record_program_path(name);
    return *this;
  }
  // Options without a display position of their own are numbered in the order they are added.
  Command& arg(Arg arg);
  // Adds the argument and gives back a handle that reads its values as T.
  // The values must be of type T: a flag's are bool, an argument that takes
  // values has its value parser's type, text by default. Declaring a handle of
  // another type is a programming fault, found on every run: it stops the
  // process at once with a message naming the argument and both types.
  template <typename T>
  ArgHandle<T> arg(Arg declared) {
    check_handle_type(declared, typeid(T));
    ArgHandle<T> handle(declared.id());
    arg(std::move(declared));
    return handle;
  }

  // Numbers the positionals and adds the help and version flags. Parsing and
  // rendering freeze the declaration themselves; later calls do nothing.
  Command& freeze();
  bool is_frozen() const { return frozen_; }

  // Parses the argument list; the first element is the program path and is
  // only looked at for the name shown in usage lines.
  fallible::Result<Matches, Error> try_parse(std::span<const std::string> arguments);

  const std::string& name() const { return name_; }
  const std::string& version() const { return version_; }
  const std::string& about() const { return about_; }
  const std::string& long_about() const { return long_about_; }
  const std::string& after_help() const { return after_help_; }
  ColorChoice color() const { return color_; }
  const Styles& styles() const { return styles_; }
  std::size_t term_width() const { return term_width_; }
  const std::vector<Arg>& args() const { return args_; }
  // Whether the long help shows more than the short one; decided by freeze().
  bool long_help_differs() const { return long_help_differs_; }
  // The program name recorded by the first parse, or the command name.
  const std::string& display_name() const { return bin_name_ ? *bin_name_ : name_; }
  // The long option names as written, the help flag's included.
  std::string help_flag() const;

  const Arg* find(std::string_view id) const;
  const Arg* find_long(std::string_view name) const;
  const Arg* find_short(char32_t letter) const;

  friend bool operator==(const Command&, const Command&) = default;

 private:
  friend class Parser;
  template <typename Field, typename Value>
  Command& set(Field& field, Value&& value) {
    field = std::forward<Value>(value);
    return *this;
  }
  void record_program_path(std::string_view path);
  static void check_handle_type(const Arg& arg, const std::type_info& requested);

  std::string name_;
  std::string version_;
  std::string about_;
  std::string long_about_;
  std::string after_help_;
  ColorChoice color_ = ColorChoice::Auto;
  Styles styles_;
  std::size_t term_width_ = 100;
  std::vector<Arg> args_;
  std::size_t next_display_order_ = 0;
  bool frozen_ = false;
  bool long_help_differs_ = false;
  std::optional<std::string> bin_name_;
};

}  // namespace cli
