#pragma once
// One day type's page of the working-time settings: the start time and the
// fifteen bands, each with its title, "익일", end time, work units and
// credited minutes.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>
#include <array>

#include "settings/inp_config_store.h"

namespace pomini::settings {

class BandPage : public QWidget {
    Q_OBJECT
public:
    explicit BandPage(QWidget* parent = nullptr);

    // Shows a stored setting (a default one empties the page).
    void setSetting(const DayTypeSetting& setting);
    // The page as typed; numbers as decimal text, "0" when empty.
    DayTypeSetting setting() const;

    QWidget* body;  // everything editable on the page
    QSpinBox* inHour;
    QSpinBox* inMin;
    std::array<QComboBox*, kBands> title{};
    std::array<QCheckBox*, kBands> nextDay{};
    std::array<QSpinBox*, kBands> outHour{};
    std::array<QSpinBox*, kBands> outMin{};
    std::array<QLineEdit*, kBands> units{};    // 공수 "기본"
    std::array<QLineEdit*, kBands> minutes{};  // 인정 근무시간 (분)
};

}  // namespace pomini::settings
