/*
 * Moves files to and from the file server through a small modal progress dialog. fileServerPage
 * builds the page URL for upload, delete or download with its query. run checks that URL, runs a
 * TfrmFileUpload and shows its failure text after the dialog closes. pFileUpload, pFileDelete and
 * pFileDownload wrap run with their own query and a completion message. The dialog sends its
 * request once on first show, with the session token as a bearer header; when the request finishes
 * it either saves the downloaded body or reads the page text with readFilePage. picker and opener
 * hold replaceable functions for choosing an upload file and opening a downloaded one.
 */
#include "common/file_upload.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "common/file_names.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "remote/connection.h"
#include "remote/servers.h"

namespace pomini::ui {
namespace {

// A function-local static, created on first use and empty until setFilePicker fills it.
std::function<QString(QWidget*)>& picker() {
    static std::function<QString(QWidget*)> p;
    return p;
}

std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> o;
    return o;
}

// Any mode other than Up and Del gets the download caption.
QString caption(FileMode mode) {
    switch (mode) {
        case FileMode::Up:
            return QStringLiteral("파일업로드");
        case FileMode::Del:
            return QStringLiteral("파일삭제");
        default:
            return QStringLiteral("파일다운로드");
    }
}

// Empty when there is no servers object, which run then reports as an unset address.
QString serverUrl() {
    const SessionGlobals& g = globals();
    return g.servers ? g.servers->config().fileServerUrl : QString();
}

// The session's token: the file server serves a member's files to his own
// token only, checked with the application server.
QString sessionToken() {
    const SessionGlobals& g = globals();
    if (!g.servers) return {};
    // The total connection's token is preferred; the base one is used only when that is empty.
    const QString& total = g.servers->sckiTotal().token();
    return total.isEmpty() ? g.servers->sckiBase().token() : total;
}

FileTransfer run(FileMode mode, const QUrl& page, const QString& localFile, const QString& target,
                 QWidget* parent) {
    // An empty or hostless server URL is caught here, before any dialog opens, and a default
    // FileTransfer is returned.
    if (!page.isValid() || page.host().isEmpty()) {
        fnMsgBox(QStringLiteral("파일 서버 주소가 설정되지 않았습니다."), caption(mode),
                 QMessageBox::Ok, QMessageBox::Warning);
        return {};
    }
    TfrmFileUpload window(mode, page, localFile, target, parent);
    // exec blocks until the dialog accepts or rejects, so the failure box appears only after the
    // progress dialog has closed.
    window.exec();
    if (!window.failure().isEmpty()) {
        fnMsgBox(window.failure(), caption(mode), QMessageBox::Ok, QMessageBox::Warning);
    }
    return window.result();
}

}  // namespace

QUrl fileServerPage(const QString& serverUrl, FileMode mode,
                    const QList<std::pair<QString, QString>>& query) {
    QUrl url(serverUrl.trimmed());
    // Only the address counts: older settings carried the folder too.
    url.setPath(mode == FileMode::Up    ? QStringLiteral("/miniFile/fileupload.php")
                : mode == FileMode::Del ? QStringLiteral("/miniFile/filedelete.php")
                                        : QStringLiteral("/miniFile/filedownload.php"));
    QUrlQuery q;
    // Values are percent-encoded first, so a '&' or '=' inside a name stays within its own value.
    for (const auto& [key, value] : query) q.addQueryItem(key, QUrl::toPercentEncoding(value));
    url.setQuery(q);
    return url;
}

// Upload pages give the original and saved names, which the completion line joins as "own|saved";
// lines after it are ignored. For example, the lines "…: a.pdf", "…: 123.pdf" and then completion
// give fileOrg "a.pdf|123.pdf". Delete pages only need their completion marker, and other modes
// are never complete here.
FileTransfer readFilePage(FileMode mode, const QString& text) {
    FileTransfer out;
    QString own, saved;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // With no colon, indexOf gives -1, so mid(0) returns the whole line.
        const auto after = [&line] { return line.mid(line.indexOf(QLatin1Char(':')) + 1); };
        if (mode == FileMode::Up) {
            // The markers are tested in this order, so a line containing two of them counts as the
            // first that matches.
            if (line.contains(QStringLiteral("원본파일명"))) {
                own = after();
            } else if (line.contains(QStringLiteral("확장파일명"))) {
                saved = after();
            } else if (line.contains(QStringLiteral("완료"))) {
                out.complete = true;
                out.fileOrg = own + QLatin1Char('|') + saved;
                break;
            }
        } else if (mode == FileMode::Del && line.contains(QStringLiteral("삭제완료"))) {
            out.complete = true;
            break;
        }
    }
    return out;
}

