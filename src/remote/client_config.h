#pragma once
// The client configuration pomini.ini: server hosts and their backups, ports,
// database-link names and the addresses of the outside services.
//
// Looked for at $POMINI_CONFIG, else beside the program, else in the user's
// configuration folder (…/pomini/pomini.ini).  Missing keys keep the defaults.
#include <QString>

namespace pomini::remote {

struct ClientConfig {
    // [servers]
    QString baseServer = QStringLiteral("localhost");    // BaseServer
    QString baseBkServer;                                // BaseBkServer
    QString signUpServer = QStringLiteral("localhost");  // SignUpServer
    QString olu1Prefix;                                  // Olu1Prefix (first ten characters)
    QString olu1BkServer;                                // Olu1BkServer
    QString olu2Prefix;                                  // Olu2Prefix
    QString olu2BkServer;                                // Olu2BkServer
    int basePort = 8000;                                 // BasePort
    int appPort = 8110;                                  // AppPort
    int timeoutMs = 30000;                               // TimeoutMs
    int connectTimeoutMs = 5000;                         // ConnectTimeoutMs

    // [links]: names of the database links (foreign servers) the SQL uses.
    QString baseLink = QStringLiteral("pomini_base");      // Base
    QString termLink = QStringLiteral("pomini_term");      // Term
    QString faceLink = QStringLiteral("pomini_face");      // Face
    QString memberLink = QStringLiteral("pomini_member");  // Member

    // [services]
    QString updateServer;      // UpdateServer
    QString externalIpUrl;     // ExternalIpUrl
    QString addressSearchUrl;  // AddressSearchUrl
    QString fileServerUrl;     // FileServerUrl
    QString faceServiceUrl;    // FaceServiceUrl
    QString faceDbHost;        // FaceDbHost
    QString faceServiceCaFile; // FaceServiceCaFile: the CA certificate the face service is checked against
    QString publisherKey;      // PublisherKey (path or PEM text)
    QString supportTel;        // SupportTel
    QString makerPage;         // MakerPage
    QString testUserId;        // TestUserId

    // Where the file was read from; empty when none was found.
    QString sourcePath;

    // Reads `path`; keys that are missing keep their defaults.
    static ClientConfig fromFile(const QString& path);
    // Finds and reads the file as described above (defaults when none exists).
    static ClientConfig load();
    // The path load() would read, or empty.
    static QString locate();
};

}  // namespace pomini::remote
