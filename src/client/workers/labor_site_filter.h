#pragma once
// "현장별" of the worker choosers: a check box, the "..." lookup of the
// member's in-progress sites other than the user's, and the chosen site.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace pomini::workers {

class LaborSiteFilter : public QWidget {
    Q_OBJECT
public:
    explicit LaborSiteFilter(QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_chk; }
    QLineEdit* nameEdit() const { return m_name; }
    bool checked() const { return m_chk->isChecked(); }
    QString scode() const { return m_code->text(); }
    void setSite(const QString& scode, const QString& sname);
    // The "..." button's lookup; ticks the box.
    void pick();

private:
    QCheckBox* m_chk;
    QPushButton* m_btn;
    QLineEdit* m_name;
    QLineEdit* m_code;  // hidden receiver of the lookup's code
};

}  // namespace pomini::workers
