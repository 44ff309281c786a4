#include "workers/labor_files_panel.h"

namespace pomini::workers {

LaborFilesPanel::LaborFilesPanel(remote::Connection& connection, QWidget* parent)
    : QWidget(parent), m_connection(connection) {
    setObjectName(QStringLiteral("pnlFiles"));
}

void LaborFilesPanel::setQueried(bool queried) { m_queried = queried; }

void LaborFilesPanel::setOwner(const FileSlotsOwner& owner) { m_owner = owner; }

void LaborFilesPanel::clear() { m_owner = {}; }

}  // namespace pomini::workers
