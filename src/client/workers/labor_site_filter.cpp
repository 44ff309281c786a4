/*
 * Builds the site filter row of the worker choosers. A check box enables the lookup button and the
 * name edit, and a hidden edit receives the chosen site's code. pick() and setSite() both tick the
 * box, so a site chosen either way is applied. The lookup reads the member and the user's own site
 * from the session globals at the moment of the click, and that own site is left out of the list.
 */
#include "workers/labor_site_filter.h"

#include <QHBoxLayout>

#include "common/edits.h"
#include "common/globals.h"
#include "common/hlp_one.h"
#include "workers/labor_lookup_store.h"

namespace pomini::workers {

LaborSiteFilter::LaborSiteFilter(QWidget* parent)
    : QWidget(parent),
      m_chk(new QCheckBox(QStringLiteral("현장별"), this)),
      m_btn(ui::smallButton(QStringLiteral("..."), QStringLiteral("현장 조회"), this)),
      m_name(new QLineEdit(this)),
      m_code(new QLineEdit(this)) {
    setObjectName(QStringLiteral("pnlSite"));
    m_chk->setObjectName(QStringLiteral("chkSite"));
    m_btn->setObjectName(QStringLiteral("btnSite"));
    m_name->setObjectName(QStringLiteral("edtSite"));
    ui::setReadOnlyLook(m_name);
    m_code->hide();
    // Both stay disabled until the box is ticked; the toggled handler below keeps them in step
    // with it.
    m_btn->setEnabled(false);
    m_name->setEnabled(false);
    connect(m_chk, &QCheckBox::toggled, this, [this](bool on) {
        m_btn->setEnabled(on);
        m_name->setEnabled(on);
    });
    connect(m_btn, &QPushButton::clicked, this, [this] { pick(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_chk);
    row->addWidget(m_btn);
    row->addWidget(m_name, 1);
}

void LaborSiteFilter::setSite(const QString& scode, const QString& sname) {
    m_chk->setChecked(true);
    m_code->setText(scode);
    m_name->setText(sname);
}

void LaborSiteFilter::pick() {
    m_chk->setChecked(true);
    const ui::SessionGlobals& g = ui::globals();
    ui::HelpCodeArgs args = LaborLookupStore::otherSiteLookup(g.gsMId, g.gsScode);
    // The lookup writes sname into the visible edit and scode into the hidden one, which scode()
    // returns.
    args.targets = {{m_name, QStringLiteral("sname"), {}}, {m_code, QStringLiteral("scode"), {}}};
    ui::pHelpCodeC(args);
}

}  // namespace pomini::workers
