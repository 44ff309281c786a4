#pragma once
// "설정": per site the working-time bands of the three day types (weekday,
// Saturday, Sunday or holiday) with their titles, and once per member the
// employment contract text that the worker register fills in.  Changes need
// the administrator: directly when he is logged in, else after "수정" and his
// ID and password.  The holiday calendar of a chosen year opens from here and
// is generated first when the year has no rows yet.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <array>

#include "common/admin_check.h"
#include "common/base_screen.h"
#include "common/site_picker.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "settings/band_page.h"
#include "settings/inp_config_store.h"

namespace pomini::settings {

class TfrmInpConfig : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmInpConfig(remote::Connection& connection, QWidget* parent = nullptr);

    QTabWidget* tabMain() const { return m_tabMain; }
    QTabWidget* pc1() const { return m_pc1; }
    const BandPage& page(int index) const { return *m_pages[index]; }
    QTableView* dbgSite() const { return m_picker->grid(); }
    remote::DataSet& cdsSite() { return m_picker->sites(); }
    QLineEdit* edtSearch() const { return m_picker->searchBox(); }
    QRadioButton* rbAll() const { return m_picker->rbAll(); }
    QRadioButton* rbRun() const { return m_picker->rbIng(); }
    QRadioButton* rbEnd() const { return m_picker->rbEnd(); }
    QPushButton* btnEdit() const { return m_btnEdit; }
    QWidget* pnlAdmin() const { return m_pnlAdmin; }
    QLineEdit* edtAid() const { return m_admin->aid(); }
    QLineEdit* edtApw() const { return m_admin->apw(); }
    QPushButton* btnSaveTime() const { return m_btnSaveTime; }
    QPushButton* btnSaveText() const { return m_btnSaveText; }
    QPushButton* btnCalendar() const { return m_btnCalendar; }
    QSpinBox* spnYear() const { return m_spnYear; }
    QLineEdit* contractLine(int index) const { return m_lines[index]; }
    bool editMode() const { return m_editMode; }

    // The buttons' work.
    void load() override;
    void queryClicked() { load(); }
    void editClicked();
    void confirmClicked();
    void saveTimeClicked();
    void saveTextClicked();
    void calendarClicked();
    // Moves to a site of the list by code; false when it is not listed.
    bool selectSite(const QString& scode);

private:
    void buildTimeTab(QWidget* tab);
    void buildContractTab(QWidget* tab);
    void setEditMode(bool on);
    void clearPages();
    void loadPage(int index);
    void loadContract();
    QString currentScode() const;

    remote::Connection& m_connection;
    QTabWidget* m_tabMain;
    ui::SitePicker* m_picker;
    QTabWidget* m_pc1;
    std::array<BandPage*, 3> m_pages{};
    QSpinBox* m_spnYear;
    QPushButton* m_btnCalendar;
    QPushButton* m_btnSaveTime;
    std::array<QLineEdit*, kContractLineCount> m_lines{};
    QPushButton* m_btnSaveText;
    QWidget* m_pnlTextHints;
    QPushButton* m_btnEdit;
    QWidget* m_pnlAdmin;
    ui::AdminCheck* m_admin;
    QPushButton* m_btnConfirm;
    bool m_editMode = false;
    bool m_siteBound = false;
};

// Generates the year's holiday rows when its January row is missing (the
// question the settings screen and the menu ask); false when the year cannot
// be generated or the rows could not be stored, after saying so.
bool pEnsureHolidayYear(remote::Connection& connection, int year);

}  // namespace pomini::settings
