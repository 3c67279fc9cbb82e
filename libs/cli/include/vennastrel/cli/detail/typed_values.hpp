// The values of one argument, held as a vector of the argument's value type
// behind a type-erased handle, so that a parse costs no allocation per value
// beyond the value itself.
#pragma once

#include <any>
#include <cstddef>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace cli::detail {

// The name of a type as written in code: "std::string", "std::vector<int>",
// "std::filesystem::path", without the standard library's ABI namespaces
// and default template arguments.
std::string readable_type_name(const std::type_info& type);

// Reading or declaring an argument under another type than the one its
// values have is a programming fault: this states both types and stops the
// process. `use` says where the type was asked for ("access", "handle").
[[noreturn]] void abort_on_type_mismatch(std::string_view id, std::string_view use,
                                         const std::type_info& requested,
                                         const std::type_info& stored);

class TypedValues {
 public:
  template <typename T>
  static TypedValues of() {
    TypedValues values;
    values.values_ = std::vector<T>();
    values.type_ = &typeid(T);
    values.size_ = [](const std::any& any) {
      return std::any_cast<const std::vector<T>&>(any).size();
    };
    return values;
  }

  // The vector when the values are of type T, otherwise null.
  template <typename T>
  std::vector<T>* as() {
    return std::any_cast<std::vector<T>>(&values_);
  }
  template <typename T>
  const std::vector<T>* as() const {
    return std::any_cast<std::vector<T>>(&values_);
  }

  std::size_t size() const { return size_ ? size_(values_) : 0; }
  bool empty() const { return size() == 0; }
  const std::type_info& type() const { return type_ ? *type_ : typeid(void); }

 private:
  std::any values_;
  const std::type_info* type_ = nullptr;
  std::size_t (*size_)(const std::any&) = nullptr;
};

}  // namespace cli::detail
