/*
 * Implements Error as a kind plus a heap-allocated Box. The Box holds the kind's facts and the
 * context added as the error travels up: a message for bare errors, the program, the subcommand
 * path, an environment variable and a defaulting argument. All facts types sit in one variant
 * whose alternative index is the kind's value plus one, which is checked at compile time, so
 * facts_of can compare kind and index before returning an untyped pointer. Copying duplicates the
 * Box and moving swaps the pointers. Accessors return shared empty values when there is no Box.
 */
#include "vennastrel/cli/error.hpp"

#include <utility>
#include <variant>

#include "vennastrel/diagnostic/similar.hpp"

namespace vennastrel::cli {

// The alternatives in the order of ErrorKind, so that a kind is the index of
// its facts; a bare error holds none of them.
using AnyFacts =
    std::variant<std::monostate, InvalidValue, UnknownArgument, InvalidSubcommand, InvalidUtf8,
                 TooFewValues, TooManyValues, ArgumentConflict, MissingRequiredArgument,
                 MissingDependency, MissingGroupMember, MissingSubcommand, ValueValidation,
                 ResponseFileUnreadable, ResponseFileLoop, ResponseFileTooDeep,
                 ResponseFileTooLarge, DisplayHelp, DisplayVersion>;

// The defaulted equality compares every field, facts included.
struct Error::Box {
  explicit Box(AnyFacts kind_facts = {}) : facts(std::move(kind_facts)) {}
  AnyFacts facts;
  std::optional<std::string> message;
  std::string program;
  std::vector<std::string> subcommand_path;
  std::string variable;
  std::string default_of;
  friend bool operator==(const Box&, const Box&) = default;
};

namespace {

// Index 0 is std::monostate, used by bare errors, so every kind shifts by one: an ErrorKind with
// value 0 maps to alternative 1.
constexpr std::size_t index_of(ErrorKind kind) {
  return static_cast<std::size_t>(kind) + 1;
}

template <typename Facts>
constexpr bool in_place() {
  return std::is_same_v<std::variant_alternative_t<index_of(Facts::kind), AnyFacts>, Facts>;
}
// Fails the build if the order of the variant's alternatives drifts from the order of ErrorKind.
static_assert(in_place<InvalidValue>() && in_place<UnknownArgument>() &&
              in_place<InvalidSubcommand>() && in_place<InvalidUtf8>() &&
              in_place<TooFewValues>() && in_place<TooManyValues>() &&
              in_place<ArgumentConflict>() && in_place<MissingRequiredArgument>() &&
              in_place<MissingDependency>() && in_place<MissingGroupMember>() &&
              in_place<MissingSubcommand>() && in_place<ValueValidation>() &&
              in_place<ResponseFileUnreadable>() && in_place<ResponseFileLoop>() &&
              in_place<ResponseFileTooDeep>() && in_place<ResponseFileTooLarge>() &&
              in_place<DisplayHelp>() && in_place<DisplayVersion>());

// Accessors return these by reference when there is no Box, so they need static lifetime.
const std::string kNone;
const std::vector<std::string> kNoPath;

}  // namespace

std::string_view kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::InvalidValue:
      return "InvalidValue";
    case ErrorKind::UnknownArgument:
      return "UnknownArgument";
    case ErrorKind::InvalidSubcommand:
      return "InvalidSubcommand";
    case ErrorKind::InvalidUtf8:
      return "InvalidUtf8";
    case ErrorKind::TooFewValues:
      return "TooFewValues";
    case ErrorKind::TooManyValues:
      return "TooManyValues";
    case ErrorKind::ArgumentConflict:
      return "ArgumentConflict";
    case ErrorKind::MissingRequiredArgument:
      return "MissingRequiredArgument";
    case ErrorKind::MissingDependency:
      return "MissingDependency";
    case ErrorKind::MissingGroupMember:
      return "MissingGroupMember";
    case ErrorKind::MissingSubcommand:
      return "MissingSubcommand";
    case ErrorKind::ValueValidation:
      return "ValueValidation";
    case ErrorKind::ResponseFileUnreadable:
      return "ResponseFileUnreadable";
    case ErrorKind::ResponseFileLoop:
      return "ResponseFileLoop";
    case ErrorKind::ResponseFileTooDeep:
      return "ResponseFileTooDeep";
    case ErrorKind::ResponseFileTooLarge:
      return "ResponseFileTooLarge";
    case ErrorKind::DisplayHelp:
      return "DisplayHelp";
    case ErrorKind::DisplayVersion:
      return "DisplayVersion";
  }
  // Reached only for a value outside the listed enumerators.
  return "Unknown";
}

