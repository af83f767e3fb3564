#pragma once

// Hand-written APDUs sent to a reader by scriptor (pcsc-tools), the peer that
// checks what the program left on a card.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace Scriptor {

inline QString hexLine(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// The answers to the commands, one "XX XX ... SW1 SW2" text each, in one
// connection to the reader.
inline QStringList answers(const QString &reader, const QStringList &commands)
{
    QProcess scriptor;
    scriptor.start(QStringLiteral("scriptor"), { QStringLiteral("-r"), reader });
    if (!scriptor.waitForStarted(5000))
        return {};
    scriptor.write(commands.join(QLatin1Char('\n')).toLatin1() + "\n");
    scriptor.closeWriteChannel();
    if (!scriptor.waitForFinished(20000))
        scriptor.kill();
    // An answer starts at "< ", may go on over several lines of 16 bytes and
    // ends with ": " and the meaning of its status word.
    QStringList found;
    QString answer;
    bool inAnswer = false;
    for (const QString &line : QString::fromLatin1(scriptor.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("< "))) {
            inAnswer = true;
            answer.clear();
        }
        if (!inAnswer)
            continue;
        answer += QLatin1Char(' ') + line.mid(line.startsWith(QLatin1String("< ")) ? 2 : 0);
        if (line.contains(QLatin1Char(':'))) {
            found << answer.section(QLatin1Char(':'), 0, 0).simplified();
            inAnswer = false;
        }
    }
    return found;
}

} // namespace Scriptor
