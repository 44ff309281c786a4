#pragma once
// The site and period chooser of the screens: a search box, "전체현장" /
// "진행현장" / "마감현장", "조회", and the list of name, code and status;
// optionally a month or a day.  For a user bound to a site it hides itself
// (unless told otherwise) and its list holds that site alone.  Its "조회"
// runs the screen's load(), which calls query() with whatever else it loads.
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QWidget>
#include <functional>

#include "common/site_list_store.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::ui {

class TfrmBaseScreen;

inline const QString kMsgSiteListFailed = QStringLiteral("현장 조회 실패");

class SitePicker : public QWidget {
    Q_OBJECT
public:
    enum class Period { None, Month, Day };
    // Opens the list for a filter (and a site-bound user's one site); the
    // default is SiteListStore::open.
    using Opener = std::function<bool(remote::DataSet&, SiteFilter, const QString& onlyScode)>;

    SitePicker(remote::Connection& connection, TfrmBaseScreen* screen, Period period = Period::None,
               bool hideWhenSiteBound = true);

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    // While this says no, typing in the search box does not move the list.
    void setSearchAllowed(std::function<bool()> allowed) { m_searchAllowed = std::move(allowed); }

    // "조회": opens the list on its first row.  False when the open failed;
    // a remote error is then said by the screen's one error policy and the
    // list stays as it was.
    bool query();
    SiteFilter filter() const { return m_filter; }
    // Another choice of sites closes the list until the next "조회".
    void setFilter(SiteFilter filter);

    // The current site (empty without one).
    QString scode() const;
    QString sname() const;
    // The period as yyyyMM (Month) or yyyyMMdd (Day); empty with none.
    QString period() const;
    void setPeriod(const QDate& date);

    remote::DataSet& sites() { return m_sites; }
    remote::DataSetModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* searchBox() const { return m_edtSearch; }
    QRadioButton* rbAll() const { return m_rbAll; }
    QRadioButton* rbIng() const { return m_rbIng; }
    QRadioButton* rbEnd() const { return m_rbEnd; }
    QPushButton* btnView() const { return m_btnView; }
    QDateEdit* periodEdit() const { return m_period; }

signals:
    // The current site changed (a query, the user's move, the search).
    void siteChosen(const QString& scode);
    // The list was opened (ok) or failed to open.
    void queried(bool ok);
    // The filter changed and the list closed.
    void listClosed();
    void periodChanged(const QString& period);

private:
    SiteListStore m_store;
    Opener m_opener;
    std::function<bool()> m_searchAllowed;
    Period m_periodKind;
    SiteFilter m_filter = SiteFilter::InProgress;
    remote::DataSet m_sites;
    remote::DataSetModel* m_model;
    QLineEdit* m_edtSearch;
    QRadioButton* m_rbAll;
    QRadioButton* m_rbIng;
    QRadioButton* m_rbEnd;
    QPushButton* m_btnView;
    QTableView* m_grid;
    QDateEdit* m_period = nullptr;
};

}  // namespace pomini::ui
