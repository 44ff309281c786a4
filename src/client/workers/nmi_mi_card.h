#pragma once
// "미등록 카드번호": beside the daily photo screen, the day's terminal reads of
// its site that no worker took (or all of them), five at a time with photo,
// time, kind and card; a read can be put on a worker's day as his arrival or
// departure, checked or unchecked, or moved between arrival and departure.
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <array>
#include <functional>

#include "common/base_screen.h"
#include "common/photo_view.h"
#include "common/term_read_store.h"
#include "remote/dataset.h"
#include "workers/mi_card_store.h"

namespace pomini::workers {

inline const QString kMiCardCaption = QStringLiteral("미등록 카드번호");
inline constexpr int kMiCardRecords = 5;

// The day and site the screen shows, read from the photo screen whenever needed.
struct MiCardDay {
    QString date;  // "yyyyMMdd"
    QString scode;
};

struct MiCardRecord {
    QFrame* panel = nullptr;
    ui::PhotoBox* photo = nullptr;
    QLabel* time = nullptr;
    QLabel* kind = nullptr;
    QLabel* card = nullptr;
    QPushButton* zoom = nullptr;
    QPushButton* change = nullptr;
    int row = -1;
};

class TfrmNMIMiCard : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    TfrmNMIMiCard(remote::Connection& connection, QString termLink, std::function<MiCardDay()> day,
                  QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Opens the one instance beside `screen` (its left edge at the screen's
    // right edge, same top); a second request while it is open is ignored.
    static TfrmNMIMiCard* openBeside(QWidget* screen, std::function<MiCardDay()> day);

    // "조회".
    void load() override;
    // What was shown belongs to another site or date: list, count and panels go.
    void clearAll();
    void setMode(MiCardMode mode);
    void setKinds(MiCardKinds kinds);
    // PageDown / PageUp: a page of reads more, or less.
    void pageMore();
    void pageLess();
    // The records from row `top` on; the wheel moves it by one.
    void showFrom(int top);

    // Record `row` of the list: the menu's "미등록카드 확인처리",
    // "현재카드 미확인처리", "출근/퇴근 변경하기", and "현재 사진으로 바꾸기".
    void checkRead(int row);
    void uncheckRead(int row);
    void moveRead(int row);
    void openApply(int row);
    // The apply panel: the worker lookup, "변경" and "닫기".
    void chooseWorker();
    void setWorker(const QString& name, const QString& juno, const QString& sucode,
                   const QString& ccode, const QString& ocode);
    void apply();
    void closeApply();

    remote::DataSet& reads() { return m_reads; }
    int top() const { return m_top; }
    int limit() const { return m_limit; }
    const MiCardRecord& record(int i) const { return m_records[i]; }
    QLabel* lblCountTitle() const { return m_lblCountTitle; }
    QLabel* lblCount() const { return m_lblCount; }
    QLabel* lblDate() const { return m_lblDate; }
    QGroupBox* kindsBox() const { return m_grpKinds; }
    QFrame* applyPanel() const { return m_pnlApply; }
    QLabel* applyRead() const { return m_lblApplyRead; }
    QLabel* applyWorker() const { return m_lblWorker; }
    QRadioButton* applyArrival() const { return m_rbApplyIn; }
    QRadioButton* applyDeparture() const { return m_rbApplyOut; }
    ui::PhotoZoomPanel* zoomPanel() const { return m_zoom; }
    QWidget* listArea() const { return m_list; }
    QWidget* contextTarget() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildTop();
    QWidget* buildList();
    void buildApply();
    MiCardRecord buildRecord(int i, QWidget* parent);
    void fillRecord(MiCardRecord& r, int row);
    void query(bool keepTop);
    ui::TermRead readAt(int row);
    QString shownCardAt(int row);
    void showMenu(const QPoint& globalPos, int row);
    void setRestEnabled(bool on);

    MiCardStore m_store;
    ui::TermReadStore m_reads_store;
    std::function<MiCardDay()> m_day;
    MiCardMode m_mode = MiCardMode::Unregistered;
    MiCardKinds m_kinds = MiCardKinds::Both;
    remote::DataSet m_reads;
    MiCardDay m_shown;  // the day and site of the list
    int m_limit = kMiCardPage;
    int m_top = 0;

    QRadioButton* m_rbUnreg = nullptr;
    QRadioButton* m_rbAll = nullptr;
    QGroupBox* m_grpKinds = nullptr;
    QRadioButton* m_rbKindBoth = nullptr;
    QRadioButton* m_rbKindIn = nullptr;
    QRadioButton* m_rbKindOut = nullptr;
    QLabel* m_lblCountTitle = nullptr;
    QLabel* m_lblCount = nullptr;
    QLabel* m_lblDate = nullptr;
    QWidget* m_list = nullptr;
    QScrollBar* m_scroll = nullptr;
    std::array<MiCardRecord, kMiCardRecords> m_records;
    ui::PhotoZoomPanel* m_zoom = nullptr;

    QFrame* m_pnlApply = nullptr;
    int m_applyRow = -1;
    QLabel* m_lblApplyRead = nullptr;
    QLabel* m_lblWorker = nullptr;
    QRadioButton* m_rbApplyIn = nullptr;
    QRadioButton* m_rbApplyOut = nullptr;
    QLineEdit* m_edtName = nullptr;  // the lookup's receivers
    QLineEdit* m_edtJuno = nullptr;
    QLineEdit* m_edtSucode = nullptr;
    QLineEdit* m_edtCcode = nullptr;
    QLineEdit* m_edtOcode = nullptr;
};

}  // namespace pomini::workers
