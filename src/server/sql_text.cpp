#include "server/sql_text.h"

#include <cctype>
#include <set>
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

std::vector<std::string_view> splitStatements(std::string_view sql) {
    std::vector<std::string_view> out;
    size_t pieceStart = 0;
    bool hasContent = false;
    Scanner(sql).run(
        [&](size_t pos, char c) {
            if (c == ';') {
                if (hasContent) out.push_back(sql.substr(pieceStart, pos - pieceStart));
                pieceStart = pos + 1;
                hasContent = false;
            } else if (!std::isspace(static_cast<unsigned char>(c))) {
                hasContent = true;
            }
        },
        [&](size_t) { hasContent = true; });
    if (hasContent) out.push_back(sql.substr(pieceStart));
    return out;
}

bool isBareCommit(std::string_view statement) {
    // Collect the plain words; any quoted element means it is something else.
    std::string words;
    bool quoted = false;
    Scanner(statement).run(
        [&](size_t, char c) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!words.empty() && words.back() != ' ') words += ' ';
            } else {
                words += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        },
        [&](size_t) { quoted = true; });
    if (quoted) return false;
    while (!words.empty() && (words.back() == ' ' || words.back() == ';')) words.pop_back();
    while (!words.empty() && words.front() == ' ') words.erase(0, 1);
    return words == "commit" || words == "commit work" || words == "commit transaction";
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
    // Every other statement the database knows. A word outside both lists is
    // left to the database, which answers it with its own syntax error.
    static const std::set<std::string, std::less<>> kRefused = {
        "abort",    "alter",     "analyze",  "begin",   "call",    "checkpoint", "close",
        "cluster",  "comment",   "commit",   "copy",    "create",  "deallocate", "declare",
        "discard",  "do",        "drop",     "end",     "execute", "explain",    "fetch",
        "grant",    "import",    "listen",   "load",    "lock",    "move",       "notify",
        "prepare",  "reassign",  "refresh",  "reindex", "release", "reset",      "revoke",
        "rollback", "savepoint", "security", "set",     "show",    "start",      "truncate",
        "unlisten", "vacuum"};
    return !kRefused.contains(firstKeyword(statement));
}

}  // namespace pomini::server
