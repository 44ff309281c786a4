/*
 * Checks that ClientConfig::locate follows the POMINI_CONFIG environment variable and that load
 * copies each INI key into its field, while absent keys and unusable numbers keep their defaults.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "remote/client_config.h"

using namespace pomini::remote;

TEST(ClientConfigTest, ReadsKeysAndKeepsDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pomini.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // BasePort is not a number and TimeoutMs is negative. The URL holds commas, and Olu1Prefix
    // ends mid-word, so load must take each value exactly as written.
    f.write(R"([servers]
BaseServer=base.example
BaseBkServer=base-bk.example:8001
Olu1Prefix=olu1.exampl
Olu1BkServer=localhost:8111
AppPort=9110
BasePort=not-a-port
TimeoutMs=-5
[links]
Term=term_link
[services]
ExternalIpUrl=http://127.0.0.1:9000/ip?a=1,b=2
SupportTel=1588-0000
)");
    f.close();
    // The variable is set only around locate and load and removed right after, so other tests in
    // the process do not see this file.
    qputenv("POMINI_CONFIG", path.toLocal8Bit());
    EXPECT_EQ(ClientConfig::locate(), path);
    const ClientConfig c = ClientConfig::load();
    qunsetenv("POMINI_CONFIG");

    struct Case {
        QString got;
        const char* want;
    };
    const Case cases[] = {
        {c.baseServer, "base.example"},
        {c.baseBkServer, "base-bk.example:8001"},
        {c.olu1Prefix, "olu1.exampl"},
        {c.olu1BkServer, "localhost:8111"},
        {c.olu2BkServer, ""},
        {c.signUpServer, "localhost"},  // default
        {c.termLink, "term_link"},
        {c.baseLink, "pomini_base"},                            // default
        {c.externalIpUrl, "http://127.0.0.1:9000/ip?a=1,b=2"},  // commas kept
        {c.supportTel, "1588-0000"},
        {QString::number(c.appPort), "9110"},
        {QString::number(c.basePort), "8000"},    // bad value: default kept
        {QString::number(c.timeoutMs), "30000"},  // bad value: default kept
    };
    // Streaming want into the assertion names the failing row.
    for (const Case& k : cases) EXPECT_EQ(k.got, QString(k.want)) << k.want;
    EXPECT_EQ(c.sourcePath, path);
}
