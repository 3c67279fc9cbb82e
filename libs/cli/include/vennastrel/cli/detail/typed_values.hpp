// The values of one argument, held as a vector of the argument's value type
// behind a type-erased handle, so that a parse costs no allocation per value
// beyond the value itself.
#pragma once

#include <cstddef>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vennastrel::cli::detail {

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

// The vector lives inside the object: every std::vector is a few pointers
// wide, so holding one costs no allocation of its own, only its elements do.
class TypedValues {
 public:
  template <typename T>
  static TypedValues of() {
    static_assert(sizeof(std::vector<T>) <= kSize && alignof(std::vector<T>) <= kAlign);
    TypedValues values;
    ::new (static_cast<void*>(values.storage_)) std::vector<T>();
    values.ops_ = &kOps<T>;
    return values;
  }

  TypedValues() = default;
  TypedValues(const TypedValues& other) : ops_(other.ops_) {
    if (ops_) ops_->copy(storage_, other.storage_);
  }
  TypedValues(TypedValues&& other) noexcept : ops_(std::exchange(other.ops_, nullptr)) {
    if (ops_) ops_->move(storage_, other.storage_);
  }
  TypedValues& operator=(const TypedValues& other) {
    if (this != &other) *this = TypedValues(other);
    return *this;
  }
  TypedValues& operator=(TypedValues&& other) noexcept {
    if (this == &other) return *this;
    reset();
    ops_ = std::exchange(other.ops_, nullptr);
    if (ops_) ops_->move(storage_, other.storage_);
    return *this;
  }
  ~TypedValues() { reset(); }

  // The vector when the values are of type T, otherwise null.
  template <typename T>
  std::vector<T>* as() {
    return holds<T>() ? std::launder(reinterpret_cast<std::vector<T>*>(storage_)) : nullptr;
  }
  template <typename T>
  const std::vector<T>* as() const {
    return holds<T>() ? std::launder(reinterpret_cast<const std::vector<T>*>(storage_)) : nullptr;
  }

  std::size_t size() const { return ops_ ? ops_->size(storage_) : 0; }
  void reserve(std::size_t count) {
    if (ops_) ops_->reserve(storage_, count);
  }
  bool empty() const { return size() == 0; }
  // Moves the values of `other`, of the same type, to the end of these.
  void append_from(TypedValues& other) {
    if (ops_ && other.ops_ && *ops_->type == *other.ops_->type)
      ops_->append(storage_, other.storage_);
  }
  const std::type_info& type() const { return ops_ ? *ops_->type : typeid(void); }

 private:
  static constexpr std::size_t kSize = 6 * sizeof(void*);  // std::vector<bool> is the widest
  static constexpr std::size_t kAlign = alignof(std::max_align_t);

  struct Ops {
    const std::type_info* type;
    void (*copy)(void* to, const void* from);
    void (*move)(void* to, void* from);  // leaves `from` destroyed: an empty TypedValues
    void (*destroy)(void* at);
    std::size_t (*size)(const void* at);
    void (*reserve)(void* at, std::size_t count);
    void (*append)(void* to, void* from);
  };
  template <typename T>
  static constexpr Ops kOps{
      &typeid(T),
      [](void* to, const void* from) {
        ::new (to) std::vector<T>(*static_cast<const std::vector<T>*>(from));
      },
      [](void* to, void* from) {
        auto* source = static_cast<std::vector<T>*>(from);
        ::new (to) std::vector<T>(std::move(*source));
        source->~vector();
      },
      [](void* at) { static_cast<std::vector<T>*>(at)->~vector(); },
      [](const void* at) { return static_cast<const std::vector<T>*>(at)->size(); },
      [](void* at, std::size_t count) { static_cast<std::vector<T>*>(at)->reserve(count); },
      [](void* to, void* from) {
        auto& target = *static_cast<std::vector<T>*>(to);
        auto& source = *static_cast<std::vector<T>*>(from);
        if constexpr (std::is_same_v<T, bool>) {
          target.insert(target.end(), source.begin(), source.end());
        } else {
          target.insert(target.end(), std::make_move_iterator(source.begin()),
                        std::make_move_iterator(source.end()));
        }
        source.clear();
      }};

  template <typename T>
  bool holds() const {
    // The same table is one object within a program; a type of the same name
    // from another shared library compares equal by its type_info.
    return ops_ == &kOps<T> || (ops_ && *ops_->type == typeid(T));
  }
  void reset() {
    if (ops_) ops_->destroy(storage_);
    ops_ = nullptr;
  }

  alignas(kAlign) unsigned char storage_[kSize];
  const Ops* ops_ = nullptr;
};

}  // namespace vennastrel::cli::detail
