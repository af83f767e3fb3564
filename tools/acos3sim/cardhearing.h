#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// What a program under test last heard of the card in one reader through its
// own monitoring: the card events of any object that has the signals
// cardInserted(QString,QVariant) and cardRemoved(QString).
class CardHearing : public QObject
{
    Q_OBJECT

public:
    enum Heard { Nothing, Inserted, Removed };

    explicit CardHearing(const QString &reader, QObject *parent = nullptr);

    // Listens to program, which has heard nothing yet; null listens to nobody.
    void listenTo(QObject *program);
    bool isListening() const;
    Heard heard() const;

private slots:
    void onCardInserted(const QString &reader, const QVariant &atr);
    void onCardRemoved(const QString &reader);

private:
    QString m_reader;
    QObject *m_program = nullptr;
    Heard m_heard = Nothing;
};
