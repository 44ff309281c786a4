#pragma once
// "전체/타현장 근로자 검색": a user bound to one site moves chosen workers of
// other sites to his site.
#include <QDialog>

#include "remote/connection.h"

namespace pomini::workers {

class TfrmHlpLabor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHlpLabor(remote::Connection& connection, QWidget* parent = nullptr);
    // exec() returns Accepted when workers were moved (the register queries again).

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::workers
