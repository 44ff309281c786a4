#pragma once
// The two windows of pominiup: TfrmClientMain while the old program is moved
// aside and the version file is read, TfrmUpmain while the new program is
// downloaded.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>

namespace pomini::upgrade {

class TfrmClientMain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClientMain(QWidget* parent = nullptr);
    QProgressBar* progress() const { return m_progress; }
    QLabel* lblName() const { return m_lblName; }

private:
    QProgressBar* m_progress;
    QLabel* m_lblName;
};

class TfrmUpmain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpmain(QWidget* parent = nullptr);
    QLabel* lblState() const { return m_lblState; }
    QLabel* lblName() const { return m_lblName; }
    QLabel* lblCnt() const { return m_lblCnt; }
    QProgressBar* oPrgBar() const { return m_oPrgBar; }
    // The bar and the count follow the bytes received.
    void showBytes(qint64 received, qint64 total);

private:
    QLabel* m_lblState;
    QLabel* m_lblName;
    QLabel* m_lblCnt;
    QProgressBar* m_oPrgBar;
};

}  // namespace pomini::upgrade
