#pragma once
// How a resident registration number shows to a user: whole with the right to
// see numbers (gbJunoView), else its first eight characters (birth date, dash,
// gender digit) and "******" — on screens, in workbooks and on paper alike.
#include <QString>

namespace pomini::ui {

inline const QString kJunoMask = QStringLiteral("999999-9******");

// The grid's display mask for this user: kJunoMask, or none with gbJunoView.
QString junoDisplayMask();
// The number as this user may see it, as plain text.
QString fsJunoShown(const QString& juno);

}  // namespace pomini::ui
