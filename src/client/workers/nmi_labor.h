#pragma once
// "근로자 관리": the member's register of day labourers.  Left, the list by
// state, sort and search; right, the worker's fields with their lookups, the
// managed-worker, disability and foreigner blocks, the photo, the card and
// photo search over the terminal reads and the attachment slots.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <optional>

#include "common/base_screen.h"
#include "common/edits.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "workers/labor_rules.h"
#include "workers/labor_store.h"

namespace pomini::workers {

class LaborFilesPanel;

class TfrmNmiLabor : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    TfrmNmiLabor(remote::Connection& connection, QString termLink, QWidget* parent = nullptr);

    void load() override;
    void query() { load(); }
    void addLabor();
    void save() override;
    void remove() override;
    void setFilter(LaborFilter filter);
    void setOrder(LaborOrder order);
    // "..." of 현장, 외주, 직종, 은행, 국적 and their "X".
    enum class Lookup { Site, Customer, Occtype, Bank, Nation };
    void lookup(Lookup which);
    void clearLookup(Lookup which);
    void searchAddress();
    void clearAddress();
    void showPhoto();
    // "카드/사진 검색" and its panel.
    void openCardSearch();
    void searchReads();
    void chooseRead();
    void closeCardSearch();
    // "타현장", "사원증", "근로계약서".
    void otherSites();
    void idCards();
    void exportContract();

    // The list (the grid's columns) and the chosen worker's whole row, which
    // the form shows, edits and saves.
    remote::DataSet& labors() { return m_set; }
    remote::DataSet& worker() { return m_worker; }
    remote::DataSet& reads() { return m_reads; }
    QTableView* grid() const { return m_dbgLabor; }
    QTableView* readGrid() const { return m_dbgReads; }
    QLineEdit* edtSearch() const { return m_edtSearch; }
    QComboBox* cbSearch() const { return m_cbSearch; }
    QCheckBox* chkAllSite() const { return m_chkAllSite; }
    QLabel* lblCount() const { return m_lblCount; }
    QRadioButton* rbAll() const { return m_rbAll; }
    QRadioButton* rbIng() const { return m_rbIng; }
    QRadioButton* rbEnd() const { return m_rbEnd; }
    // The edit of a column ("ljuno", "lname", "sname", "lupr", "rfcode", ...).
    QLineEdit* edit(const QString& column) const { return m_edits.value(column); }
    ui::DateField* date(const QString& column) const { return m_dates.value(column); }
    QRadioButton* rbStateIng() const { return m_rbStateIng; }
    QRadioButton* rbStateEnd() const { return m_rbStateEnd; }
    QCheckBox* chkMag() const { return m_chkMag; }
    QCheckBox* chkDisabled() const { return m_chkDisabled; }
    QCheckBox* chkForeign() const { return m_chkForeign; }
    QComboBox* cmbStay() const { return m_cmbStay; }
    QComboBox* cmbDisability() const { return m_cmbDisability; }
    QLabel* imgPhoto() const { return m_imgPhoto; }
    QLabel* imgRead() const { return m_imgRead; }
    QFrame* pnlCard() const { return m_pnlCard; }
    QDateEdit* dtpCard() const { return m_dtpCard; }
    QLineEdit* edtCard() const { return m_edtCard; }
    QWidget* pnlLeft() const { return m_pnlLeft; }
    QWidget* pnlRight() const { return m_pnlRight; }
    QPushButton* button(const QString& objectName) const;
    LaborFilesPanel* filesPanel() const { return m_files; }
    QSize sizeHint() const override;

protected:
    void cancelNew() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    QWidget* buildBlocks();
    QFrame* buildCardPanel();
    // The read under the cursor of the card search's list.
    CardPick currentRead() const;
    QLineEdit* addEdit(const QString& column, int maxLength, bool readOnly = false);
    ui::DateField* addDate(const QString& column);
    QWidget* lookupRow(Lookup which, const QString& nameColumn, const QString& codeColumn);
    void beginEdit();
    void showRow();
    void fillFields();
    void clearFields();
    void openList();
    void closeList();
    void updateCount();
    void updateIndicator();
    void stateChanged();
    void moveTo(const std::function<void()>& move);
    void requeryAt(const QString& ljuno);
    QString junoTyped() const;
    LaborValues laborValues() const;
    LaborValues isrncValues() const;
    QString listOrder() const;
    QString today() const;

    remote::Connection& m_connection;
    LaborStore m_store;
    remote::DataSet m_set;
    remote::DataSetModel* m_model = nullptr;
    remote::DataSet m_worker;
    // Set while the list is opened or placed: the row is read once, after.
    bool m_listing = false;
    remote::DataSet m_reads;
    QString m_readsScode;  // the site the listed reads belong to
    remote::DataSetModel* m_readModel = nullptr;
    LaborFilter m_filter = LaborFilter::InProgress;
    bool m_filling = false;
    std::optional<CardPick> m_pick;

    QWidget* m_pnlLeft = nullptr;
    QRadioButton* m_rbAll = nullptr;
    QRadioButton* m_rbIng = nullptr;
    QRadioButton* m_rbEnd = nullptr;
    QComboBox* m_cbSearch = nullptr;
    QLineEdit* m_edtSearch = nullptr;
    QCheckBox* m_chkAllSite = nullptr;
    QPushButton* m_btnView = nullptr;
    QLabel* m_lblCount = nullptr;
    QTableView* m_dbgLabor = nullptr;

    QWidget* m_pnlRight = nullptr;
    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, ui::DateField*> m_dates;
    QMap<Lookup, QList<QWidget*>> m_lookupWidgets;
    QRadioButton* m_rbStateIng = nullptr;
    QRadioButton* m_rbStateEnd = nullptr;
    QCheckBox* m_chkMag = nullptr;
    QCheckBox* m_chkDisabled = nullptr;
    QCheckBox* m_chkForeign = nullptr;
    QComboBox* m_cmbStay = nullptr;
    QComboBox* m_cmbDisability = nullptr;
    QLabel* m_imgPhoto = nullptr;
    LaborFilesPanel* m_files = nullptr;
    ui::CalendarPanel* m_calendar = nullptr;

    QFrame* m_pnlCard = nullptr;
    QDateEdit* m_dtpCard = nullptr;
    QLineEdit* m_edtCard = nullptr;
    QTableView* m_dbgReads = nullptr;
    QLabel* m_imgRead = nullptr;
};

}  // namespace pomini::workers
