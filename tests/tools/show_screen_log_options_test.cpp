// The command line of show-screen-log: the forms, the log (a file, - or none for standard
// input), --help and --version, and every wrong command line refused rather than taken for
// a file name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/show_screen_log_options.h"

namespace {

using screen_log::output_form;

struct accepted_case {
    const char* name;
    std::vector<std::string> args;
    output_form form;
    std::string page;
    std::string log;
};

void PrintTo(const accepted_case& c, std::ostream* out) { *out << c.name; }

class accepted_command_lines : public testing::TestWithParam<accepted_case> {};

TEST_P(accepted_command_lines, give_the_form_the_page_and_the_log)
{
    std::ostringstream out;
    const auto options = screen_log::parse_options(GetParam().args, out);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->form, GetParam().form);
    EXPECT_EQ(options->page, GetParam().page);
    EXPECT_EQ(options->log, GetParam().log);
    EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    table, accepted_command_lines,
    testing::Values(accepted_case{"nothing_reads_standard_input_as_text", {}, output_form::text, "", ""},
                    accepted_case{"a_file_as_text", {"run.log"}, output_form::text, "", "run.log"},
                    accepted_case{"dash_is_standard_input", {"--ansi", "-"}, output_form::ansi, "", "-"},
                    accepted_case{"json", {"S.LOG", "--json"}, output_form::json, "", "S.LOG"},
                    accepted_case{"html_takes_the_page", {"--html", "p.html", "run.log"}, output_form::html,
                                  "p.html", "run.log"},
                    accepted_case{"html_to_standard_output", {"--html", "-", "-"}, output_form::html, "-", "-"},
                    accepted_case{"html_with_equals", {"--html=p.html"}, output_form::html, "p.html", ""},
                    accepted_case{"a_log_named_like_an_option_after_dashes", {"--", "--json"},
                                  output_form::text, "", "--json"}),
    [](const testing::TestParamInfo<accepted_case>& info) { return std::string(info.param.name); });

struct refused_case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const refused_case& c, std::ostream* out) { *out << c.name; }

class refused_command_lines : public testing::TestWithParam<refused_case> {};

TEST_P(refused_command_lines, are_usage_errors)
{
    std::ostringstream out;
    try {
        screen_log::parse_options(GetParam().args, out);
        FAIL() << "accepted";
    } catch (const host::usage_error& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
    EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    table, refused_command_lines,
    testing::Values(refused_case{"unknown_long_option", {"--colour", "run.log"}, "--colour"},
                    refused_case{"unknown_short_option", {"-x"}, "-x"},
                    refused_case{"two_logs", {"a.log", "b.log"}, "b.log"},
                    refused_case{"html_without_a_page", {"--html"}, "--html"},
                    refused_case{"html_with_an_empty_page", {"--html="}, "--html"},
                    refused_case{"json_and_ansi", {"--json", "--ansi"}, "excludes"},
                    refused_case{"ansi_and_html", {"--ansi", "--html", "p.html"}, "excludes"},
                    refused_case{"two_pages", {"--html", "a.html", "--html", "b.html"}, "--html"}),
    [](const testing::TestParamInfo<refused_case>& info) { return std::string(info.param.name); });

TEST(show_screen_log_options, help_names_every_option_and_version_the_projects_version)
{
    std::ostringstream help;
    EXPECT_FALSE(screen_log::parse_options({"--help"}, help));
    for (const char* option : {"--json", "--ansi", "--html", "--version", "LOG"})
        EXPECT_NE(help.str().find(option), std::string::npos) << option;

    std::ostringstream version;
    EXPECT_FALSE(screen_log::parse_options({"--version"}, version));
    EXPECT_EQ(version.str(), std::string("show-screen-log ") + PROJECT_VERSION + "\n");
}

}  // namespace
