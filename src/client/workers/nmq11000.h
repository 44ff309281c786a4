#pragma once
// "사원증": the ID cards of the workers the user chose, nine to an A4 page,
// shown in the print preview; the same drawing writes a PDF.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include "common/report_page.h"
#include "remote/connection.h"

class QWidget;

namespace pomini::workers {

// One printed card.
struct IdCard {
    QString lname, sname, rfcode;
    QImage photo;  // null: the placeholder shows
};

class TfrmNMQ11000 : public QObject {
    Q_OBJECT
public:
    TfrmNMQ11000(remote::Connection& connection, QWidget* parent = nullptr);

    // Reads the card rows of the session's user; false when the read failed,
    // after the message that says so.
    bool open();
    const QList<IdCard>& cards() const { return m_cards; }
    void setCards(QList<IdCard> cards, QString company);

    ui::FreeReport report() const;
    // The preview, maximised and fitted; an empty choice prints nothing.
    void preview();
    bool writePdf(const QString& path, QString* error = nullptr) const;

    // The card font: 굴림체 where it exists, else a Korean fixed-width font.
    static QString cardFontFamily();

private:
    remote::Connection& m_connection;
    QWidget* m_parent;
    QString m_company;
    QList<IdCard> m_cards;
};

}  // namespace pomini::workers
