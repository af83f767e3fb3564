#ifndef CLIENT_DEALER_H
#define CLIENT_DEALER_H

#include <QMetaType>
#include <QString>

// The signed-in dealer as the main window title shows it.
struct Dealer
{
    QString name;
};

Q_DECLARE_METATYPE(Dealer)

#endif
