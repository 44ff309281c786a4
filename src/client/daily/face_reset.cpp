/*
 * Builds the face-recognition service's reset request, sends it and sorts its answer into a
 * verdict. postFaceReset posts the body from faceResetBody over HTTPS, checking the peer only
 * against the configured CA file, and blocks in a local event loop until the reply finishes. The
 * caller shows the text from faceAnswerText and acts on the verdict from judgeFaceAnswer. No state
 * is kept between calls.
 */
#include "daily/face_reset.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

namespace pomini::daily {

QByteArray faceResetBody(const FaceResetRequest& r) {
    // Each value is percent-encoded, so an "&" or "=" in a code cannot split the form; deleteAll
    // is the fixed literal YES.
    return "mid=" + QUrl::toPercentEncoding(r.mid) + "&scode=" + QUrl::toPercentEncoding(r.scode) +
           "&jno=" + QUrl::toPercentEncoding(r.jno) + "&deleteAll=YES";
}

FaceResetReply postFaceReset(const FaceResetRequest& r) {
    QString base = r.serviceUrl.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QUrl url(base + QStringLiteral("/initlabormini"));
    // The service's usual port when the setting names none.
    if (url.port() == -1) url.setPort(8072);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        return {false, QStringLiteral("얼굴인식 서버 주소가 올바르지 않습니다: ") + base};
    }

    // Only the configured CA is trusted; an empty list trusts nothing.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(r.caFile.isEmpty() ? QList<QSslCertificate>{}
                                             : QSslCertificate::fromPath(r.caFile));
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);

    QNetworkRequest request(url);
    request.setSslConfiguration(ssl);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // A zero or negative timeout falls back to 30 seconds, the same as the request's default.
    request.setTransferTimeout(r.timeoutMs > 0 ? r.timeoutMs : 30000);

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(request, faceResetBody(r));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop blocks this call but still handles network events, and it ignores user input
    // meanwhile. exec is skipped when the reply has already finished, because finished would not
    // be emitted again.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    FaceResetReply out;
    const QString body = QString::fromUtf8(reply->readAll());
    if (reply->error() != QNetworkReply::NoError) {
        // Status 0 means no HTTP response came (DNS, TLS, timeout), so Qt's error text is used. A
        // status of 500 with body "x" gives "HTTP 500 x".
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An error status is a failed request: its body is not a status word.
        out.text = status > 0 && !body.trimmed().isEmpty()
                       ? QStringLiteral("HTTP %1 %2").arg(status).arg(body.trimmed())
                       : reply->errorString();
    } else {
        out.sent = true;
        out.text = body;
    }
    reply->deleteLater();
    return out;
}

QString faceAnswerText(const QString& body) {
    QString t = body;
    t.remove(QLatin1Char('"'));
    return t.trimmed();
}

// The success words are tested first, so an answer that contains both a success word and
// QUERY_NO_AFFECTED is Done. "\"OK\"" becomes "OK" and gives Done; an empty body gives Refused.
FaceResetVerdict judgeFaceAnswer(const QString& body) {
    const QString t = faceAnswerText(body);
    if (t.startsWith(QLatin1String("OK")) || t.contains(QLatin1String("No search file")) ||
        t.contains(QLatin1String("REQ_QUERY_SUCCESS"))) {
        return FaceResetVerdict::Done;
    }
    if (t.contains(QLatin1String("QUERY_NO_AFFECTED"))) return FaceResetVerdict::Busy;
    return FaceResetVerdict::Refused;
}

}  // namespace pomini::daily
