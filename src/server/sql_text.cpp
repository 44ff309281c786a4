#include "server/sql_text.h"

#include <pg_query.h>

#include <cctype>
#include <mutex>
#include <unordered_map>
#include <nlohmann/json.hpp>
#include <string>

namespace pomini::server {

namespace {

bool isIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isIdentChar(char c) {
    return isIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

// The statements of a parse tree in the parser's JSON form
// {"stmts":[{"stmt":{"<NodeType>":{...}}},...]}, read as a stream so that a
// deeply nested tree is never built in memory. Notes the node type of each
// statement, whether an INTO clause appears anywhere, and the kind of a
// transaction statement.
class TreeShape : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<std::string> types;
    bool into = false;
    bool chain = false;
    std::string transactionKind;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool string(string_t& value) override {
        if (m_depth == 5 && m_key == "kind" && !types.empty() && types.back() == "TransactionStmt")
            transactionKind = value;
        return true;
    }
    bool start_object(std::size_t) override {
        ++m_depth;
        return true;
    }
    bool end_object() override {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override {
        ++m_depth;
        return true;
    }
    bool end_array() override {
        --m_depth;
        return true;
    }
    bool key(string_t& name) override {
        if (m_depth == 4) types.push_back(name);
        if (m_depth == 5) {
            m_key = name;
            if (name == "chain") chain = true;
        }
        if (name == "intoClause") into = true;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    int m_depth = 0;
    std::string m_key;
};

// Walks the text one lexical element at a time. `onCode` is called for every
// character that is plain SQL (outside quotes and comments); quoted and
// commented parts are skipped as a whole, and report once as "not blank".
class Scanner {
public:
    explicit Scanner(std::string_view s) : m_s(s) {}

    template <typename OnCode, typename OnQuoted>
    void run(OnCode onCode, OnQuoted onQuoted) {
        while (m_i < m_s.size()) {
            const size_t start = m_i;
            const char c = m_s[m_i];
            const char next = m_i + 1 < m_s.size() ? m_s[m_i + 1] : '\0';
            if (c == '-' && next == '-') {
                skipLineComment();
            } else if (c == '/' && next == '*') {
                skipBlockComment();
            } else if (c == '\'') {
                const bool escapes = start > 0 &&
                                     (m_s[start - 1] == 'E' || m_s[start - 1] == 'e') &&
                                     (start < 2 || !isIdentChar(m_s[start - 2]));
                skipString('\'', escapes);
                onQuoted(start);
            } else if (c == '"') {
                skipString('"', false);
                onQuoted(start);
            } else if (c == '$' && (start == 0 || !isIdentChar(m_s[start - 1])) &&
                       skipDollarQuote()) {
                onQuoted(start);
            } else {
                onCode(start, c);
                ++m_i;
            }
        }
    }

private:
    void skipLineComment() {
        while (m_i < m_s.size() && m_s[m_i] != '\n') ++m_i;
    }

    // Block comments nest in this dialect.
    void skipBlockComment() {
        int depth = 0;
        while (m_i < m_s.size()) {
            if (m_s.compare(m_i, 2, "/*") == 0) {
                ++depth;
                m_i += 2;
            } else if (m_s.compare(m_i, 2, "*/") == 0) {
                m_i += 2;
                if (--depth == 0) return;
            } else {
                ++m_i;
            }
        }
    }

    // A doubled quote stays inside; with `escapes`, so does a backslash pair.
    void skipString(char quote, bool escapes) {
        ++m_i;
        while (m_i < m_s.size()) {
            const char c = m_s[m_i];
            if (escapes && c == '\\') {
                m_i += 2;
            } else if (c == quote) {
                if (m_i + 1 < m_s.size() && m_s[m_i + 1] == quote) {
                    m_i += 2;
                } else {
                    ++m_i;
                    return;
                }
            } else {
                ++m_i;
            }
        }
    }

    // At a '$': a tag "$name$" or "$$" opens a quote that ends at the same tag.
    // "$1" (a parameter) and a lone '$' are not quotes.
    bool skipDollarQuote() {
        size_t j = m_i + 1;
        if (j < m_s.size() && isIdentStart(m_s[j])) {
            while (j < m_s.size() && isIdentChar(m_s[j]) && m_s[j] != '$') ++j;
        }
        if (j >= m_s.size() || m_s[j] != '$') return false;
        const std::string_view tag = m_s.substr(m_i, j - m_i + 1);
        const size_t end = m_s.find(tag, j + 1);
        m_i = end == std::string_view::npos ? m_s.size() : end + tag.size();
        return true;
    }

    std::string_view m_s;
    size_t m_i = 0;
};

}  // namespace


StatementClass classifyStatement(std::string_view sql) {
    using Kind = StatementClass::Kind;
    StatementClass out;
    // The database reads a text only up to a NUL byte; refuse what the two
    // could read differently.
    if (sql.find('\0') != std::string_view::npos) {
        out.kind = Kind::Refused;
        return out;
    }
    const std::string text(sql);
    PgQueryParseResult parsed = pg_query_parse(text.c_str());
    if (parsed.error) {
        out.kind = Kind::SyntaxError;
        out.message = parsed.error->message ? parsed.error->message : "syntax error";
        out.position = parsed.error->cursorpos;
        pg_query_free_parse_result(parsed);
        return out;
    }
    TreeShape shape;
    const bool read = parsed.parse_tree &&
                      nlohmann::json::sax_parse(std::string_view(parsed.parse_tree), &shape);
    pg_query_free_parse_result(parsed);
    if (!read) {
        out.kind = Kind::Refused;
    } else if (shape.types.empty()) {
        out.kind = Kind::Empty;
    } else if (shape.types.size() > 1) {
        out.kind = Kind::Multiple;
    } else if (shape.types[0] == "TransactionStmt") {
        out.kind = shape.transactionKind == "TRANS_STMT_COMMIT" && !shape.chain ? Kind::BareCommit
                                                                                : Kind::Refused;
    } else {
        const std::string& type = shape.types[0];
        const bool data = type == "SelectStmt" || type == "InsertStmt" || type == "UpdateStmt" ||
                          type == "DeleteStmt";
        // SELECT ... INTO creates a table, wherever the INTO stands.
        out.kind = data && !shape.into ? Kind::Data : Kind::Refused;
    }
    return out;
}

std::vector<std::string_view> splitStatements(std::string_view sql) {
    std::vector<std::string_view> out;
    if (sql.find('\0') != std::string_view::npos) {
        out.push_back(sql);
        return out;
    }
    const std::string text(sql);
    PgQuerySplitResult split = pg_query_split_with_scanner(text.c_str());
    if (split.error) {
        pg_query_free_split_result(split);
        if (sql.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos) out.push_back(sql);
        return out;
    }
    for (int i = 0; i < split.n_stmts; ++i) {
        const auto* s = split.stmts[i];
        const auto from = static_cast<size_t>(s->stmt_location);
        const auto len = static_cast<size_t>(s->stmt_len);
        // A length of 0 means "to the end of the text".
        out.push_back(len == 0 ? sql.substr(from) : sql.substr(from, len));
    }
    pg_query_free_split_result(split);
    return out;
}

bool isBareCommit(std::string_view statement) {
    return classifyStatement(statement).kind == StatementClass::Kind::BareCommit;
}

std::string firstKeyword(std::string_view statement) {
    std::string word;
    bool done = false;
    Scanner(statement).run(
        [&](size_t, char c) {
            if (done) return;
            const bool letter = std::isalpha(static_cast<unsigned char>(c)) || c == '_';
            if (letter) {
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            } else if (!word.empty() ||
                       !(std::isspace(static_cast<unsigned char>(c)) || c == '(')) {
                done = true;
            }
        },
        [&](size_t) { done = true; });
    return word;
}

bool isDataStatement(std::string_view statement) {
    return classifyStatement(statement).kind == StatementClass::Kind::Data;
}

StatementClass classifyRemembered(std::string_view sql) {
    // Long texts are rare and would make the memory grow fastest.
    constexpr size_t kLongest = 8192;
    constexpr size_t kMostTexts = 4096;
    static std::mutex mutex;
    static std::unordered_map<std::string, StatementClass> known;
    if (sql.size() > kLongest) return classifyStatement(sql);
    const std::string key(sql);
    {
        std::lock_guard lock(mutex);
        const auto it = known.find(key);
        if (it != known.end()) return it->second;
    }
    StatementClass c = classifyStatement(sql);
    std::lock_guard lock(mutex);
    if (known.size() >= kMostTexts) known.clear();
    known.emplace(key, c);
    return c;
}

}  // namespace pomini::server