TfrmFileUpload::TfrmFileUpload(FileMode mode, QUrl page, QString localFile, QString target,
                               QWidget* parent)
    : QDialog(parent),
      m_mode(mode),
      m_page(std::move(page)),
      m_localFile(std::move(localFile)),
      m_target(std::move(target)),
      m_net(new QNetworkAccessManager(this)),
      m_status(new QLabel(this)),
      m_progress(new QProgressBar(this)),
      m_btnClose(new QPushButton(QStringLiteral("닫기"), this)) {
    setObjectName(QStringLiteral("frmFileUpload"));
    setWindowTitle(caption(mode));
    m_status->setText(mode == FileMode::Up    ? QStringLiteral("파일을 올리는 중입니다…")
                      : mode == FileMode::Del ? QStringLiteral("파일을 삭제하는 중입니다…")
                                              : QStringLiteral("파일을 받는 중입니다…"));
    // A 0..0 range shows a busy bar until a progress signal reports a known total.
    m_progress->setRange(0, 0);
    // Not auto-default, so Enter in the dialog does not press Close and cancel the transfer.
    m_btnClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setFixedSize(360, 110);
    // Closing before the answer cancels: nothing is reported complete.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Disconnecting before abort keeps the reply's finished signal from calling finished() on a dialog
// being destroyed.
TfrmFileUpload::~TfrmFileUpload() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TfrmFileUpload::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_started keeps a second show from sending a second request. The zero-delay timer lets the
    // dialog appear before the request starts.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, [this] { start(); });
    }
}

void TfrmFileUpload::start() {
    QNetworkRequest request(m_page);
    // The request is aborted after 60 seconds with no bytes moving.
    request.setTransferTimeout(60000);
    const QString token = sessionToken();
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (m_mode == FileMode::Up) {
        auto* file = new QFile(m_localFile);
        // An unreadable local file rejects with its path as the failure, and no request is sent.
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            m_failure = QStringLiteral("올릴 파일을 열 수 없습니다: ") + m_localFile;
            reject();
            return;
        }
        auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        // The file's own name travels in the form; the server keeps it as sent.
        const QString own = QFileInfo(m_localFile).fileName();
        // Double quotes become '_' so the name cannot close the quoted filename early; a"b.txt is
        // sent as a_b.txt.
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"upfile\"; filename=\"%1\"")
                           .arg(QString(own).replace(QLatin1Char('"'), QLatin1Char('_'))));
        part.setBodyDevice(file);
        // The file belongs to the multipart body and the body to the reply, so deleting the reply
        // in finished() frees all three.
        file->setParent(body);
        body->append(part);
        m_reply = m_net->post(request, body);
        body->setParent(m_reply);
        connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (total > 0) {
                m_progress->setRange(0, 100);
                // For example, 512 of 2048 bytes sent gives 25; the product is taken in qint64
                // before dividing.
                m_progress->setValue(int(sent * 100 / total));
            }
        });
    } else {
        m_reply = m_net->get(request);
        connect(m_reply, &QNetworkReply::downloadProgress, this,
                [this](qint64 got, qint64 total) {
                    if (total > 0) {
                        m_progress->setRange(0, 100);
                        m_progress->setValue(int(got * 100 / total));
                    }
                });
    }
    connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
}

void TfrmFileUpload::finished() {
    // m_reply is cleared first so the destructor will not abort a finished reply. deleteLater
    // keeps the reply readable for the rest of this call.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // Transport errors and any status outside 2xx both fail; a reply with no HTTP status reads as
    // 0 and fails too.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        // The page's own words when it sent some, else the transport's.
        QString why = QString::fromUtf8(body).trimmed().section(QLatin1Char('\n'), 0, 0);
        // An empty answer or one starting with '<' (a markup page) falls back to the network error
        // text.
        if (why.isEmpty() || why.startsWith(QLatin1Char('<'))) why = reply->errorString();
        m_failure = caption(m_mode) + QStringLiteral(" 실패: ") + why;
        reject();
        return;
    }
    if (m_mode == FileMode::Down) {
        // QSaveFile replaces the target only on commit, so a failed or partial write leaves any
        // existing file untouched.
        QSaveFile out(m_target);
        if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
            m_failure = QStringLiteral("파일을 저장할 수 없습니다: ") + m_target;
            reject();
            return;
        }
        m_result.complete = true;
        m_result.savedPath = m_target;
        accept();
        return;
    }
    // Upload and delete succeed only by the page's text. A 200 answer without the completion
    // marker still fails, with the page's first line as the reason.
    m_result = readFilePage(m_mode, QString::fromUtf8(body));
    if (!m_result.complete) {
        m_failure = caption(m_mode) + QStringLiteral(" 실패: ") +
                    QString::fromUtf8(body).trimmed().section(QLatin1Char('\n'), 0, 0);
        reject();
        return;
    }
    accept();
}

