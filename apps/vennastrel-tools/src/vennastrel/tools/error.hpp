// The library-wide error and the DAT reader's error, as tagged unions that
// own their payloads. A variant's position in the union is its discriminant.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace vennastrel {

// An operating-system input or output failure: the error number and the
// system's description of it.
struct IoError {
  int code = 0;
  std::string message;

  static IoError from_errno(int code);
  friend bool operator==(const IoError&, const IoError&) = default;
};

// A DAT structure that the record decoder could not parse.
struct RecordDecodeError {
  std::string record;        // which structure was being decoded
  std::uint64_t offset = 0;  // byte offset where decoding stopped
  std::string reason;
  friend bool operator==(const RecordDecodeError&, const RecordDecodeError&) = default;
};

// The progress display's rejection of its template: the parser state it
// stopped in and the character that came next (none at the end of the template).
struct TemplateError {
  std::string state;
  std::optional<char32_t> next;
  friend bool operator==(const TemplateError&, const TemplateError&) = default;
};

std::string diagnostic_form(const IoError& error);
std::string diagnostic_form(const RecordDecodeError& error);
std::string diagnostic_form(const TemplateError& error);

struct DatReadError {
  struct Io {
    IoError error;
  };
  struct RecordDecode {
    RecordDecodeError error;
  };
  struct NotFound {
    std::uint32_t id;
  };
  struct DuplicateId {
    std::uint32_t id;
  };
  struct DuplicateNamespacedId {
    std::string namespace_;
    std::uint32_t file_id;
  };
  struct InvalidMagic {
    std::string magic;
  };
  struct UnsupportedVersion {
    std::uint32_t version;
  };
  struct InvalidNamespace {
    std::string namespace_;
  };
  struct Corruption {
    std::string detail;
  };
  struct DecompressionFailed {
    std::uint32_t id;
  };
  struct PathError {
    std::filesystem::path path;
    IoError source;
  };
  struct Other {
    std::string message;
  };

  using Variant = std::variant<Io, RecordDecode, NotFound, DuplicateId, DuplicateNamespacedId,
                               InvalidMagic, UnsupportedVersion, InvalidNamespace, Corruption,
                               DecompressionFailed, PathError, Other>;

  template <typename Alternative>
  requires std::is_constructible_v<Variant, Alternative&&> DatReadError(
      Alternative&& alternative)  // NOLINT: a variant converts implicitly
      : value(std::forward<Alternative>(alternative)) {}

  Variant value;
};

struct ToolError {
  struct DatOpen {
    std::filesystem::path path;
    std::string message;
  };
  struct DatRead {
    std::uint32_t id;
    DatReadError source;
  };
  struct KrvWrite {
    std::filesystem::path path;
    std::string message;
  };
  struct Io {
    IoError error;
  };
  struct ProgressTemplate {
    TemplateError error;
  };
  struct Validation {
    std::string message;
  };
  struct AssetDerivation {
    std::string message;
  };

  using Variant =
      std::variant<DatOpen, DatRead, KrvWrite, Io, ProgressTemplate, Validation, AssetDerivation>;

  template <typename Alternative>
  requires std::is_constructible_v<Variant, Alternative&&> ToolError(
      Alternative&& alternative)  // NOLINT: a variant converts implicitly
      : value(std::forward<Alternative>(alternative)) {}

  Variant value;
};

std::string diagnostic_form(const DatReadError& error);
std::string diagnostic_form(const ToolError& error);

}  // namespace vennastrel
