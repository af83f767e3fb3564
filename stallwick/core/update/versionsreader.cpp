#include "stallwick/core/update/versionsreader.h"

#include <QXmlStreamReader>

namespace {

const QString programName = QStringLiteral("program");
const QString urlName = QStringLiteral("url");

bool matchesWindows32(const QXmlStreamAttributes &attributes)
{
    const bool windows = attributes.value(QLatin1String("platform"))
                             .compare(QLatin1String("windows"), Qt::CaseInsensitive)
        == 0;
    const bool arch32 = !attributes.hasAttribute(QLatin1String("arch"))
        || attributes.value(QLatin1String("arch")) == QLatin1String("32");
    return windows && arch32;
}

} // namespace

bool VersionsReader::read(const QByteArray &content)
{
    reset();
    QXmlStreamReader xml(content);
    // Names are compared as written, prefixes included.
    xml.setNamespaceProcessing(false);
    const bool ok = readDocument(xml);
    const QList<ProgramVersion> read = found;
    reset();
    if (!ok)
        return false;
    for (const ProgramVersion &entry : read) {
        if (entry.isValid())
            entries.append(entry);
    }
    return true;
}

bool VersionsReader::readDocument(QXmlStreamReader &xml)
{
    bool rootSeen = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (rootSeen)
                startElement(xml.qualifiedName().toString(), xml.attributes());
            else if (xml.qualifiedName().toString().toLower() != QLatin1String("versions"))
                xml.raiseError(QStringLiteral("not a versions file"));
            rootSeen = true;
            break;
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty())
                endElement();
            break;
        case QXmlStreamReader::Characters:
            // Text of white space alone between two tags is layout, not content.
            if (!xml.isWhitespace())
                addText(xml.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            xml.raiseError(QStringLiteral("entity not declared in the file"));
            break;
        default:
            break;
        }
    }
    return rootSeen && !xml.hasError();
}

QList<ProgramVersion> VersionsReader::versions() const
{
    return entries;
}

void VersionsReader::reset()
{
    entries.clear();
    found.clear();
    open.clear();
    programs.clear();
    urls.clear();
    text.clear();
    elementCount = 0;
    lastUrl.clear();
    lastUrlOpened = -1;
}

void VersionsReader::startElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    ++elementCount;
    if (name == programName) {
        ProgramVersion entry;
        entry.version = attributes.value(QLatin1String("version")).toString();
        entry.required = attributes.value(QLatin1String("required")).toInt() > 0;
        found.append(entry);
        programs.append({ found.size() - 1, elementCount });
        open.append(Kind::Program);
    } else if (name == urlName) {
        urls.append({ text.size(), elementCount, matchesWindows32(attributes) });
        open.append(Kind::Url);
    } else {
        open.append(Kind::Other);
    }
}

// An element ends: a url that matches becomes the last one when it began
// after every other that ended; a program takes the last url that began
// inside it.
void VersionsReader::endElement()
{
    const Kind kind = open.takeLast();
    if (kind == Kind::Url) {
        const OpenUrl url = urls.takeLast();
        if (url.matches && url.opened > lastUrlOpened) {
            lastUrl = text.mid(url.textStart);
            lastUrlOpened = url.opened;
        }
        if (urls.isEmpty())
            text.clear();
    } else if (kind == Kind::Program) {
        const OpenProgram program = programs.takeLast();
        if (lastUrlOpened > program.opened)
            found[program.entry].url = lastUrl;
    }
}

void VersionsReader::addText(const QString &characters)
{
    if (!urls.isEmpty())
        text += characters;
}
