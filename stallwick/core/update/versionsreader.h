#pragma once

#include "stallwick/core/update/programversion.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

class QXmlStreamAttributes;
class QXmlStreamReader;

// Reads the update server's versions file token by token: elements nested to
// any depth cost a little memory each, never stack. What it takes from the
// file: every element named "program" below the root, in document order, with
// its attributes "version" and "required" (a number above 0), and as its
// address the text of the last element named "url" below it whose "platform"
// is "windows" in any letter case and whose "arch", when present, is "32".
class VersionsReader
{
public:
    // False when content is not a well-formed XML document whose root element
    // is named "versions" in any letter case, or when it refers to an entity
    // it does not declare itself.
    bool read(const QByteArray &content);

    // The entries with a version and an address, in document order; empty
    // after a failed read.
    QList<ProgramVersion> versions() const;

private:
    enum class Kind : char { Other, Program, Url };
    struct OpenProgram
    {
        int entry;
        qint64 opened;
    };
    struct OpenUrl
    {
        int textStart;
        qint64 opened;
        bool matches;
    };

    void reset();
    bool readDocument(QXmlStreamReader &xml);
    void startElement(const QString &name, const QXmlStreamAttributes &attributes);
    void endElement();
    void addText(const QString &characters);

    // The valid entries of the last read.
    QList<ProgramVersion> entries;
    // While reading: every program element begun, valid or not.
    QList<ProgramVersion> found;
    // The elements open below the root.
    QVector<Kind> open;
    QVector<OpenProgram> programs;
    QVector<OpenUrl> urls;
    // The character data since the outermost open url element began.
    QString text;
    // Elements begun so far; orders them as the document does.
    qint64 elementCount = 0;
    // The matching url element that began last among those ended so far.
    QString lastUrl;
    qint64 lastUrlOpened = -1;
};
