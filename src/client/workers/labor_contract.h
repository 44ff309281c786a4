#pragma once
// The labour contract of one worker as a workbook: the member's contract
// template with its marks filled from the worker, his site and the company,
// laid out on the fixed nine-column form and saved in the working folder.
#include <QString>

#include "remote/connection.h"

namespace pomini::workers {

// The worker's values the contract fills in (the register's current row).
struct ContractWorker {
    QString ljuno, lname, lscode, sname, cname, oname, linal, lonal, laddr1, laddr2, lctel, bname,
        lbankno, ldepositor, lupr;
};

// Loads the template, asks where the workbook goes, writes it and says so.
// The register checks its own state first (list open, a row, no pending edit).
// Returns the file written, empty when the user stopped or nothing was written.
QString pLaborContractExport(remote::Connection& connection, const ContractWorker& worker);

}  // namespace pomini::workers
