#pragma once

// What the smart-card page shows while the card works, and a write through
// a card that keeps back one answer until the page has told the operator
// that it does not answer.

#include "waitingbackend.h"

#include "stallwick/smartcard/korvaneposscard.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace CardAtWork {

inline QString working()
{
    return QStringLiteral("The card is working, please wait.");
}

inline QString notAnswering()
{
    return QStringLiteral("The card has not answered for 10 seconds. Take the card out of the "
                          "reader to stop waiting for it.");
}

// What the page says of the card; empty while no sequence runs.
inline QString stateText(NewSmartCardWindow &page)
{
    auto *state = page.findChild<QWidget *>(QStringLiteral("widgetCardState"));
    return state->isVisibleTo(&page)
        ? page.findChild<QLabel *>(QStringLiteral("labelCardState"))->text()
        : QString();
}

// Clicks the page's button, its data and PIN set for a write. The card keeps
// back its answer to the write of the key record until the page has shown
// that the card does not answer (at most 30 s). Each state the page shows is
// noted as it is seen, by a look every 20 ms and at every progress line, and
// handed to atState; the notice is seen before the card answers. Returns the
// states in order.
inline QStringList writeThroughASilence(NewSmartCardWindow &page, WaitingBackend &backend,
    const std::function<void(const QString &)> &atState = {})
{
    const int length = KorvanePosSCard::recordLength;
    backend.holdCommand(QByteArray::fromHex("80D2000020")
            + KorvanePosSCard::toFixedBytes(page.userData().key, length),
        30000);
    QStringList seen;
    const auto note = [&] {
        const QString now = stateText(page);
        if (!seen.isEmpty() && seen.last() == now)
            return;
        seen << now;
        if (atState)
            atState(now);
    };
    auto *card = page.findChild<KorvanePosSCard *>();
    const QMetaObject::Connection lines
        = QObject::connect(card, &KorvanePosSCard::currentAction, note);
    bool told = false;
    const QMetaObject::Connection telling = QObject::connect(
        card, &KorvanePosSCard::cardSilent, [&told](bool silent) { told = told || silent; });
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        note();
        if (told) {
            told = false;
            backend.release();
        }
    });
    looker.start(20);
    emit page.buttonClicked();
    QObject::disconnect(lines);
    QObject::disconnect(telling);
    return seen;
}

} // namespace CardAtWork
