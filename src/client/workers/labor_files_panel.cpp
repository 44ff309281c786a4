/*
 * A widget of three slot rows, each with upload, delete and download buttons and labels for the
 * name and upload time. setOwner copies a worker's slots in and shows them; the buttons act on
 * that copy. Upload sends a local file to the file server under the member's folder and a year
 * folder, then writes the slot row. Delete removes the server file, then the row. Both emit
 * slotsChanged, and the labels only change when setOwner is called again. Slot numbers 1 to 3
 * index the arrays at slot − 1.
 */
#include "workers/labor_files_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/base_screen.h"
#include "common/file_upload.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "workers/labor_file_store.h"

namespace pomini::workers {
namespace {

const QString kCaption = QStringLiteral("첨부파일");
const QString kQueryFirst = QStringLiteral("조회 작업 후 작업할 수 있습니다.");
const QString kAddWorker = QStringLiteral(" 근로자를 추가한 후 작업하십시오.");
const QString kNoFile = QStringLiteral("파일이 존재하지 않습니다.");
const QString kNothingToDelete = QStringLiteral("삭제할 파일이 존재하지 않습니다.");
const QString kAskDelete = QStringLiteral("업로드된 파일을  삭제하시겠습니까? ");
const QString kSlotNotWritten =
    QStringLiteral("파일은 올렸지만 첨부 정보를 저장하지 못했습니다. 다시 업로드하세요.");
const QString kSlotNotRemoved =
    QStringLiteral("파일은 삭제했지만 첨부 정보를 지우지 못했습니다. 다시 삭제하세요.");

// "2026/800101-12345602" → folder "2026", name "800101-12345602".
QString folderOf(const QString& stored) {
    // A stored name without a slash has no year folder: "A1" gives folder "" and name "A1". In
    // that case nameOf's indexOf is −1, and +1 takes the whole string.
    const int slash = stored.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : stored.left(slash);
}
QString nameOf(const QString& stored) { return stored.mid(stored.indexOf(QLatin1Char('/')) + 1); }

}  // namespace

LaborFilesPanel::LaborFilesPanel(remote::Connection& connection, QWidget* parent)
    : QWidget(parent), m_connection(connection) {
    setObjectName(QStringLiteral("pnlFiles"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    // The object names and the slot numbers the lambdas pass are 1-based (i + 1), while the arrays
    // are 0-based.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        auto* up = new QPushButton(QStringLiteral("업로드"), this);
        auto* del = new QPushButton(QStringLiteral("삭제"), this);
        auto* down = new QPushButton(QStringLiteral("다운로드/보기"), this);
        up->setObjectName(QStringLiteral("btnUpload") + n);
        del->setObjectName(QStringLiteral("btnFileDel") + n);
        down->setObjectName(QStringLiteral("btnDownload") + n);
        m_names[i] = new QLabel(this);
        m_times[i] = new QLabel(this);
        m_names[i]->setObjectName(QStringLiteral("lblFile") + n);
        m_times[i]->setObjectName(QStringLiteral("lblFileTime") + n);
        m_downloads[i] = down;
        // Without autoDefault, a focused button does not become the default button that Enter
        // presses.
        for (QPushButton* b : {up, del, down}) b->setAutoDefault(false);
        grid->addWidget(new QLabel(n + QLatin1Char('.'), this), i, 0);
        grid->addWidget(up, i, 1);
        grid->addWidget(del, i, 2);
        grid->addWidget(down, i, 3);
        grid->addWidget(m_names[i], i, 4);
        grid->addWidget(m_times[i], i, 5);
        connect(up, &QPushButton::clicked, this, [this, i] { upload(i + 1); });
        connect(del, &QPushButton::clicked, this, [this, i] { removeFile(i + 1); });
        connect(down, &QPushButton::clicked, this, [this, i] { download(i + 1); });
    }
    grid->setColumnStretch(4, 1);
    auto* note = new QLabel(
        QStringLiteral("* 파일명은 특수문자(/,=,*,.~,…등)을 제거 한 뒤 업로드 하시기 바랍니다!"), this);
    note->setStyleSheet(QStringLiteral("color: #a03020;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addWidget(note);
    // Starts with an empty owner: blank labels and the download buttons disabled.
    clear();
}

void LaborFilesPanel::setQueried(bool queried) { m_queried = queried; }

void LaborFilesPanel::setOwner(const FileSlotsOwner& owner) {
    m_owner = owner;
    for (int i = 0; i < 3; ++i) {
        const FileSlot& s = m_owner.files[i];
        m_names[i]->setText(s.fileName);
        // Drops everything from the first '.', so "12:30:45.123" shows as "12:30:45".
        m_times[i]->setText(s.uploaded.section(QLatin1Char('.'), 0, 0));
        // Download is enabled per worker, not per slot. Upload and delete stay enabled and check
        // their state when clicked.
        m_downloads[i]->setEnabled(!m_owner.ljuno.isEmpty());
    }
}

void LaborFilesPanel::clear() { setOwner({}); }

// Reads the label, which holds what the last setOwner showed.
QString LaborFilesPanel::fileName(int slot) const { return m_names[slot - 1]->text(); }

void LaborFilesPanel::upload(int slot) {
    if (!m_queried) {
        ui::fnMsgBox(kQueryFirst, kCaption);
        return;
    }
    if (m_owner.ljuno.isEmpty()) {
        ui::fnMsgBox(kAddWorker, kCaption);
        return;
    }
    const QString local = ui::pickUploadFile(this);
    if (local.isEmpty()) return;
    const ui::SessionGlobals& g = ui::globals();
    LaborFileStore store(m_connection);
    const FileSlot& s = m_owner.files[slot - 1];
    // An existing slot keeps its folder. An empty slot takes the first 4 characters of the server
    // date. If that read fails, pRunGuarded returns false and nothing is uploaded. An old stored
    // name with no slash keeps an empty folder, so its new row has no folder either.
    QString folder = folderOf(s.storedName);
    if (s.storedName.isEmpty() &&
        !ui::pRunGuarded({}, kCaption, [&] { folder = store.serverDate().left(4); })) {
        return;
    }
    // The server name is the resident number plus the slot digit, so a new upload to a slot lands
    // on the same name. Number "X" in slot 2 gives "X2", stored as "<folder>/X2".
    const QString target = m_owner.ljuno + QString::number(slot);
    const ui::FileTransfer t = ui::pFileUpload(g.gsMId, folder, target, local, this);
    if (!t.complete) return;
    // The part of fileOrg before '|', trimmed, is kept as the shown file name.
    SlotRow row{g.gsMId, g.gsEcode, m_owner.ljuno, slot,
                t.fileOrg.section(QLatin1Char('|'), 0, 0).trimmed(),
                folder.isEmpty() ? target : folder + QLatin1Char('/') + target,
                m_owner.lsecno, m_owner.ldumy};
    // A failed row write shows kSlotNotWritten, but the signal is still emitted and the file stays
    // on the server.
    ui::pRunGuarded(kSlotNotWritten, kCaption, [&] { store.saveSlot(row); });
    emit slotsChanged(m_owner.ljuno);
}

void LaborFilesPanel::download(int slot) {
    const FileSlot& s = m_owner.files[slot - 1];
    // A slot with neither name is silent. A name without a stored name reports that the file is
    // missing.
    if (s.fileName.isEmpty() && s.storedName.isEmpty()) return;
    if (s.storedName.isEmpty()) {
        ui::fnMsgBox(kNoFile, kCaption);
        return;
    }
    ui::pFileDownload(workerFolder(s.storedName), nameOf(s.storedName), s.fileName, this);
}

void LaborFilesPanel::removeFile(int slot) {
    const FileSlot& s = m_owner.files[slot - 1];
    // The question comes first, before the slot is looked at.
    if (!ui::fbAsk(kAskDelete, QStringLiteral("업로드파일 삭제"))) return;
    if (s.storedName.isEmpty()) {
        ui::fnMsgBox(kNothingToDelete, kCaption);
        return;
    }
    // The server file is deleted first; if that transfer does not complete, the row stays as it
    // is.
    const ui::FileTransfer t = ui::pFileDelete(workerFolder(s.storedName), nameOf(s.storedName), this);
    if (!t.complete) return;
    const ui::SessionGlobals& g = ui::globals();
    LaborFileStore store(m_connection);
    ui::pRunGuarded(kSlotNotRemoved, kCaption,
                    [&] { store.removeSlot(g.gsMId, g.gsEcode, m_owner.ljuno, slot); });
    emit slotsChanged(m_owner.ljuno);
}

QString LaborFilesPanel::workerFolder(const QString& storedName) const {
    // The member's worker folder on the file server, plus the year folder.
    QString folder = QStringLiteral("labor/") + ui::globals().gsMId;
    // Member "M" with stored "yyyy/X1" gives "labor/M/yyyy"; a stored name without a slash gives
    // "labor/M".
    const QString year = folderOf(storedName);
    if (!year.isEmpty()) folder += QLatin1Char('/') + year;
    return folder;
}

}  // namespace pomini::workers
