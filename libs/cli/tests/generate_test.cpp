// Completion scripts and manual pages generated from a declaration.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "cli/cli.hpp"
#include "sample_command.hpp"

namespace {

TEST(RoffEscape, KeepsTextLiteral) {
  const std::pair<const char*, const char*> cases[] = {
      {"a-b", "a\\-b"},
      {"C:\\dir", "C:\\edir"},
      {".starts a request", "\\&.starts a request"},
      {"'starts one too", "\\&\\(aqstarts one too"},
      {"line\n.next", "line\n\\&.next"},
      {"`code` \"quoted\"", "\\(gacode\\(ga \\(dqquoted\\(dq"},
      {"em \xE2\x80\x94 dash", "em \\[u2014] dash"},
      {"tab\there", "tab here"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(cli::roff_escape(text), escaped) << text;
}

TEST(ManPage, HasTheSectionsOfTheDeclaration) {
  auto command = cli_test::sample_command();
  const auto page = cli::man_page(command, "tool", "2026-01-02");
  EXPECT_TRUE(page.starts_with(".TH \"TOOL\" 1 \"2026-01-02\" \"tool 1.2\" \"User Commands\"\n"))
      << page;
  for (const char* part :
       {".SH NAME\ntool \\- Does things\n", ".SH SYNOPSIS\n\\fBtool\\fR [OPTIONS]",
        ".SH ARGUMENTS\n", ".SH OPTIONS\n", "\\fB\\-l\\fR, \\fB\\-\\-level\\fR \\fI<N>\\fR",
        "[default: 1]", "\\fBfast\\fR", ".SH VERSION\n1.2\n"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.find("secret"), std::string::npos);  // a hidden value
  EXPECT_EQ(page.find("debug"), std::string::npos);   // a hidden option
}

std::string bash_completions(const std::string& script, const std::string& words) {
  const std::string path = testing::TempDir() + "tool_completion.bash";
  std::ofstream(path) << script;
  const std::string command = "bash -c 'source " + path + "; COMP_WORDS=(" + words +
                              "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tool; "
                              "printf %s \"${COMPREPLY[*]}\"'";
  std::string out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

TEST(CompletionScript, RepeatableOptionsStayOfferedOthersDoNot) {
  auto command = cli_test::sample_command();
  const auto script = cli::completion_script(command, cli::Shell::Bash, "tool");
  EXPECT_EQ(bash_completions(script, "tool --tag a --t"), "--tag");
  EXPECT_EQ(bash_completions(script, "tool --level 1 --lev"), "");
  EXPECT_EQ(bash_completions(script, "tool -v --verb"), "");
  EXPECT_EQ(bash_completions(script, "tool --mode \"\""), "fast slow");
}

TEST(CompletionScript, ZshAndFishCarryValueHelp) {
  cli::Command command("tool");
  command.arg(cli::Arg("mode").long_name("mode").possible_values(
      {{"a:b", "colon in the value", false}, {"it's", "quote in the value", false}}));
  const auto zsh = cli::completion_script(command, cli::Shell::Zsh, "tool");
  EXPECT_NE(zsh.find("'a\\:b:colon in the value'"), std::string::npos) << zsh;
  EXPECT_NE(zsh.find("'it'\\''s:quote in the value'"), std::string::npos) << zsh;
  const auto fish = cli::completion_script(command, cli::Shell::Fish, "tool");
  EXPECT_NE(fish.find("'it\\'s'\\t'quote in the value'"), std::string::npos) << fish;
}

}  // namespace
