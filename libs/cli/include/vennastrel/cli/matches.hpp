// What a parse found, by argument id, for the caller to take typed values from.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vennastrel/cli/detail/typed_values.hpp"

namespace vennastrel::cli {

enum class ValueSource { Default, CommandLine, Environment };

// The id of an argument together with the type of its values, as
// Command::arg<T> gives it back: reading through a handle names no type, so
// none can be named wrong, and a handle of one type is not one of another.
template <typename T>
class ArgHandle {
 public:
  using value_type = T;
  // For matches built by hand; a handle from Command::arg<T> has its type checked.
  explicit ArgHandle(std::string id) : id_(std::move(id)) {}
  const std::string& id() const { return id_; }

 private:
  std::string id_;
};

class Matches {
 public:
  // The program name the parse's usage lines show: the file name of the
  // program path it was given, else the declaration's program name; empty
  // for matches built by hand. Give it to Error::bind for an error found
  // after the parse, so that its usage line names the program the same way.
  const std::string& program_name() const { return program_name_; }

  // The subcommand the line chose, by name; empty when it chose none. Its own
  // matches hold its arguments and its own choice of a subcommand, and their
  // program name is the path that its usage lines show ("tool remote add").
  // A global option's values are in the matches of the command that declared it.
  const std::string& subcommand_name() const;
  const Matches* subcommand_matches() const;
  Matches* subcommand_matches();

  bool contains(std::string_view id) const { return find(id) != nullptr; }
  std::optional<ValueSource> source(std::string_view id) const {
    const auto* entry = find(id);
    return entry ? std::optional(entry->source) : std::nullopt;
  }

  // Reading under another type than the argument's is a programming fault:
  // it stops the process with a message naming the argument.
  template <typename T>
  const std::vector<T>* get_many(std::string_view id) const {
    const auto* entry = find(id);
    return entry ? &typed<T>(*entry) : nullptr;
  }
  template <typename T>
  std::optional<T> get_one(std::string_view id) const {
    const auto* values = get_many<T>(id);
    if (!values || values->empty()) return std::nullopt;
    return values->front();
  }

  // Moves the values out; the matches no longer hold the argument afterwards.
  template <typename T>
  std::optional<std::vector<T>> remove_many(std::string_view id) {
    auto* entry = find(id);
    if (!entry) return std::nullopt;
    std::vector<T> values = std::move(typed<T>(*entry));
    erase(entry);
    return values;
  }
  template <typename T>
  std::optional<T> remove_one(std::string_view id) {
    auto values = remove_many<T>(id);
    if (!values || values->empty()) return std::nullopt;
    return std::move(values->front());
  }

  // The same through a handle. get: a copy of the first value; get_many: the
  // values, or null when the matches do not hold the argument; take and
  // take_many move them out as remove_one and remove_many do.
  template <typename T>
  std::optional<T> get(const ArgHandle<T>& handle) const {
    return get_one<T>(handle.id());
  }
  template <typename T>
  const std::vector<T>* get_many(const ArgHandle<T>& handle) const {
    return get_many<T>(handle.id());
  }
  template <typename T>
  std::optional<T> take(const ArgHandle<T>& handle) {
    return remove_one<T>(handle.id());
  }
  template <typename T>
  std::optional<std::vector<T>> take_many(const ArgHandle<T>& handle) {
    return remove_many<T>(handle.id());
  }

  // For the parser, and for building matches by hand: the values of `id`,
  // made by `make` when the matches do not hold the argument yet.
  template <typename Make>
  detail::TypedValues& values_for(std::string_view id, ValueSource source, Make&& make) {
    if (auto* entry = find(id)) {
      entry->source = source;
      return entry->values;
    }
    entries_.push_back({std::string(id), source, make()});
    return entries_.back().values;
  }
  template <typename T>
  void insert(std::string id, std::vector<T> values,
              ValueSource source = ValueSource::CommandLine) {
    auto& stored = values_for(id, source, [] { return detail::TypedValues::of<T>(); });
    *stored.template as<T>() = std::move(values);
  }

 private:
  struct Entry {
    std::string id;
    ValueSource source;
    detail::TypedValues values;
  };

  const Entry* find(std::string_view id) const;
  Entry* find(std::string_view id) { return const_cast<Entry*>(std::as_const(*this).find(id)); }
  void erase(const Entry* entry);

  template <typename T>
  static std::vector<T>& typed(const Entry& entry) {
    auto* values = const_cast<detail::TypedValues&>(entry.values).as<T>();
    if (!values) mismatch(entry, typeid(T));
    return *values;
  }
  [[noreturn]] static void mismatch(const Entry& entry, const std::type_info& requested);

  friend class Parser;
  std::vector<Entry> entries_;
  std::string program_name_;
  // The chosen subcommand's name and matches, or none: one pointer, copied
  // deeply, so that Matches stays a plain value and a command without
  // subcommands pays next to nothing for them.
  struct Chosen;
  class ChosenBox {
   public:
    ChosenBox() = default;
    ChosenBox(const ChosenBox& other);
    ChosenBox(ChosenBox&& other) noexcept : chosen_(std::exchange(other.chosen_, nullptr)) {}
    ChosenBox& operator=(ChosenBox other) noexcept {
      std::swap(chosen_, other.chosen_);
      return *this;
    }
    ~ChosenBox();
    Chosen* get() const { return chosen_; }
    void set(std::string name, Matches matches);

   private:
    Chosen* chosen_ = nullptr;
  };
  ChosenBox subcommand_;
};

struct Matches::Chosen {
  std::string name;
  Matches matches;
};

inline Matches::ChosenBox::ChosenBox(const ChosenBox& other)
    : chosen_(other.chosen_ ? new Chosen(*other.chosen_) : nullptr) {}
inline Matches::ChosenBox::~ChosenBox() {
  delete chosen_;
}
inline void Matches::ChosenBox::set(std::string name, Matches matches) {
  delete chosen_;
  chosen_ = new Chosen{std::move(name), std::move(matches)};
}

inline const std::string& Matches::subcommand_name() const {
  static const std::string none;
  return subcommand_.get() ? subcommand_.get()->name : none;
}
inline const Matches* Matches::subcommand_matches() const {
  return subcommand_.get() ? &subcommand_.get()->matches : nullptr;
}
inline Matches* Matches::subcommand_matches() {
  return subcommand_.get() ? &subcommand_.get()->matches : nullptr;
}

}  // namespace vennastrel::cli
