#pragma once
// The postal code search: a dialog over the road-name address search service
// (JSON answer with zipNo, roadAddrPart1, addrDetail, roadAddrPart2, jibunAddr),
// the five result values and the registration of the screen that asked.
//
// The service address is the AddressSearchUrl of pomini.ini, the search itself
// (…/address/search); the dialog adds q, page and size.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTableWidget>
#include <vector>

#include "remote/dataset.h"

namespace pomini::membership {

// The values of the last choice; empty before and after every search.
struct ZipResult {
    QString gsZcode;         // postal code
    QString gsZAddress1;     // road address
    QString gsZAddress2;     // detail address
    QString gsZAddress3;     // reference in parentheses
    QString gsZAddressOld1;  // lot-number (old) address
};
ZipResult& zipResult();

// Where a choice goes: the asking screen's data set (put into edit mode, its
// old-address fields filled when named), its postal-code edit and its three
// address edits.  Any of them may be absent.
struct ZipTarget {
    QPointer<remote::DataSet> gcpCDataSet;
    QPointer<QLineEdit> gcpZipCode;
    QPointer<QLineEdit> gcpAddr1;
    QPointer<QLineEdit> gcpAddr2;
    QPointer<QLineEdit> gcpAddr3;
    QString gspAddrold1;
    QString gspAddrold2;
};
ZipTarget& zipTarget();

struct AddressItem {
    QString zipNo;
    QString roadAddrPart1;
    QString addrDetail;
    QString roadAddrPart2;
    QString jibunAddr;
};

struct AddressPage {
    bool ok = false;
    QString message;  // why nothing came back (Korean), when not ok
    int total = 0;
    int page = 1;
    std::vector<AddressItem> items;
};

// One search request to the service, waiting for the answer (user input excluded).
class AddressSearch {
public:
    AddressSearch(QString url, int timeoutMs) : m_url(std::move(url)), m_timeoutMs(timeoutMs) {}
    AddressPage search(const QString& query, int page, int pageSize) const;

private:
    QString m_url;
    int m_timeoutMs;
};

class TfrmZipHelp : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    TfrmZipHelp(QString url, int timeoutMs, QWidget* parent = nullptr);

    QLineEdit* edtQuery() const { return m_edtQuery; }
    QLineEdit* edtDetail() const { return m_edtDetail; }
    QTableWidget* grid() const { return m_grid; }
    QLabel* lblMessage() const { return m_lblMessage; }
    const std::vector<AddressItem>& items() const { return m_page.items; }

    // "검색": the first page for the typed words; "이전"/"다음" move by pages.
    void search(int page = 1);
    void nextPage();
    void priorPage();
    // "선택": the current row (with the typed detail address) becomes the
    // result and the dialog closes.  Nothing happens without a row.
    void choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage();

    AddressSearch m_service;
    QString m_query;
    AddressPage m_page;
    QLineEdit* m_edtQuery;
    QPushButton* m_btnSearch;
    QTableWidget* m_grid;
    QLabel* m_lblMessage;
    QLabel* m_lblPage;
    QPushButton* m_btnPrior;
    QPushButton* m_btnNext;
    QLineEdit* m_edtDetail;
    QPushButton* m_btnSelect;
    QPushButton* m_btnClose;
};

// Registers `target`, lets the user search and writes the choice into the
// target; closing without a choice changes nothing.  The service address and
// time limit come from the client configuration.  Returns true when an address
// was written.
bool pZipSearch(const ZipTarget& target, QWidget* parent);

// Writes the result values into the registered target, then clears both.
bool pZipApply();

}  // namespace pomini::membership
