// The one tokenizer of the system and the command language built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Game;

// Reads typed values one after another from a text and keeps the first failure as its error.
// Errors are sticky: once set, every read returns its failure value until setText or reset.
class Parser {
public:
    Parser() = default;
    explicit Parser(const std::string& text) { setText(text); }
    virtual ~Parser() = default;

    virtual void setText(const std::string& text);
    virtual void reset();
    virtual float parseFloat();
    virtual int32_t parseInt();
    virtual vector parseVector();
    virtual bool isValidWord(const std::string& word) const;
    virtual std::string parseString();
    virtual bool hasError() const { return !error_.empty(); }
    virtual const std::string& error() const { return error_; }
    virtual void printError() const;

    // What is not yet consumed.
    std::string remaining() const { return text_.substr(position_); }

private:
    bool startRead();
    std::string takeToken();
    void fail(const std::string& message) { error_ = message; }

    std::string text_;
    size_t position_ = 0;
    std::string error_;
};

struct CommandArgs {
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::vector<vector> vectors;
    std::vector<std::string> strings;

    void clear() {
        floats.clear();
        ints.clear();
        vectors.clear();
        strings.clear();
    }
};

// What one run of a command handler works with: the game that runs it and the arguments parsed
// from its line. Each run has its own, so a handler that runs a nested script still reads its
// own arguments afterwards. It lasts as long as the handler's run: keep a copy of what is
// needed later, never the context.
struct CommandContext {
    Game& commandGame;
    const CommandArgs& commandArgs;
};

using CommandHandler = std::function<void(const CommandContext&)>;

// One row of a command table. The signature has one letter per argument: f float, i integer,
// v vector, s string; the handler reads the k-th argument of a kind as element k of that kind's
// list of the context's arguments.
struct CommandEntry {
    std::string name;
    std::string signature;
    CommandHandler handler = [](const CommandContext&) {};
};

using CommandTable = std::vector<CommandEntry>;

bool parseArguments(const std::string& text, const std::string& signature, CommandArgs& args);

// The first entry of the line's word whose arguments parse, or the empty entry (after printing
// why) when none does; blank and comment lines give the empty entry silently.
CommandEntry parseCommand(const std::string& line, const CommandTable& table, CommandArgs& args);

// The syntax line of one entry: its name and a placeholder per argument.
std::string syntaxLine(const CommandEntry& entry);

}  // namespace zelmora
