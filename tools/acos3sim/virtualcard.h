#pragma once

#include "acos3card.h"
#include "tools/acos3sim/vpcdlink.h"

#include <QString>

// Runs the card model behind the vpcd driver: answers power and answer-to-
// reset requests and commands until the driver goes away, or, when told to,
// dies in the middle like a card pulled from the reader, or answers a
// command with no bytes at all, after which the driver waits for the card
// until it is pulled.
class VirtualCard
{
public:
    struct Settings
    {
        int dieAfter = 0; // commands answered before dying; 0: never
        int emptyAnswerAt = 0; // the command (from 1) answered with no bytes; 0: none
        int delayMs = 0; // added before every answer
        QString stateFile;
    };

    VirtualCard(Acos3Card &card, const Settings &settings);

    bool loadState(QString &error);
    // Returns when the link closes or the card dies.
    void serve(VpcdLink &link);

private:
    bool handleControl(quint8 request, VpcdLink &link);
    bool handleCommand(const QByteArray &command, VpcdLink &link);
    void saveState();

    Acos3Card &m_card;
    Settings m_settings;
    int m_answered = 0;
    QByteArray m_savedState;
};
