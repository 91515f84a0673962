/*
 * Checks the command line parser without starting the game: a valid line must fill the options and
 * leave the error empty, and each faulty line must give its exact message.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

TEST(CommandLineTest, ValidLines) {
    // The screenshot is joined to its value by an equals sign while the others take the next
    // argument, so both spellings are covered. Host mode needs the --server given here.
    auto r = ParseCommandLine({"--headless", "--frames", "400", "--screenshot=menu.png", "--seed", "7",
                               "--data-dir", "/tmp/x", "--play-mode", "host", "--server", "http://127.0.0.1:8080",
                               "--frame-times", "times.txt", "--content-dir", "/opt/c"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 400);
    EXPECT_EQ(r.options.screenshot, "menu.png");
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_EQ(r.options.contentDir, "/opt/c");
    EXPECT_EQ(r.options.playMode, "host");
    EXPECT_EQ(r.options.frameTimes, "times.txt");
    EXPECT_EQ(ParseCommandLine({}).options.playMode, "offline");
}

// For --frames, a missing value and a bad one have different messages, and only the second quotes
// the value: both abc and 0 fail the minimum of 1. An empty value, as in --content-dir=, counts as
// missing.
TEST(CommandLineTest, InvalidLinesHaveClearMessages) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--frames"}, "option --frames needs a number"},
        {{"--frames", "abc"}, "option --frames needs a number of at least 1, not 'abc'"},
        {{"--frames", "0"}, "option --frames needs a number of at least 1, not '0'"},
        {{"--seed", "-3"}, "option --seed needs a number, not '-3'"},
        {{"--play-mode", "online"}, "option --play-mode must be offline or host, not 'online'"},
        {{"--play-mode", "host"}, "--play-mode host needs --server URL"},
        {{"--data-dir="}, "option --data-dir needs a directory"},
        {{"--frame-times="}, "option --frame-times needs a file name"},
        {{"--content-dir"}, "option --content-dir needs a directory"},
        {{"--content-dir="}, "option --content-dir needs a directory"},
    };
    // Each row needs at least one argument, since the first labels a failure.
    for (auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.args[0];
}

}  // namespace
