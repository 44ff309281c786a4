#pragma once
// The common behaviour of list-and-form screens: Enter moves to the next
// control, Esc cancels a new row, the query/add/save/delete button states,
// the "query first" guard, and the screen's place in the frame (100, 50).
#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace pomini::ui {

class TfrmBaseScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { NotQueried, Browse, Insert, Edit };

    explicit TfrmBaseScreen(QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // Buttons whose enabled state follows the mode (any may be null).
    void setButtons(QAbstractButton* query, QAbstractButton* add, QAbstractButton* save,
                    QAbstractButton* remove);
    void setMode(Mode mode);

    // True when the list was queried; otherwise shows `message` and is false.
    bool fbQueried(const QString& message = QStringLiteral("조회 작업 후 작업할 수 있습니다."));

protected:
    // Esc while a new row is being entered: the screen drops the row.  The
    // default returns to Browse.
    virtual void cancelNewRow();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void watchChildren();

    Mode m_mode = Mode::NotQueried;
    QPointer<QAbstractButton> m_query;
    QPointer<QAbstractButton> m_add;
    QPointer<QAbstractButton> m_save;
    QPointer<QAbstractButton> m_remove;
    bool m_watching = false;
};

}  // namespace pomini::ui
