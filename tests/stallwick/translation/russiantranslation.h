#pragma once

#include "stallwick/resources/resources.h"

#include <QCoreApplication>
#include <QTranslator>

// Installs the compiled-in Russian translation, with Qt's own, into the
// application the way the program does for the language "ru", and removes
// them again on destruction.
class RussianTranslation
{
public:
    RussianTranslation()
    {
        StallwickResources::initResources();
        m_installed = m_translator.load(QStringLiteral("ru"), QStringLiteral(":/language"))
            && QCoreApplication::installTranslator(&m_translator)
            && StallwickResources::loadQtTranslation(m_qtTranslator, QStringLiteral("ru"))
            && QCoreApplication::installTranslator(&m_qtTranslator);
    }

    ~RussianTranslation()
    {
        QCoreApplication::removeTranslator(&m_qtTranslator);
        QCoreApplication::removeTranslator(&m_translator);
    }

    RussianTranslation(const RussianTranslation &) = delete;
    RussianTranslation &operator=(const RussianTranslation &) = delete;

    bool isInstalled() const { return m_installed; }

private:
    QTranslator m_translator;
    QTranslator m_qtTranslator;
    bool m_installed = false;
};
