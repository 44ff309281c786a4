#pragma once
// The usage log: one logdataip row on the base server per accepted login.
#include <QString>

namespace pomini::remote {
class Servers;
}

namespace pomini::session {

struct UsageValues {
    QString logip;       // last IPv4 address of the host name, or empty
    QString logexip;     // as the external-address page answered, or empty
    QString logmacaddr;  // one MAC address per line
    QString logcomname;
    QString lgcomment;     // operating system
    QString logworkgroup;  // workgroup or domain the computer has joined, or empty
};

// The values of this computer; the public address from `externalIpUrl`
// (empty when the URL is empty or does not answer within a few seconds).
UsageValues collectUsageValues(const QString& externalIpUrl);

// logworkgroup as the platform gives it: on Windows the NetBIOS workgroup or
// domain the computer has joined (`joined`), else the USERDOMAIN of the
// session; elsewhere empty (a DNS domain is no workgroup).
QString logWorkgroup(bool windows, const QString& joined, const QString& userDomain);

// Writes the row (values as parameters) and disconnects the base connection.
// A failed insert propagates.
void pUsageLog(remote::Servers& servers);

}  // namespace pomini::session
