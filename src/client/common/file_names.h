#pragma once
// File names that come from users or report titles, made safe once, and the
// paths of such files in the working folder.
#include <QString>

namespace pomini::ui {

// `name` as a safe file name: / \ : * ? " < > | and control characters become
// "_", every leading dot becomes "_" (no hidden files, no "." or ".."), and an
// empty name is "_".  Everything else (Korean text, blanks) stays as it is.
QString fsSafeFileName(const QString& name);

// The working folder: globals().gsPath, or fsWorkPath() when that is empty.
QString fsWorkFolder();

// <working folder>/<fsSafeFileName(baseName)><suffix>.  Always a file directly
// inside the working folder, whatever `baseName` holds ("..", "/etc/x",
// "C:\x").  `suffix` is the program's own extension such as ".xlsx" or ".pdf".
QString fsWorkFilePath(const QString& baseName, const QString& suffix = QString());

// Whether a downloaded file may be opened with the program the system gives
// it: only documents and images of a fixed list (pdf, hwp, Office files,
// text, common pictures), judged by the last extension of the name's last
// part in any case.  Programs, scripts, shortcuts, names without an extension
// and everything unknown are never opened; their folder is shown instead.
bool fsOpensAsDocument(const QString& fileName);

}  // namespace pomini::ui
