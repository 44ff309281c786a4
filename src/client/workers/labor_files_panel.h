#pragma once
// The worker register's three attachment slots: upload, delete and
// download/view through the file server, and the slot rows of laboruseradd.
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "remote/connection.h"

namespace pomini::workers {

// One slot as the register's list row gives it (fname1, fup1, fsname1 …).
struct FileSlot {
    QString fileName;   // the source file's own name (lufname)
    QString uploaded;   // upload time as listed
    QString storedName; // lusendfname: "<year>/<number><slot>" or "<number><slot>"
};

// The worker the slots belong to.
struct FileSlotsOwner {
    QString ljuno;
    QString lsecno;
    QString ldumy;
    std::array<FileSlot, 3> files;
};

class LaborFilesPanel : public QWidget {
    Q_OBJECT
public:
    explicit LaborFilesPanel(remote::Connection& connection, QWidget* parent = nullptr);

    // Whether the register's list is open (uploads need it).
    void setQueried(bool queried);
    // Shows a worker's slots; an empty number means no current worker.
    void setOwner(const FileSlotsOwner& owner);
    void clear();

    // The file name a slot shows (1 to 3).
    QString fileName(int slot) const;
    // The slot buttons' work (1 to 3).
    void upload(int slot);
    void download(int slot);
    void removeFile(int slot);

signals:
    // An upload or a delete changed a slot row: the register queries again and
    // stays on the worker.
    void slotsChanged(const QString& ljuno);

private:
    QString workerFolder(const QString& storedName) const;

    remote::Connection& m_connection;
    bool m_queried = false;
    FileSlotsOwner m_owner;
    std::array<QLabel*, 3> m_names{};
    std::array<QLabel*, 3> m_times{};
    std::array<QPushButton*, 3> m_downloads{};
};

}  // namespace pomini::workers
