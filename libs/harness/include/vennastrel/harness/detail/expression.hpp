// Takes a checked expression such as `a == b` apart, so that a failed check
// can show both sides: `Decomposer{} OP a == b` groups as
// `(Decomposer{} OP a) == b` when OP binds tighter than the comparisons and
// looser than arithmetic, so that `a + 1 < b` stays whole on either side.
// OP is <<, so a shift inside a checked expression wants parentheses.
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

#include "vennastrel/harness/detail/describe.hpp"

namespace vennastrel::harness::detail {

// Integers compare by value, whatever their signedness (-1 < 1u holds), as
// the reader of the check means them, and without a sign-compare warning.
template <typename L, typename R>
concept ComparedByValue = std::integral<L> && std::integral<R> && !std::same_as<L, bool> &&
                          !std::same_as<R, bool> && !CharacterType<L> && !CharacterType<R>;

enum class Comparison { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

const char* operator_text(Comparison comparison);

template <Comparison op, typename L, typename R>
bool compare(const L& lhs, const R& rhs) {
  if constexpr (ComparedByValue<L, R>) {
    if constexpr (op == Comparison::Equal) return std::cmp_equal(lhs, rhs);
    if constexpr (op == Comparison::NotEqual) return std::cmp_not_equal(lhs, rhs);
    if constexpr (op == Comparison::Less) return std::cmp_less(lhs, rhs);
    if constexpr (op == Comparison::LessEqual) return std::cmp_less_equal(lhs, rhs);
    if constexpr (op == Comparison::Greater) return std::cmp_greater(lhs, rhs);
    if constexpr (op == Comparison::GreaterEqual) return std::cmp_greater_equal(lhs, rhs);
  } else {
    if constexpr (op == Comparison::Equal) return static_cast<bool>(lhs == rhs);
    if constexpr (op == Comparison::NotEqual) return static_cast<bool>(lhs != rhs);
    if constexpr (op == Comparison::Less) return static_cast<bool>(lhs < rhs);
    if constexpr (op == Comparison::LessEqual) return static_cast<bool>(lhs <= rhs);
    if constexpr (op == Comparison::Greater) return static_cast<bool>(lhs > rhs);
    if constexpr (op == Comparison::GreaterEqual) return static_cast<bool>(lhs >= rhs);
  }
}

// What a failed check compared, in the values' diagnostic forms; made only
// when a check fails, so that a check that holds formats nothing.
struct Outcome {
  std::string left;  // empty with the rest for a check of one value
  std::string right;
  const char* op = nullptr;
};

template <typename L, typename R>
struct BinaryExpression {
  const L& lhs;
  const R& rhs;
  bool passed;
  const char* op;
  bool held() const { return passed; }
  Outcome outcome() const { return {describe(lhs), describe(rhs), op}; }

  // `a == b == c` or `a < b && c`: which comparison was meant is not clear.
  template <typename T>
  void operator&&(const T&) const = delete;
  template <typename T>
  void operator||(const T&) const = delete;
};

template <typename L>
struct Operand {
  const L& lhs;

#define VENNASTREL_HARNESS_DETAIL_COMPARISON(symbol, kind)                                   \
  template <typename R>                                                                      \
  BinaryExpression<L, R> operator symbol(const R& rhs) const {                               \
    return {lhs, rhs, compare<Comparison::kind>(lhs, rhs), operator_text(Comparison::kind)}; \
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

  bool held() const {
    return static_cast<bool>(lhs);
  }
  Outcome outcome() const {
    return {};
  }
};

struct Decomposer {
  template <typename L>
  Operand<L> operator<<(const L& lhs) const {
    return {lhs};
  }
};

}  // namespace vennastrel::harness::detail
