#pragma once
// "일일 출/퇴근 사진": one card per arrived worker of a site's day with his
// registered photo, the arrival and departure photos and times; from a card
// the user enlarges a photo, browses the day's reads of the card and chooses
// another as the arrival or departure, or deletes the arrival or departure.
// The day's reads of cards nobody holds open "미등록 카드번호" beside it.
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <array>
#include <vector>

#include "common/base_screen.h"
#include "common/photo_view.h"
#include "common/site_picker.h"
#include "common/term_read_store.h"
#include "daily/bw_day_store.h"
#include "daily/day_remark_store.h"
#include "remote/dataset.h"

namespace pomini::workers {
class TfrmNMIMiCard;
}

namespace pomini::daily {

inline const QString kBWDayCaption = QStringLiteral("일일 출/퇴근 사진");
inline constexpr int kBWDayCards = 6;
inline const QString kMsgChosen = QStringLiteral("변경되었습니다.");
inline const QString kMsgRemoved = QStringLiteral("삭제되었습니다.");
inline const QString kMsgRemarkSaved = QStringLiteral("저장을 완료하였습니다.");
inline const QString kMsgNoSite = QStringLiteral("현장을 선택하세요.");

struct BWDayCard {
    QFrame* panel = nullptr;
    ui::PhotoBox* reg = nullptr;
    ui::PhotoBox* in = nullptr;
    ui::PhotoBox* out = nullptr;
    QLabel* name = nullptr;
    QLabel* juno = nullptr;
    QLabel* inTime = nullptr;
    QLabel* inDir = nullptr;
    QLabel* outTime = nullptr;
    QLabel* outDir = nullptr;
    QPushButton* zoomReg = nullptr;
    QPushButton* zoomIn = nullptr;
    QPushButton* zoomOut = nullptr;
    QPushButton* historyIn = nullptr;
    QPushButton* historyOut = nullptr;
    QPushButton* deleteIn = nullptr;
    QPushButton* deleteOut = nullptr;
    int row = -1;
};

// One read of the open history panel.
struct BWDayHistoryTile {
    QFrame* panel = nullptr;
    ui::PhotoBox* photo = nullptr;
    QLabel* time = nullptr;
    QPushButton* choose = nullptr;
};

class TfrmNmIBWDay : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    TfrmNmIBWDay(remote::Connection& connection, QString termLink, QWidget* parent = nullptr);
    ~TfrmNmIBWDay() override;
    QSize sizeHint() const override;

    // The site list's "조회".
    void load() override;
    // "조회" of the day.
    void query();
    void setWorkDate(const QDate& date);
    QString workDate() const;
    // "순  서": 0 by name, 1 by number.
    void setOrder(int index);
    // The cards from row `top` on; the wheel moves it by one.
    void showFrom(int top);
    // The history of the arrival (true) or departure of card `i`.
    void openHistory(int i, bool arrival);
    void closeHistory();
    // "사진변경" on history tile `k`.
    void chooseRead(int k);
    // "사진삭제" of the arrival (true) or departure of card `i`.
    void removeTime(int i, bool arrival);
    // "비고저장".
    void saveRemark();
    // The "※ 미등록카드" button.
    workers::TfrmNMIMiCard* openUnregistered();

    ui::SitePicker* picker() const { return m_picker; }
    remote::DataSet& list() { return m_list; }
    int top() const { return m_top; }
    int cardsShown() const;
    const BWDayCard& card(int i) const { return m_cards[i]; }
    QPushButton* unregisteredButton() const { return m_btnUnreg; }
    QLabel* position() const { return m_lblPosition; }
    QLabel* status() const { return m_lblStatus; }
    QPlainTextEdit* remark() const { return m_memo; }
    QFrame* historyPanel() const { return m_pnlHistory; }
    QLabel* historyTitle() const { return m_lblHistoryTitle; }
    QLabel* historyWorker() const { return m_lblHistoryWorker; }
    int historyCount() const { return int(m_history.size()); }
    const BWDayHistoryTile& historyTile(int k) const { return m_tiles[k]; }
    ui::PhotoZoomPanel* zoomPanel() const { return m_zoom; }
    QWidget* strip() const { return m_strip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTop();
    QWidget* buildStrip();
    QWidget* buildHistory();
    BWDayCard buildCard(int i, QWidget* parent);
    void clearDay();
    void fillCard(BWDayCard& c, int row);
    void fetchPhotos(int from, int to);
    QString field(int row, const char* name);
    void layoutCards();

    remote::Connection& m_connection;
    QString m_termLink;
    BWDayStore m_store;
    DayRemarkStore m_remarks;
    ui::TermReadStore m_reads;
    ui::SitePicker* m_picker;
    remote::DataSet m_list;
    QHash<QString, DayPhotos> m_photos;  // by worker number, fetched as cards show
    QString m_scode;                     // the site and date shown
    QString m_date;
    int m_top = 0;
    int m_fit = kBWDayCards;  // cards the strip holds side by side

    QDateEdit* m_dtpDate = nullptr;
    QComboBox* m_cmbOrder = nullptr;
    QPushButton* m_btnUnreg = nullptr;
    QWidget* m_strip = nullptr;
    QScrollBar* m_scroll = nullptr;
    std::array<BWDayCard, kBWDayCards> m_cards;
    QLabel* m_lblPosition = nullptr;
    QLabel* m_lblStatus = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    ui::PhotoZoomPanel* m_zoom = nullptr;

    QFrame* m_pnlHistory = nullptr;
    QLabel* m_lblHistoryWorker = nullptr;
    QLabel* m_lblHistoryTitle = nullptr;
    QWidget* m_tileArea = nullptr;
    std::vector<BWDayHistoryTile> m_tiles;
    std::vector<HistoryRead> m_history;
    int m_historyRow = -1;
    bool m_historyArrival = true;
};

}  // namespace pomini::daily
