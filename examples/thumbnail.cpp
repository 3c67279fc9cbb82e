// thumbnail: plans a small copy of an image. It shows the stock value
// parsers: an enumeration from one table, whole numbers and floating point
// within bounds, a boolean and a path; and response files and help wrapped
// to the terminal. It prints the settings it read and reads no image.
#include <cstdio>
#include <filesystem>
#include <string>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/value_parsers.hpp"

namespace cli = vennastrel::cli;

namespace {

// [enumeration]
enum class Format { Png, Jpeg, Webp };

// One row per value: what the user types, the value it stands for, its help.
const cli::Enumeration<Format>& formats() {
  // The function-local static builds the table once, on the first call, and every later call
  // returns that same object, so possible_values, parser and text_of all read the same rows.
  static const cli::Enumeration<Format> table{
      {"png", Format::Png, "lossless, the largest files"},
      {"jpeg", Format::Jpeg, "lossy, for photographs"},
      {"webp", Format::Webp, "lossy, the smallest files"},
  };
  return table;
}
// [enumeration]

struct Args {
  // declare fills these fields in this order by designated initializers, so a new field must be
  // added here and to declare in the same place.
  cli::ArgHandle<std::filesystem::path> image;
  cli::ArgHandle<Format> format;
  cli::ArgHandle<unsigned> width;
  cli::ArgHandle<int> quality;
  cli::ArgHandle<double> gamma;
  cli::ArgHandle<bool> sharpen;
  // output_dir has no default, so it may be absent after a successful parse; run tests its get
  // result instead of dereferencing it.
  cli::ArgHandle<std::filesystem::path> output_dir;
};

// [declare]
Args declare(cli::Command& command) {
  // main calls declare after response_files and wrap_help_to_terminal and before freeze.
  command.version("2.1.0").about("Plans a thumbnail of an image");
  // The bounds close each range: width takes 16 to 4096 and quality 1 to 100, so `-w 8` or `-q 0`
  // fails the parse, and gamma takes 0.1 to 10.0.
  return {
      .image = command.arg<std::filesystem::path>(cli::Arg("image")
                                                      .value_name("IMAGE")
                                                      .required()
                                                      .value_parser(cli::path_parser())
                                                      .help("The image to make a thumbnail of")),
      .format = command.arg<Format>(cli::Arg("format")
                                        .short_name(U'f')
                                        .long_name("format")
                                        .value_name("FORMAT")
                                        .possible_values(formats().possible_values())
                                        .value_parser(formats().parser())
                                        .default_value("png")
                                        .help("The thumbnail's file format")),
      .width = command.arg<unsigned>(
          cli::Arg("width")
              .short_name(U'w')
              .long_name("width")
              .value_name("PIXELS")
              .value_parser(cli::integer_parser<unsigned>(
                  {.min = 16, .max = 4096, .unit = {"pixel", "pixels", "pixels"}}))
              .default_value("256")
              .help("The thumbnail's width; the height keeps the image's proportions")),
      .quality =
          command.arg<int>(cli::Arg("quality")
                               .short_name(U'q')
                               .long_name("quality")
                               .value_name("PERCENT")
                               .value_parser(cli::integer_parser<int>({.min = 1, .max = 100}))
                               .default_value("85")
                               .help("The quality of a lossy format")),
      .gamma = command.arg<double>(
          cli::Arg("gamma")
              .long_name("gamma")
              .value_name("GAMMA")
              .value_parser(cli::floating_parser<double>({.min = 0.1, .max = 10.0}))
              .default_value("1.0")
              .help("Gamma correction; above 1 brightens")),
      .sharpen = command.arg<bool>(cli::Arg("sharpen")
                                       .long_name("sharpen")
                                       .value_name("BOOL")
                                       .value_parser(cli::boolean_parser())
                                       .default_value("yes")
                                       .help("Sharpen after scaling down")),
      .output_dir = command.arg<std::filesystem::path>(
          cli::Arg("output_dir")
              .short_name(U'o')
              .long_name("output-dir")
              .value_name("DIR")
              .value_parser(cli::path_parser())
              .value_hint(cli::ValueHint::Directory)
              .help("The folder for the thumbnail (default: the image's)")),
  };
}
// [declare]

// [run]
int run(const Args& args, const cli::Matches& matches, const cli::Output& output) {
  // The image is required, so a successful parse always holds it and the get result is
  // dereferenced without a check.
  const auto image = *matches.get(args.image);
  const auto format = *matches.get(args.format);
  // text_of maps the enumerator back to its typed word from the same table, e.g. Format::Webp
  // gives "webp".
  const auto format_name = *formats().text_of(format);
  const auto width = *matches.get(args.width);
  auto thumbnail = image;
  // replace_extension puts a dot before a replacement that lacks one: "photos/cat.jpg" with width
  // 256 and png becomes "photos/cat.256.png".
  thumbnail.replace_extension(std::to_string(width) + "." + format_name);
  // With `-o out` that path becomes "out/cat.256.png": only the file name is kept and the image's
  // folder is dropped.
  if (const auto folder = matches.get(args.output_dir)) thumbnail = *folder / thumbnail.filename();

  // %g keeps the number short: the default 1.0 prints as "1" and 2.5 as "2.5", where
  // std::to_string would print "1.000000".
  char gamma[32];
  std::snprintf(gamma, sizeof gamma, "%g", *matches.get(args.gamma));
  std::string text = "image:     " + image.string() + "\n" + "thumbnail: " + thumbnail.string() +
                     "\n" + "width:     " + std::to_string(width) + " pixels\n";
  // Quality is printed only for the lossy formats; for png it is still parsed and range-checked,
  // just left out of the plan.
  if (format != Format::Png)
    text += "quality:   " + std::to_string(*matches.get(args.quality)) + "%\n";
  text += "gamma:     " + std::string(gamma) + "\n";
  text += "sharpen:   " + std::string(*matches.get(args.sharpen) ? "yes" : "no") + "\n";
  return cli::write_out(text, output) ? cli::kExitSuccess : cli::kExitFailure;
}
// [run]

}  // namespace

int main(int argc, char** argv) {
  cli::Command command("thumbnail");
  // [text]
  // `thumbnail @settings` reads arguments from the file "settings", one a
  // line; the help is wrapped to the width of the terminal.
  command.response_files().wrap_help_to_terminal();
  // [text]
  const auto args = declare(command);
  command.freeze();
  // The lambda captures args by reference; args is a local of main and outlives run_command, which
  // is the only caller of the lambda.
  return cli::run_command(command, argc, argv,
                          [&args](cli::Matches& matches, const cli::Output& output) {
                            return run(args, matches, output);
                          });
}
