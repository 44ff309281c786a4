#pragma once
// "기초관리": the member's three code lists that the worker register offers —
// subcontractors (customer, four-digit codes; "####" is the member's own
// workforce "직영"), trades (occtype, three digits) and banks (bank, two digits).
// Codes are made here, names are typed and unique within the member.
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include "common/base_screen.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "settings/code_list_store.h"
#include "settings/code_lists.h"

namespace pomini::settings {

inline const QString kMsgBaseQueryFirst = ui::kMsgQueryFirst;
inline const QString kMsgBaseAddFirst = QStringLiteral("추가를 클릭한 후 작업을 진행하세요.");
inline const QString kMsgBlankName = QStringLiteral("공백으로 저장할 수 없습니다.");
inline const QString kMsgCannotChange = QStringLiteral("변경할 수 없습니다.");
inline const QString kMsgNameTaken = QStringLiteral("이미 등록된 명칭입니다.");
inline const QString kMsgBaseSaved = QStringLiteral("저장이 완료 되었습니다.");
inline const QString kMsgCannotDelete = QStringLiteral("삭제할 수 없습니다.");
inline const QString kMsgBaseDeleted = QStringLiteral("삭제가 완료 되었습니다.");
inline const QString kMsgBaseSaveFailed = QStringLiteral("저장 실패");
inline const QString kMsgBaseDeleteFailed = QStringLiteral("삭제 실패");
// One panel: query, search, list, name box, add, save, delete.
class CodePanel : public QWidget {
    Q_OBJECT
public:
    CodePanel(remote::Connection& connection, CodeList list, QWidget* parent = nullptr);

    void query();
    void add();
    void save();
    void remove();
    // Drops a new row not yet saved; true when there was one.
    bool cancelNewRow();
    bool hasNewRow() const { return m_rows.state() == remote::DataSet::State::Insert; }
    bool queried() const { return m_queried; }

    const CodeList& list() const { return m_list; }
    remote::DataSet& rows() { return m_rows; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* searchBox() const { return m_edtSearch; }
    QLineEdit* nameBox() const { return m_edtName; }

signals:
    // A save went through (the screen lets the base connection go).
    void saved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool checkQueried();
    void showName();
    void requeryAt(const QString& name);
    // The current row's name as last read from the server (empty for a new row).
    QString storedName() const;
    // The saved message, the list read again and the row found by name.
    void finishSave(const QString& name);

    CodeListStore m_store;
    CodeList m_list;
    remote::DataSet m_rows;
    remote::DataSetModel* m_model;
    bool m_queried = false;
    QLineEdit* m_edtSearch;
    QTableView* m_grid;
    QLineEdit* m_edtName;
    QPushButton* m_btnView;
    QPushButton* m_btnAdd;
    QPushButton* m_btnSave;
    QPushButton* m_btnDel;
};

class TfrmInpBase : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    // `base` (may be null) is let go after each save and on closing.
    TfrmInpBase(remote::Connection& connection, remote::Connection* base,
                QWidget* parent = nullptr);

    CodePanel* customers() const { return m_customers; }
    CodePanel* occupations() const { return m_occupations; }
    CodePanel* banks() const { return m_banks; }
    QSize sizeHint() const override;

protected:
    void cancelNew() override;
    // Closing lets the base connection go (while the connections still exist).
    void closeEvent(QCloseEvent* event) override;

private:
    void releaseBase();

    remote::Connection* m_base;
    CodePanel* m_customers;
    CodePanel* m_occupations;
    CodePanel* m_banks;
};

}  // namespace pomini::settings
