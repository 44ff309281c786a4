#pragma once
// One keyboard rule for every form: Enter moves to the next input as Tab
// does, and on the last input of the form it presses the form's default
// button; in a grid Enter is Tab.
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

namespace pomini::ui {

class EnterFlow : public QObject {
    Q_OBJECT
public:
    // Watches the inputs and grids of `form` (children made later join at the
    // next show).  `defaultButton` may be null: Enter then only moves on.
    EnterFlow(QWidget* form, QAbstractButton* defaultButton = nullptr);

    void setDefaultButton(QAbstractButton* button) { m_default = button; }
    QAbstractButton* defaultButton() const { return m_default; }
    // Installs the filter on inputs not yet watched.
    void watch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isLastInput(QWidget* input) const;

    QWidget* m_form;
    QPointer<QAbstractButton> m_default;
};

// True for the widgets the rule applies to: line edits, combo boxes, spin and
// date boxes, and grids (not the editors inside a combo or spin box).
bool isFlowInput(const QWidget* widget);

}  // namespace pomini::ui
