#include "framework/parser.h"

#include <cerrno>
#include <cstdlib>

#include "framework/log.h"

namespace zelmora {

namespace {

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// A whole token as an int: optional sign, then decimal, or hexadecimal/binary/octal after
// 0x, 0b or 0o. Values outside 32 bits are refused rather than wrapped.
bool convertInt(const std::string& token, int32_t& result) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    int base = 10;
    if (i + 1 < token.size() && token[i] == '0') {
        char p = token[i + 1];
        if (p == 'x' || p == 'X') base = 16;
        if (p == 'b' || p == 'B') base = 2;
        if (p == 'o' || p == 'O') base = 8;
        if (base != 10) i += 2;
    }
    if (i >= token.size()) return false;
    int64_t value = 0;
    for (; i < token.size(); ++i) {
        int d = digitValue(token[i]);
        if (d >= base) return false;
        value = value * base + d;
        if (value > (int64_t{1} << 31)) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    result = static_cast<int32_t>(value);
    return true;
}

// A whole token as a finite float: text never puts NaN or infinity into the simulation.
bool convertFloat(const std::string& token, float& result) {
    if (token.empty()) return false;
    const char* start = token.c_str();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(start, &end);
    if (end != start + token.size()) return false;
    if (!std::isfinite(value) || std::fabs(value) > 3.4028234663852886e38) return false;
    result = static_cast<float>(value);
    return true;
}

}  // namespace

void Parser::setText(const std::string& text) {
    text_ = text;
    reset();
}

void Parser::reset() {
    position_ = 0;
    error_.clear();
}

bool Parser::startRead() {
    if (hasError()) return false;
    while (position_ < text_.size() && isWhitespace(text_[position_])) ++position_;
    if (position_ >= text_.size()) {
        fail("String empty\n");
        return false;
    }
    return true;
}

std::string Parser::takeToken() {
    size_t space = text_.find(' ', position_);
    std::string token;
    if (space == std::string::npos) {
        token = text_.substr(position_);
        position_ = text_.size();
    } else {
        token = text_.substr(position_, space - position_);
        position_ = space + 1;
    }
    return token;
}

float Parser::parseFloat() {
    if (!startRead()) return nan32;
    std::string before = remaining();
    float value = nan32;
    if (!convertFloat(takeToken(), value)) {
        fail("Could not parse float at start of '" + before + "'\n");
        return nan32;
    }
    return value;
}

int32_t Parser::parseInt() {
    if (!startRead()) return 0;
    std::string before = remaining();
    int32_t value = 0;
    if (!convertInt(takeToken(), value)) {
        fail("Could not parse integer at start of '" + before + "'\n");
        return 0;
    }
    return value;
}

vector Parser::parseVector() {
    const vector failure{0.0f, 0.0f, 0.0f};
    if (!startRead()) return failure;
    if (text_[position_] != '(') {
        fail("No left bracket found for vector at start of '" + remaining() + "'\n");
        return failure;
    }
    while (position_ < text_.size() && text_[position_] == '(') ++position_;
    size_t close = text_.find(')', position_);
    if (close == std::string::npos) {
        fail("No right bracket found for vector in '" + remaining() + "'\n");
        return failure;
    }
    Parser inner(text_.substr(position_, close - position_));
    position_ = close + 1;
    float x = inner.parseFloat();
    float y = inner.parseFloat();
    float z = inner.parseFloat();
    error_ = inner.error();
    return {x, y, z};
}

bool Parser::isValidWord(const std::string& word) const {
    if (word.empty() || word.find(' ') != std::string::npos) return false;
    char c = word[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string Parser::parseString() {
    if (!startRead()) return {};
    if (text_[position_] == '"') {
        while (position_ < text_.size() && text_[position_] == '"') ++position_;
        size_t quote = text_.find('"', position_);
        std::string result;
        if (quote == std::string::npos) {
            result = text_.substr(position_);
            position_ = text_.size();
        } else {
            result = text_.substr(position_, quote - position_);
            position_ = quote + 1;
        }
        return result;
    }
    std::string token = takeToken();
    if (!isValidWord(token)) {
        fail("'" + token + "' is not a valid string\n");
        return {};
    }
    return token;
}

void Parser::printError() const {
    if (!error_.empty()) print("Parser error: " + error_);
}

bool parseArguments(const std::string& text, const std::string& signature, CommandArgs& args) {
    args.clear();
    Parser parser(text);
    for (char letter : signature) {
        switch (letter) {
            case 'f': args.floats.push_back(parser.parseFloat()); break;
            case 'i': args.ints.push_back(parser.parseInt()); break;
            case 'v': args.vectors.push_back(parser.parseVector()); break;
            case 's': args.strings.push_back(parser.parseString()); break;
            default: printLine("WARNING - badly formed argument type string: " + signature); break;
        }
    }
    return !parser.hasError();
}

std::string syntaxLine(const CommandEntry& entry) {
    std::string line = entry.name;
    for (char letter : entry.signature) {
        switch (letter) {
            case 'i': line += " <integer>"; break;
            case 'f': line += " <float>"; break;
            case 'v': line += " (<float> <float> <float>)"; break;
            case 's': line += " <string>"; break;
            default: line += " ERROR"; break;
        }
    }
    return line;
}

CommandEntry parseCommand(const std::string& line, const CommandTable& table, CommandArgs& args) {
    std::string text = line.substr(0, line.find('#'));
    size_t start = 0;
    while (start < text.size() && isWhitespace(text[start])) ++start;
    text = text.substr(start);
    if (text.empty()) return {};

    size_t space = text.find(' ');
    std::string word = space == std::string::npos ? text : text.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : text.substr(space + 1);

    bool known = false;
    for (const CommandEntry& entry : table) {
        if (entry.name != word) continue;
        known = true;
        if (parseArguments(rest, entry.signature, args)) return entry;
    }
    if (known) {
        printLine("Command not understood. Possible syntax:");
        for (const CommandEntry& entry : table)
            if (entry.name == word) printLine(syntaxLine(entry));
    } else {
        printLine("Command '" + word + "' not understood");
    }
    return {};
}

}  // namespace zelmora
