#pragma once
// "근로자 얼굴인식율 낮은 자료": the reads a face tablet recognised with too
// little certainty at one site over three days, each as a card with the
// read's photo beside the registered photo of the worker the tablet took him
// for, and the worker who then entered his card or number.  It only reads.
#include <QDateEdit>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QScrollBar>
#include <QTableView>
#include <array>

#include "common/base_screen.h"
#include "common/photo_view.h"
#include "daily/low_rate_store.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::daily {

inline const QString kFRecCaption = QStringLiteral("근로자 얼굴인식율 낮은 자료");
inline const QString kFRecCountPrefix = QStringLiteral("카드갯수 : ");
inline const QString kFRecSame = QStringLiteral("같은 근로자");
inline constexpr int kFRecCards = 6;
// The period is the start and the three days after it.
inline constexpr int kFRecPeriodDays = 3;

// One card: a caption label and its value are shown or hidden together.
struct FRecCard {
    QFrame* panel = nullptr;
    QLabel* imgRead = nullptr;  // the read's photo
    QLabel* imgReg = nullptr;   // the recognised worker's registered photo
    QLabel* kind = nullptr;     // "출근" red / "퇴근" blue
    QLabel* time = nullptr;
    QLabel* rate = nullptr;  // "인식율 …"
    QLabel* seekTitle = nullptr;
    QLabel* seekJuno = nullptr;
    QLabel* seekName = nullptr;
    QLabel* inputTitle = nullptr;
    QLabel* inputJuno = nullptr;
    QLabel* inputName = nullptr;
    QLabel* inputCard = nullptr;       // "고유번호"
    QLabel* same = nullptr;            // "같은 근로자"
    QHash<QLabel*, QLabel*> captions;  // value → its caption
    QImage read;
    QImage registered;
    int row = -1;  // the read shown, -1 for none
};

class TfrmNMILaborFRec : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    TfrmNMILaborFRec(remote::Connection& connection, QString termLink, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // "조회하기".
    void load() override;
    // The reads from the card at `top` on (clamped); the wheel moves it by one.
    void showFrom(int top);
    int top() const { return m_top; }
    // Double-click on photo `which` (0 the read's, 1 the registered) of card `i`.
    void zoom(int i, int which);

    remote::DataSet& sites() { return m_sites; }
    remote::DataSet& reads() { return m_reads; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* searchBox() const { return m_edtSearch; }
    QDateEdit* dtpFrom() const { return m_dtpFrom; }
    QDateEdit* dtpTo() const { return m_dtpTo; }
    QLabel* lblSite() const { return m_lblSite; }
    QLabel* lblCount() const { return m_lblCount; }
    QWidget* cardArea() const { return m_cardArea; }
    QFrame* zoomPanel() const { return m_pnlZoom; }
    QLabel* zoomImage() const { return m_imgZoom; }
    const FRecCard& card(int i) const { return m_cards[i]; }
    // The period as "yyyyMMdd".
    QString fromDate() const;
    QString toDate() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSites();
    QWidget* buildCards();
    FRecCard buildCard(int i, QWidget* parent);
    void siteMoved();
    void clearReads();
    void fillCard(FRecCard& c, int row);
    void fetchPhotos(int from, int to);
    void setPhoto(QLabel* image, const QImage& picture, const QString& hint);

    LowRateStore m_store;
    remote::DataSet m_sites;
    remote::DataSet m_reads;
    remote::DataSetModel* m_siteModel = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_edtSearch = nullptr;
    QDateEdit* m_dtpFrom = nullptr;
    QDateEdit* m_dtpTo = nullptr;
    QLabel* m_lblSite = nullptr;
    QLabel* m_lblCount = nullptr;
    QWidget* m_cardArea = nullptr;
    QScrollBar* m_scroll = nullptr;
    std::array<FRecCard, kFRecCards> m_cards;
    QHash<int, LowRatePhotos> m_photos;  // by read row, fetched as cards show
    QString m_readScode;                 // the site of the reads shown
    int m_top = 0;

    ui::PhotoZoomPanel* m_pnlZoom = nullptr;
    QLabel* m_imgZoom = nullptr;
};

}  // namespace pomini::daily
