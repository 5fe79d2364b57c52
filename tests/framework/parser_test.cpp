#include "framework/parser.h"

#include <gtest/gtest.h>

#include "framework/game.h"
#include "framework/log.h"
#include "support/testing.h"

namespace zelmora {
namespace {

TEST(Parser, FloatsThenEmpty) {
    Parser p("1.5 2");
    EXPECT_FLOAT_EQ(p.parseFloat(), 1.5f);
    EXPECT_FLOAT_EQ(p.parseFloat(), 2.0f);
    EXPECT_TRUE(std::isnan(p.parseFloat()));
    EXPECT_EQ(p.error(), "String empty\n");
}

struct ReadCase {
    std::string text;
    char kind;  // f, i, s
    std::string want;  // value as text, or the expected error
    bool fails;
};

TEST(Parser, SingleReadTable) {
    const ReadCase cases[] = {
        {"abc 2", 'f', "Could not parse float at start of 'abc 2'\n", true},
        {"nan", 'f', "Could not parse float at start of 'nan'\n", true},
        {"inf", 'f', "Could not parse float at start of 'inf'\n", true},
        {"1e39", 'f', "Could not parse float at start of '1e39'\n", true},
        {"-2.5e1", 'f', "-25", false},
        {"0x10", 'i', "16", false},
        {"-7", 'i', "-7", false},
        {"0b101", 'i', "5", false},
        {"0o17", 'i', "15", false},
        {"+3", 'i', "3", false},
        {"12abc", 'i', "Could not parse integer at start of '12abc'\n", true},
        {"0x", 'i', "Could not parse integer at start of '0x'\n", true},
        {"99999999999", 'i', "Could not parse integer at start of '99999999999'\n", true},
        {"meteor rest", 's', "meteor", false},
        {"\"two words\" rest", 's', "two words", false},
        {"\"unclosed quote", 's', "unclosed quote", false},
        {"9lives", 's', "'9lives' is not a valid string\n", true},
        {"   ", 's', "String empty\n", true},
    };
    for (const ReadCase& c : cases) {
        Parser p(c.text);
        std::string got;
        if (c.kind == 'f') got = toString(p.parseFloat());
        if (c.kind == 'i') got = toString(p.parseInt());
        if (c.kind == 's') got = p.parseString();
        EXPECT_EQ(p.hasError(), c.fails) << c.text;
        EXPECT_EQ(c.fails ? p.error() : got, c.want) << c.text;
    }
}

TEST(Parser, ErrorsAreSticky) {
    Parser p("abc 2");
    p.parseFloat();
    std::string first = p.error();
    EXPECT_TRUE(std::isnan(p.parseFloat()));
    EXPECT_EQ(p.parseInt(), 0);
    EXPECT_EQ(p.error(), first);
    p.reset();
    EXPECT_FALSE(p.hasError());
}

TEST(Parser, Vectors) {
    Parser p("(1 2 3) more");
    EXPECT_EQ(p.parseVector(), vector(1, 2, 3));
    EXPECT_FALSE(p.hasError());
    EXPECT_EQ(p.remaining(), " more");

    Parser blanks("(( 1 2 3 ))");
    EXPECT_EQ(blanks.parseVector(), vector(1, 2, 3));

    Parser noLeft("1 2 3)");
    noLeft.parseVector();
    EXPECT_EQ(noLeft.error(), "No left bracket found for vector at start of '1 2 3)'\n");

    Parser noRight("(1 2 3");
    noRight.parseVector();
    EXPECT_EQ(noRight.error(), "No right bracket found for vector in '1 2 3'\n");

    Parser two("(1 2)");
    two.parseVector();
    EXPECT_EQ(two.error(), "String empty\n");
}

TEST(Parser, PrintErrorPrefixes) {
    testing::TempDir dir;
    Parser p("x");
    p.parseInt();
    testing::CaptureStdout out;
    p.printError();
    EXPECT_EQ(out.take(), "Parser error: Could not parse integer at start of 'x'\n");
}

class ParseCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto mark = [this](const std::string& name) { return [this, name](const CommandContext&) { chosen = name; }; };
        table = {
            {"speed", "f", mark("speed")},
            {"spawn", "s", mark("spawn")},
            {"rename", "sss", mark("rename3")},
            {"rename", "ss", mark("rename2")},
            {"rename", "s", mark("rename1")},
            {"place", "vi", mark("place")},
        };
    }
    std::string run(const std::string& line) {
        chosen.clear();
        testing::CaptureStdout out;
        CommandEntry entry = parseCommand(line, table, args);
        entry.handler(CommandContext{game, args});
        return out.take();
    }
    CommandTable table;
    Game game;
    CommandArgs args;
    std::string chosen;
};

TEST_F(ParseCommandTest, UnknownWord) {
    EXPECT_EQ(run("fly 3"), "Command 'fly' not understood\r\n");
    EXPECT_EQ(chosen, "");
}

TEST_F(ParseCommandTest, BadArgumentsListSyntax) {
    EXPECT_EQ(run("spawn"),
              "Command not understood. Possible syntax:\r\nspawn <string>\r\n");
    EXPECT_EQ(run("rename 1"),
              "Command not understood. Possible syntax:\r\n"
              "rename <string> <string> <string>\r\n"
              "rename <string> <string>\r\n"
              "rename <string>\r\n");
    EXPECT_EQ(chosen, "");
}

TEST_F(ParseCommandTest, RenameFormsChooseFirstThatParses) {
    EXPECT_EQ(run("rename a b"), "");
    EXPECT_EQ(chosen, "rename2");
    EXPECT_EQ(args.strings, (std::vector<std::string>{"a", "b"}));
    run("rename a b c");
    EXPECT_EQ(chosen, "rename3");
    run("rename a");
    EXPECT_EQ(chosen, "rename1");
}

TEST_F(ParseCommandTest, ExtraWordsIgnoredAndCommentsCut) {
    EXPECT_EQ(run("speed 100 and more"), "");
    EXPECT_EQ(chosen, "speed");
    EXPECT_EQ(args.floats, std::vector<float>{100});
    EXPECT_EQ(run("   "), "");
    EXPECT_EQ(run("# only a comment"), "");
    EXPECT_EQ(chosen, "");
    run("  place (1 2 3) 4 # comment");
    EXPECT_EQ(chosen, "place");
    EXPECT_EQ(args.vectors[0], vector(1, 2, 3));
    EXPECT_EQ(args.ints[0], 4);
}

TEST_F(ParseCommandTest, BadSignatureLetterWarns) {
    table = {{"odd", "q", [](const CommandContext&) {}}};
    EXPECT_EQ(run("odd"), "WARNING - badly formed argument type string: q\r\n");
}

}  // namespace
}  // namespace zelmora
