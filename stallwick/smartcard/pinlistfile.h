#pragma once

#include "stallwick/smartcard/carduserdata.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

// The dealer's list of the PINs of the cards written: one framed entry per
// card, appended. The list is owner-only (its folder too, when made here).
class PinListFile
{
    Q_DECLARE_TR_FUNCTIONS(PinListFile)

public:
    // Opens the list for appending, making the file and its folder when they
    // are missing; false, with errorString(), when it cannot be written or is
    // a symbolic link.
    bool open(const QString &path);
    // Appends one entry dated now and syncs it to the disk; false, with
    // errorString() and the system's reason in it, when it cannot, in which
    // case no part of it stays in the list.
    bool append(const CardUserData &data);
    QString errorString() const;

    static QByteArray entry(const CardUserData &data, const QDateTime &date);

private:
    bool fail(const QString &error);

    QFile m_file;
    QString m_path;
    QString m_error;
};
