// A group of arguments of a command, of which at most one, exactly one or at
// least one may be given.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vennastrel::cli {

class ArgGroup {
 public:
  enum class Rule {
    AtMostOne,   // none or one of the members; the rule of a group that names none
    ExactlyOne,  // one of them, and no more
    AtLeastOne,  // one of them or more
  };

  explicit ArgGroup(std::string id) : id_(std::move(id)) {}

  // The members, by argument id. Each builder also works on a temporary.
  ArgGroup& members(std::vector<std::string> ids) & { return set(members_, std::move(ids)); }
  ArgGroup& at_most_one() & { return set(rule_, Rule::AtMostOne); }
  ArgGroup& exactly_one() & { return set(rule_, Rule::ExactlyOne); }
  ArgGroup& at_least_one() & { return set(rule_, Rule::AtLeastOne); }
  ArgGroup&& members(std::vector<std::string> ids) && { return std::move(members(std::move(ids))); }
  ArgGroup&& at_most_one() && { return std::move(at_most_one()); }
  ArgGroup&& exactly_one() && { return std::move(exactly_one()); }
  ArgGroup&& at_least_one() && { return std::move(at_least_one()); }

  const std::string& id() const { return id_; }
  const std::vector<std::string>& members() const { return members_; }
  Rule rule() const { return rule_; }
  // Whether a command line without any member fails.
  bool needs_one() const { return rule_ != Rule::AtMostOne; }
  // Whether a command line with two members fails.
  bool allows_one_only() const { return rule_ != Rule::AtLeastOne; }

  friend bool operator==(const ArgGroup&, const ArgGroup&) = default;

 private:
  template <typename Field, typename Value>
  ArgGroup& set(Field& field, Value&& value) {
    field = std::forward<Value>(value);
    return *this;
  }

  std::string id_;
  std::vector<std::string> members_;
  Rule rule_ = Rule::AtMostOne;
};

}  // namespace vennastrel::cli
