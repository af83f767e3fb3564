#pragma once

#include <QMap>
#include <QString>

// Writes Russian Cyrillic text in Latin letters for file and folder names.
class Transliterator
{
public:
    Transliterator();

    QString transliterate(const QString &text) const;

private:
    QMap<QString, QString> lowerCaseMap;
    QMap<QString, QString> upperCaseMap;
};
