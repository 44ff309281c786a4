#pragma once
// The reset request of the face-recognition service: an HTTPS form post whose
// certificate is checked against the configured CA file, and the verdict on
// the service's answer.
#include <QString>

namespace pomini::daily {

struct FaceResetRequest {
    QString serviceUrl;  // FaceServiceUrl, e.g. https://host:8072
    QString caFile;      // FaceServiceCaFile (PEM)
    int timeoutMs = 30000;
    QString mid;
    QString scode;
    QString jno;
};

struct FaceResetReply {
    bool sent = false;  // false: the request failed (network, TLS, HTTP error status)
    QString text;       // the answer's body, or the error text when not sent
};

// The form body: mid, scode, jno, deleteAll=YES in that order, percent-encoded.
QByteArray faceResetBody(const FaceResetRequest& request);

// Posts to serviceUrl + "/initlabormini" and waits for the answer.  Redirects
// are followed, never to plain HTTP; verification is never switched off (no
// CA file means no trusted certificate); an HTTP error status is a failure.
FaceResetReply postFaceReset(const FaceResetRequest& request);

enum class FaceResetVerdict { Done, Busy, Refused };

// The answer without double quotes and trimmed: "OK…", "No search file" or
// "REQ_QUERY_SUCCESS" → Done; "QUERY_NO_AFFECTED" → Busy; anything else → Refused.
QString faceAnswerText(const QString& body);
FaceResetVerdict judgeFaceAnswer(const QString& body);

}  // namespace pomini::daily