template <typename Facts>
requires requires {
  Facts::kind;
}
// Defined here and explicitly instantiated below for each facts type, so the template is only ever
// used with these types.
Error::Error(Facts facts) : kind_(Facts::kind), box_(new Box(std::move(facts))) {}

template Error::Error(InvalidValue);
template Error::Error(UnknownArgument);
template Error::Error(InvalidSubcommand);
template Error::Error(InvalidUtf8);
template Error::Error(TooFewValues);
template Error::Error(TooManyValues);
template Error::Error(ArgumentConflict);
template Error::Error(MissingRequiredArgument);
template Error::Error(MissingDependency);
template Error::Error(MissingGroupMember);
template Error::Error(MissingSubcommand);
template Error::Error(ValueValidation);
template Error::Error(ResponseFileUnreadable);
template Error::Error(ResponseFileLoop);
template Error::Error(ResponseFileTooDeep);
template Error::Error(ResponseFileTooLarge);
template Error::Error(DisplayHelp);
template Error::Error(DisplayVersion);

// Deep copy: each Error owns its own Box. A null Box stays null.
Error::Error(const Error& other)
    : kind_(other.kind_), box_(other.box_ ? new Box(*other.box_) : nullptr) {}

Error& Error::operator=(const Error& other) {
  // Copy-and-swap: the temporary copy is move-assigned, which swaps, and the old Box is then
  // deleted together with the temporary.
  if (this != &other) *this = Error(other);
  return *this;
}

Error& Error::operator=(Error&& other) noexcept {
  // The moved-from Error receives this one's old Box and frees it in its own destructor.
  std::swap(kind_, other.kind_);
  std::swap(box_, other.box_);
  return *this;
}

Error::~Error() {
  delete box_;
}

bool operator==(const Error& a, const Error& b) {
  if (a.kind_ != b.kind_) return false;
  // Equal when both Boxes are null; a null Box never equals a real one.
  if (!a.box_ || !b.box_) return a.box_ == b.box_;
  return *a.box_ == *b.box_;
}

Error Error::invalid_value(std::string argument, std::string value,
                           std::vector<std::string> possible_values) {
  auto suggestion = diagnostic::suggestion_for(value, possible_values, false);
  return Error(InvalidValue{std::move(argument), std::move(value), std::move(possible_values),
                            std::move(suggestion)});
}

Error Error::missing_value(std::string argument, std::vector<std::string> possible_values) {
  // A nullopt value marks "no value supplied", which error_text words as "a value is required".
  return Error(InvalidValue{std::move(argument), std::nullopt, std::move(possible_values), {}});
}

Error Error::invalid_utf8() {
  return Error(InvalidUtf8{});
}

Error Error::value_validation(std::string argument, std::string value, std::string reason) {
  return Error(ValueValidation{std::move(argument), std::move(value), std::move(reason)});
}

Error Error::bare(ErrorKind kind, std::string message) {
  // The Box keeps monostate facts, so facts_of returns null for a bare error of any kind.
  auto* box = new Box();
  box->message = std::move(message);
  return Error(kind, box);
}

const void* Error::facts_of(ErrorKind kind) const {
  // Example: a bare MissingRequiredArgument matches the kind but holds index 0, so it returns null
  // rather than a pointer to the wrong type.
  if (kind != kind_ || !box_ || box_->facts.index() != index_of(kind)) return nullptr;
  return std::visit([](const auto& facts) -> const void* { return &facts; }, box_->facts);
}

// No null check here: found_in and the with_ setters require an Error that holds a Box.
Error::Box& Error::box() {
  return *box_;
}

const std::string* Error::message() const {
  return box_ && box_->message ? &*box_->message : nullptr;
}

const std::string& Error::program() const {
  return box_ ? box_->program : kNone;
}

const std::vector<std::string>& Error::subcommand_path() const {
  return box_ ? box_->subcommand_path : kNoPath;
}

const std::string& Error::environment_variable() const {
  return box_ ? box_->variable : kNone;
}

const std::string& Error::default_of() const {
  return box_ ? box_->default_of : kNone;
}

// The lvalue qualifier restricts these setters to named errors, and each returns the same object
// so calls can be chained.
Error& Error::found_in(std::string program, std::vector<std::string> subcommand_path) & {
  box().program = std::move(program);
  box().subcommand_path = std::move(subcommand_path);
  return *this;
}

Error& Error::with_environment_variable(std::string variable) & {
  box().variable = std::move(variable);
  return *this;
}

Error& Error::with_default_of(std::string argument) & {
  box().default_of = std::move(argument);
  return *this;
}

}  // namespace vennastrel::cli