FileTransfer pFileUpload(const QString& mid, const QString& folder, const QString& refilename,
                         const QString& localFile, QWidget* parent) {
    // The session's folder, member id and file name are passed as query items, with "labor" fixed
    // as the gubun value.
    const QUrl page = fileServerPage(serverUrl(), FileMode::Up,
                                     {{QStringLiteral("gubun"), QStringLiteral("labor")},
                                      {QStringLiteral("mid"), mid},
                                      {QStringLiteral("datedir"), folder},
                                      {QStringLiteral("refilename"), refilename}});
    const FileTransfer t = run(FileMode::Up, page, localFile, {}, parent);
    if (t.complete) fnMsgBox(QStringLiteral("파일 업로드가 완료되었습니다. "), caption(FileMode::Up));
    return t;
}

FileTransfer pFileDelete(const QString& folder, const QString& nameSave, QWidget* parent) {
    const QUrl page =
        fileServerPage(serverUrl(), FileMode::Del,
                       {{QStringLiteral("fileDir"), folder}, {QStringLiteral("name_save"), nameSave}});
    const FileTransfer t = run(FileMode::Del, page, {}, {}, parent);
    if (t.complete) fnMsgBox(QStringLiteral("삭제가 완료 되었습니다."), caption(FileMode::Del));
    return t;
}

FileTransfer pFileDownload(const QString& folder, const QString& nameSave, const QString& nameOrig,
                           QWidget* parent) {
    const QUrl page = fileServerPage(serverUrl(), FileMode::Down,
                                     {{QStringLiteral("fileDir"), folder},
                                      {QStringLiteral("name_save"), nameSave},
                                      {QStringLiteral("name_orig"), nameOrig}});
    // A name from the page or the database is only ever a plain file name in
    // the working folder.
    const QString own = QFileInfo(nameOrig).suffix().isEmpty() ? nameOrig : QFileInfo(nameOrig).completeBaseName();
    // "report.final.pdf" gives own "report.final" and suffix ".pdf". "README" keeps its whole name
    // with no suffix, and fsWorkFilePath cleans `own` as well.
    const QString suffix = QFileInfo(nameOrig).suffix().isEmpty()
                               ? QString()
                               : QLatin1Char('.') + fsSafeFileName(QFileInfo(nameOrig).suffix());
    const FileTransfer t = run(FileMode::Down, page, {}, fsWorkFilePath(own, suffix), parent);
    if (t.complete) {
        // A program, script or shortcut would run when opened: only documents
        // and images are opened, for anything else its folder is shown.
        QString target = t.savedPath;
        // A non-document is not opened; its folder is opened instead, after the message.
        if (!fsOpensAsDocument(t.savedPath)) {
            target = QFileInfo(t.savedPath).absolutePath();
            fnMsgBox(QStringLiteral("문서나 그림이 아닌 파일은 바로 열지 않습니다. 파일 위치를 엽니다.\n") +
                         QDir::toNativeSeparators(t.savedPath),
                     QStringLiteral("파일 위치 열기"));
        }
        // A function set with setFileOpener replaces the system's opening of the file or folder.
        if (opener()) {
            opener()(target);
        } else {
            QDesktopServices::openUrl(QUrl::fromLocalFile(target));
        }
    }
    return t;
}

void setFilePicker(std::function<QString(QWidget*)> p) { picker() = std::move(p); }

// A picker set with setFilePicker replaces the dialog. An empty result, as from a cancelled
// dialog, means no file was chosen.
QString pickUploadFile(QWidget* parent) {
    if (picker()) return picker()(parent);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("업로드할 파일"));
}

void setFileOpener(std::function<void(const QString&)> o) { opener() = std::move(o); }

}  // namespace pomini::ui
