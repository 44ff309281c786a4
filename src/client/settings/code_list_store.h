#pragma once
// The SQL of the three code lists of "기초관리" (customer, occtype, bank).
// Table and column names come from the fixed list descriptions, never from
// input; every value is a bound parameter.
#include <QString>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::settings {

struct CodeList;

class CodeListStore {
public:
    explicit CodeListStore(remote::Connection& connection) : m_connection(connection) {}

    // The member's rows ordered by name (customers in use only).  False when
    // the open failed.
    bool open(remote::DataSet& set, const CodeList& list, const QString& mid);
    // The highest all-digit code of the list's width, or empty.
    QString maxCode(const CodeList& list, const QString& mid);
    // The code that holds `name` in the list, empty when none does.
    QString nameHolder(const CodeList& list, const QString& mid, const QString& name);
    // Inserts a new code or renames an existing one; the rows changed.
    qint64 save(const CodeList& list, const QString& mid, const QString& code, const QString& name,
                const QString& today);
    void remove(const CodeList& list, const QString& mid, const QString& code);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::settings
