#pragma once
// The session file POMINI_AUTH.INI in the working folder: section ADMIN maps
// the administrator ID to the key of its last login from this computer,
// section USER each user ID to its key.  Section names ignore case.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace pomini::session {

class AuthFile {
public:
    // Reads the file (a missing or unreadable file gives empty sections).
    explicit AuthFile(QString path);
    static QString defaultPath();  // <gsPath>/POMINI_AUTH.INI

    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    QStringList keys(const QString& section) const;

    // Writes the file; false when it cannot be written.
    bool save() const;
    // Hides the file where the platform has a hidden attribute.
    void makeHidden() const;
    const QString& path() const { return m_path; }

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;

    QString m_path;
    std::vector<Section> m_sections;
};

}  // namespace pomini::session
