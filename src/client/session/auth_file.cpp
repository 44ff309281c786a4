/*
 * Reads and writes the session INI file as an ordered list of sections with key/value pairs. The
 * constructor loads it once, the accessors edit that copy in memory, and save() rewrites the whole
 * file. On Windows, save() clears the hidden attribute, so makeHidden() must follow it to hide the
 * file again.
 */
#include "session/auth_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include "common/globals.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace pomini::session {

AuthFile::AuthFile(QString path) : m_path(std::move(path)) {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    Section* current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank lines and ';' comment lines are dropped, so save() does not reproduce them.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A repeated section header, in any case, continues the existing section instead of
            // starting a second one.
            current = find(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Entries before the first header, and lines whose '=' is missing or first, are skipped.
        // The value runs from the first '=', so "a=b=c" gives key "a" and value "b=c".
        if (!current || eq <= 0) continue;
        current->entries.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QString AuthFile::defaultPath() {
    return QDir(ui::globals().gsPath.isEmpty() ? ui::fsWorkPath() : ui::globals().gsPath)
        .filePath(QStringLiteral("POMINI_AUTH.INI"));
}

// Section names compare without case, while keys compare exactly.
AuthFile::Section* AuthFile::find(const QString& section) {
    for (Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    }
    return nullptr;
}

const AuthFile::Section* AuthFile::find(const QString& section) const {
    return const_cast<AuthFile*>(this)->find(section);
}

QString AuthFile::value(const QString& section, const QString& key) const {
    if (const Section* s = find(section)) {
        for (const auto& [k, v] : s->entries) {
            // With duplicate keys the first one wins, and setValue below also updates only that
            // first entry.
            if (k == key) return v;
        }
    }
    return {};
}

void AuthFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    for (auto& [k, v] : s->entries) {
        if (k == key) {
            v = value;
            return;
        }
    }
    s->entries.emplace_back(key, value);
}

void AuthFile::remove(const QString& section, const QString& key) {
    if (Section* s = find(section)) {
        // Every entry with the key is removed, duplicates included.
        std::erase_if(s->entries, [&](const auto& e) { return e.first == key; });
    }
}

QStringList AuthFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section)) {
        for (const auto& e : s->entries) out << e.first;
    }
    return out;
}

bool AuthFile::save() const {
#ifdef Q_OS_WIN
    // A hidden file cannot be replaced; show it again while writing.
    SetFileAttributesW(reinterpret_cast<LPCWSTR>(m_path.utf16()), FILE_ATTRIBUTE_NORMAL);
#endif
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (const Section& s : m_sections) {
        out << '[' << s.name << "]\n";
        for (const auto& [k, v] : s.entries) out << k << '=' << v << '\n';
        out << '\n';
    }
    out.flush();
    return file.commit();
}

void AuthFile::makeHidden() const {
#ifdef Q_OS_WIN
    SetFileAttributesW(reinterpret_cast<LPCWSTR>(m_path.utf16()), FILE_ATTRIBUTE_HIDDEN);
#endif
}

}  // namespace pomini::session
