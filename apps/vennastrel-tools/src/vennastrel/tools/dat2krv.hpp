// The options record handed to the stripping engine, and its parts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vennastrel {

// Which archive to emit. Stored in one byte; the values are part of the
// archive tooling's vocabulary and keep their numbers.
enum class ArchiveProfile : std::uint8_t { Pruned = 0, Full = 1, Micro = 2, Boot = 3 };

std::string diagnostic_form(ArchiveProfile profile);

// One input DAT file, optionally filed under a namespace of the user's choice.
struct DatInputSpec {
  std::filesystem::path path;
  std::optional<std::string> namespace_;  // absent when the user named none

  friend bool operator==(const DatInputSpec&, const DatInputSpec&) = default;
};

// Everything the stripping engine needs for one run.
struct Dat2KrvOptions {
  std::vector<DatInputSpec> inputs;  // in the order the user gave them
  std::filesystem::path output;
  std::uint32_t boot_landblock = 0;  // only the Boot profile looks at it
  ArchiveProfile profile = ArchiveProfile::Full;

  friend bool operator==(const Dat2KrvOptions&, const Dat2KrvOptions&) = default;
};

// `DatInputSpec { path: "a.dat", namespace: Some("eor") }`, and the record
// with its inputs as a bracketed list: what an engine's log or a failed check shows.
std::string diagnostic_form(const DatInputSpec& spec);
std::string diagnostic_form(const Dat2KrvOptions& options);

}  // namespace vennastrel
