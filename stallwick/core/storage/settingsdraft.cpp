#include "stallwick/core/storage/settingsdraft.h"

#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/settingsscratch.h"

#include <QSettings>
#include <QTextCodec>

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

bool readWhole(const QString &path, QByteArray &bytes)
{
    QFile file;
    if (!Keysmith::openRegularFileToRead(path, file))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool writeCopy(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// A line of an INI text with the header of its section (empty before the
// first header), both views of the text.
using SectionLine = std::pair<std::string_view, std::string_view>;

struct SectionLineHash
{
    size_t operator()(const SectionLine &line) const
    {
        const std::hash<std::string_view> hash;
        return hash(line.first) * 31 + hash(line.second);
    }
};

// Calls visit(line) for every line of an INI text that is neither empty nor a
// section's header. QSettings ends its lines with "\n", a file edited
// elsewhere may end them with "\r\n".
template<typename Visit> void forEachKeyLine(const QByteArray &text, Visit visit)
{
    const std::string_view all(text.constData(), size_t(text.size()));
    std::string_view header;
    for (size_t start = 0; start < all.size();) {
        const size_t end = std::min(all.find('\n', start), all.size());
        const std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.front() == '[')
            header = line;
        else if (!line.empty() && line != "\r")
            visit(SectionLine(header, line));
        start = end + 1;
    }
}

// Appends line to lines, after its section's header when the line before it
// lies in another section.
void appendLine(QByteArray &lines, std::string_view &lastHeader, const SectionLine &line)
{
    if (line.first != lastHeader)
        lines.append(line.first.data(), int(line.first.size())).append('\n');
    lastHeader = line.first;
    lines.append(line.second.data(), int(line.second.size())).append('\n');
}

// The key lines of the draft that the file lacked (set) and those of the
// file that the draft lacks (gone), in their order, each under its section's
// header: what QSettings reads from them is what differs between the two.
void differingLines(
    const QByteArray &original, const QByteArray &drafted, QByteArray &set, QByteArray &gone)
{
    std::unordered_set<SectionLine, SectionLineHash> left;
    forEachKeyLine(original, [&left](const SectionLine &line) { left.insert(line); });
    std::string_view lastHeader;
    forEachKeyLine(drafted, [&](const SectionLine &line) {
        if (left.erase(line) == 0)
            appendLine(set, lastHeader, line);
    });
    std::vector<SectionLine> rest(left.cbegin(), left.cend());
    std::sort(rest.begin(), rest.end(), [](const SectionLine &one, const SectionLine &other) {
        return one.second.data() < other.second.data();
    });
    lastHeader = {};
    for (const SectionLine &line : rest)
        appendLine(gone, lastHeader, line);
}

// QSettings writes a section's header, then a line for each of its keys: a
// write cut short leaves its last line unended, or keys without their lines.
bool isWhole(const QByteArray &bytes, int keys)
{
    if (bytes.isEmpty())
        return keys == 0;
    if (!bytes.endsWith('\n'))
        return false;
    int keyLines = 0;
    forEachKeyLine(bytes, [&keyLines](const SectionLine &) { ++keyLines; });
    return keyLines == keys;
}

}

SettingsDraft::SettingsDraft(const QByteArray &original, QTextCodec *codec)
    : original(original), codec(codec)
{ }

bool SettingsDraft::make(const SettingsChange &change, const SettingsScratch &scratch)
{
    drafted.clear();
    changes.clear();
    return changeCopy(change, scratch.filePath(QStringLiteral("draft"))) && findChanges(scratch);
}

// QSettings changes a copy of the file at path; its bytes are read back.
bool SettingsDraft::changeCopy(const SettingsChange &change, const QString &path)
{
    if (!writeCopy(path, original))
        return false;
    int keys = 0;
    {
        QSettings file(path, QSettings::IniFormat);
        file.setIniCodec(codec);
        change(file);
        file.sync();
        if (file.status() == QSettings::AccessError)
            return false;
        keys = file.allKeys().size();
    }
    return readWhole(path, drafted) && isWhole(drafted, keys);
}

// What the change set, as QSettings reads the lines that differ.
bool SettingsDraft::findChanges(const SettingsScratch &scratch)
{
    QByteArray setLines;
    QByteArray goneLines;
    differingLines(original, drafted, setLines, goneLines);
    Contents gone;
    if (!readLines(setLines, scratch.filePath(QStringLiteral("set")), changes)
        || !readLines(goneLines, scratch.filePath(QStringLiteral("gone")), gone))
        return false;
    for (auto entry = gone.cbegin(); entry != gone.cend(); ++entry) {
        if (!changes.contains(entry.key()))
            changes.insert(entry.key(), QVariant());
    }
    return true;
}

QByteArray SettingsDraft::bytes() const
{
    return drafted;
}

SettingsDraft::Contents SettingsDraft::changed() const
{
    return changes;
}

// What QSettings reads from lines of the file, written for it at path.
bool SettingsDraft::readLines(
    const QByteArray &lines, const QString &path, Contents &contents) const
{
    if (lines.isEmpty())
        return true;
    if (!writeCopy(path, lines))
        return false;
    QSettings file(path, QSettings::IniFormat);
    file.setIniCodec(codec);
    const QStringList keys = file.allKeys();
    for (const QString &key : keys)
        contents.insert(key, file.value(key));
    return true;
}
