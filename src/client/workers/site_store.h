#pragma once
// The SQL of the site register: the list, the next code, the name check, the
// creation of a site with its sub-construction and default working-time rows,
// and the update.  Every value travels as a bound parameter.
#include <QMap>
#include <QString>

#include "common/site_list_store.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::workers {

using ui::SiteFilter;

// The columns the screen writes, by column name; amounts as decimal text.
using SiteValues = QMap<QString, QString>;

// Text columns the screen writes on update (besides the four amounts).
const QStringList& siteTextColumns();
// The four amounts, written as numbers ("" counts as 0).
const QStringList& siteAmountColumns();

class SiteStore {
public:
    explicit SiteStore(remote::Connection& connection) : m_connection(connection) {}

    // The list for member `mid`, ordered by name; `onlyScode` restricts it to one
    // site (a site-bound user).  False when the open failed.
    bool openList(remote::DataSet& set, const QString& mid, SiteFilter filter,
                  const QString& onlyScode);
    // The highest six-digit all-digit code of the member, or empty.
    QString maxCode(const QString& mid);
    // True when another site of the member (code other than `scode`) has `name`.
    bool nameTaken(const QString& mid, const QString& name, const QString& scode);
    // The site row, its "총공종" sub-construction and the three working-time rows
    // with their title rows (pomini_site_defaults), in one transaction.  Rows a
    // removed site left under the code are replaced.  Raises the remote errors.
    // When the code is already this site's (same name), an earlier try was
    // stored and only its answer was lost: nothing is written again.
    void create(const QString& mid, const QString& scode, const SiteValues& values,
                const QString& user, const QString& today);
    // Updates the site's shown columns; the number of rows changed.
    qint64 update(const QString& mid, const QString& scode, const SiteValues& values);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::workers
