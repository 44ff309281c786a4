#pragma once
// "사원증 출력": the user picks workers, the choice is stored on the server and
// the card report opens in the print preview.
#include <QDialog>

#include "remote/connection.h"

namespace pomini::workers {

class TfrmHlpLaborPass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHlpLaborPass(remote::Connection& connection, QWidget* parent = nullptr);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::workers
