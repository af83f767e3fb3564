#pragma once

#include <QTest>

// Types text key by key as a keyboard would, letters outside ASCII included
// (QTest::keyClicks knows ASCII keys only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
