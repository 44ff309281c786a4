#pragma once
// Files attached to records live on the file server, not in the database.
// One small native window uploads, downloads or deletes a file through the
// server's pages, with the session's token ("Authorization: Bearer"), and
// reads the page's answer: a line with "확장파일명" names
// the saved file, "원본파일명" the file's own name, "완료" (upload) or
// "삭제완료" (delete) reports success.  An HTTP error status is a failure
// whatever the text says.  The caller decides what goes into the database.
#include <QDialog>
#include <QLabel>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace pomini::ui {

enum class FileMode { Up, Down, Del };

struct FileTransfer {
    bool complete = false;  // the page reported success (gbUploadComplete)
    QString fileOrg;        // after an upload: own name + "|" + saved name (gsFileOrg)
    QString savedPath;      // after a download: the file in the working folder
};

// The page address of a mode under the file server's address (the setting
// FileServerUrl: scheme, host and port; the paths are "/miniFile/…").
QUrl fileServerPage(const QString& serverUrl, FileMode mode, const QList<std::pair<QString, QString>>& query);

// The answer of an upload or delete page read line by line.
FileTransfer readFilePage(FileMode mode, const QString& text);

class TfrmFileUpload : public QDialog {
    Q_OBJECT
public:
    // `localFile`: the file to upload ("up"); `target`: where a download goes.
    TfrmFileUpload(FileMode mode, QUrl page, QString localFile, QString target,
                   QWidget* parent = nullptr);
    ~TfrmFileUpload() override;

    const FileTransfer& result() const { return m_result; }
    // The last failure in Korean, empty when none.
    QString failure() const { return m_failure; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void finished();

    FileMode m_mode;
    QUrl m_page;
    QString m_localFile;
    QString m_target;
    QNetworkAccessManager* m_net;
    QNetworkReply* m_reply = nullptr;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_btnClose;
    FileTransfer m_result;
    QString m_failure;
    bool m_started = false;
};

// The three operations as the screens call them; the server's address comes
// from the connection settings.  Each shows its window modally, says how it
// ended and returns the outcome.
FileTransfer pFileUpload(const QString& mid, const QString& folder, const QString& refilename,
                         const QString& localFile, QWidget* parent);
FileTransfer pFileDelete(const QString& folder, const QString& nameSave, QWidget* parent);
// Saves the file in the working folder under its own name (made safe) and
// opens it with the program the system gives it when it is a document or an
// image (fsOpensAsDocument); for any other type its folder is opened instead.
FileTransfer pFileDownload(const QString& folder, const QString& nameSave, const QString& nameOrig,
                           QWidget* parent);

// What picks the file to upload (a file dialog) and what opens a downloaded
// file or its folder (the system); tests replace them.  Empty functions put
// them back.
void setFilePicker(std::function<QString(QWidget* parent)> picker);
QString pickUploadFile(QWidget* parent);
void setFileOpener(std::function<void(const QString& path)> opener);

}  // namespace pomini::ui
