#pragma once
// The member's site list as every site chooser shows it: name, code and
// status ("진행"/"마감" in column `magam`), ordered by name.
#include <QString>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::ui {

// Which sites a list shows ("전체현장", "진행현장", "마감현장").
enum class SiteFilter { All, InProgress, Closed };

// The " and …" conditions after "where member_mid = $1" for `filter` and, when
// not null, the one site `onlyScode` (a site-bound user); appends their values.
QString siteListWhere(SiteFilter filter, const QString& onlyScode, remote::Params& params);

class SiteListStore {
public:
    explicit SiteListStore(remote::Connection& connection) : m_connection(connection) {}

    // True when opened; raises the remote errors, the set left as it was.
    bool open(remote::DataSet& set, const QString& mid, SiteFilter filter,
              const QString& onlyScode);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::ui
