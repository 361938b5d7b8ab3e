/*
 * Checks that a code requirement is written in the small grammar accepted here, without evaluating
 * it against any code. The text is first cut into tokens, then a recursive-descent parser walks
 * them, with "and" binding tighter than "or". The first problem stops the check and is reported
 * with its byte offset. Tokens only point into the text, so it must stay alive until the check
 * ends.
 */
#include "platform/security/CodeRequirement.h"

#include <optional>
#include <vector>

namespace corvanta {
namespace {

constexpr std::size_t maxRequirementBytes = 64 * 1024;
constexpr int maxNesting = 64;

enum class TokenKind { word, string, open, close, openBracket, closeBracket, equals, end };

// The offset is where the token starts in the input, for a string its opening quote, and is what
// parser errors report.
struct Token {
    TokenKind kind;
    std::string_view text;  // the word, or the string's content between its quotes (escapes kept)
    std::size_t offset;
};

// The dot counts as a word character, so "subject.OU" arrives as one token, as
// parseCertificateField expects.
bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

Failure<RequirementSyntaxError> syntaxError(std::size_t offset, std::string message) {
    return fail(RequirementSyntaxError{offset, std::move(message)});
}

Result<std::vector<Token>, RequirementSyntaxError> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (isBlank(c)) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        switch (c) {
            case '(': tokens.push_back({TokenKind::open, text.substr(at, 1), start}); ++at; continue;
            case ')': tokens.push_back({TokenKind::close, text.substr(at, 1), start}); ++at; continue;
            case '[': tokens.push_back({TokenKind::openBracket, text.substr(at, 1), start}); ++at; continue;
            case ']': tokens.push_back({TokenKind::closeBracket, text.substr(at, 1), start}); ++at; continue;
            case '=': tokens.push_back({TokenKind::equals, text.substr(at, 1), start}); ++at; continue;
            default: break;
        }
        if (c == '"') {
            ++at;
            while (at < text.size() && text[at] != '"') {
                if (text[at] == '\0') return syntaxError(at, "a string contains a NUL byte");
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string. A backslash as the very last character moves the position one past
                // the end, which is why the test below uses >=.
                at += text[at] == '\\' ? 2 : 1;
            }
            if (at >= text.size()) return syntaxError(start, "unterminated string");
            tokens.push_back({TokenKind::string, text.substr(start + 1, at - start - 1), start});
            ++at;
            continue;
        }
        if (!isWordCharacter(c)) return syntaxError(start, "unexpected character");
        while (at < text.size() && isWordCharacter(text[at])) ++at;
        tokens.push_back({TokenKind::word, text.substr(start, at - start), start});
    }
    // The end token is what makes the parser's current() valid at all times: nothing in the parser
    // steps over it, so the position cannot leave the vector. It also gives errors at the end of
    // the text an offset.
    tokens.push_back({TokenKind::end, {}, text.size()});
    return tokens;
}

// Each parse method returns nothing on success and the error otherwise, and leaves the position
// just after what it accepted.
class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

    std::optional<RequirementSyntaxError> parseAll() {
        if (auto error = parseRequirement(0)) return error;
        // Without this test, text such as a valid term followed by a stray ")" would pass.
        if (current().kind != TokenKind::end) return errorHere("unexpected text after the requirement");
        return std::nullopt;
    }

private:
    const Token& current() const { return tokens_[position_]; }

    RequirementSyntaxError errorHere(std::string message) const { return {current().offset, std::move(message)}; }

    // Compares whole tokens, so "order" is not taken for "or", and a quoted "and" is a string, not
    // a keyword. On a mismatch nothing is consumed, which lets parseTerm try its alternatives in
    // turn.
    bool acceptWord(std::string_view word) {
        if (current().kind != TokenKind::word || current().text != word) return false;
        ++position_;
        return true;
    }

    std::optional<RequirementSyntaxError> expectWord(std::string_view word) {
        if (acceptWord(word)) return std::nullopt;
        return errorHere("expected \"" + std::string(word) + "\"");
    }

    std::optional<RequirementSyntaxError> expect(TokenKind kind, std::string_view what) {
        if (current().kind != kind) return errorHere("expected " + std::string(what));
        ++position_;
        return std::nullopt;
    }

    std::optional<RequirementSyntaxError> parseRequirement(int depth) {
        // The depth counts open parentheses: 64 nested pairs are accepted and the 65th is refused,
        // which bounds the recursion.
        if (depth > maxNesting) return errorHere("parentheses are nested too deeply");
        if (auto error = parseClause(depth)) return error;
        // For terms a, b and c, "a or b and c" reads as a or (b and c), because parseClause takes
        // the whole "and" chain before control returns here.
        while (acceptWord("or")) {
            if (auto error = parseClause(depth)) return error;
        }
        return std::nullopt;
    }

    std::optional<RequirementSyntaxError> parseClause(int depth) {
        if (auto error = parseTerm(depth)) return error;
        while (acceptWord("and")) {
            if (auto error = parseTerm(depth)) return error;
        }
        return std::nullopt;
    }

    std::optional<RequirementSyntaxError> parseTerm(int depth) {
        if (current().kind == TokenKind::open) {
            ++position_;
            // Inside parentheses the full grammar starts again, so an "or" may stand there as an
            // operand of "and".
            if (auto error = parseRequirement(depth + 1)) return error;
            return expect(TokenKind::close, "\")\"");
        }
        if (acceptWord("identifier")) return expect(TokenKind::string, "a quoted identifier");
        // The three words must come together: "anchor apple" alone fails at the token after it.
        if (acceptWord("anchor")) {
            if (auto error = expectWord("apple")) return error;
            return expectWord("generic");
        }
        if (acceptWord("certificate")) return parseCertificateField();
        return errorHere("expected a requirement term");
    }

    // Accepts the form leaf[subject.OU] = "value" after the word "certificate". Blanks were
    // dropped by the tokenizer, so the spacing between the parts is free.
    std::optional<RequirementSyntaxError> parseCertificateField() {
        if (auto error = expectWord("leaf")) return error;
        if (auto error = expect(TokenKind::openBracket, "\"[\"")) return error;
        if (auto error = expectWord("subject.OU")) return error;
        if (auto error = expect(TokenKind::closeBracket, "\"]\"")) return error;
        if (auto error = expect(TokenKind::equals, "\"=\"")) return error;
        return expect(TokenKind::string, "a quoted value");
    }

    // A reference, so the token vector must outlive the parser.
    const std::vector<Token>& tokens_;
    std::size_t position_ = 0;
};

}  // namespace

Result<Done, RequirementSyntaxError> checkCodeRequirementSyntax(std::string_view text) {
    // Tested before tokenizing, so the token vector's size is bounded too; exactly 65536 bytes
    // still pass.
    if (text.size() > maxRequirementBytes) return syntaxError(0, "the requirement is too long");
    auto tokens = tokenize(text);
    if (!tokens) return fail(tokens.error());
    if (auto error = Parser(tokens.value()).parseAll()) return fail(std::move(*error));
    return Done{};
}

}  // namespace corvanta
