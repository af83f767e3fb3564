#include "stallwick/core/storage/settingsdraft.h"

#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/settingsscratch.h"

#include <QSettings>
#include <QTextCodec>

#include <algorithm>
#include <string_view>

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

// The lines of an INI text that are neither empty nor a section's header.
// QSettings ends its lines with "\n", a file edited elsewhere may end them
// with "\r\n".
int keyLines(const QByteArray &text)
{
    const std::string_view all(text.constData(), size_t(text.size()));
    int count = 0;
    for (size_t start = 0; start < all.size();) {
        const size_t end = std::min(all.find('\n', start), all.size());
        const std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.front() != '[' && line != "\r")
            ++count;
        start = end + 1;
    }
    return count;
}

// QSettings writes a section's header, then a line for each of its keys: a
// write cut short leaves its last line unended, or keys without their lines.
bool isWhole(const QByteArray &bytes, int keys)
{
    if (bytes.isEmpty())
        return keys == 0;
    return bytes.endsWith('\n') && keyLines(bytes) == keys;
}

}

SettingsDraft::SettingsDraft(const QByteArray &original, QTextCodec *codec)
    : original(original), codec(codec)
{ }

bool SettingsDraft::make(const SettingsChange &change, const SettingsScratch &scratch)
{
    drafted.clear();
    const QString path = scratch.filePath(QStringLiteral("draft"));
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

QByteArray SettingsDraft::bytes() const
{
    return drafted;
}
