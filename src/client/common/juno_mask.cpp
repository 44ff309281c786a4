/*
 * Applies the gbJunoView right, so that the grid mask and the plain text show the whole number
 * only to users who have it.
 */
#include "common/juno_mask.h"

#include "common/globals.h"

namespace pomini::ui {

QString junoDisplayMask() { return globals().gbJunoView ? QString() : kJunoMask; }

QString fsJunoShown(const QString& juno) {
    if (globals().gbJunoView || juno.size() <= 8) return juno;
    return juno.left(8) + QStringLiteral("******");
}

}  // namespace pomini::ui
