#include "stallwick/core/storage/keymanager.h"

#include "stallwick/core/storage/ownerfiles.h"

#include "keysmith/generationstop.h"
#include "keysmith/rsakey.h"

#include <QFile>

using Keysmith::RsaKey;

namespace {

RsaKey::Format formatOf(int kind)
{
    return kind == 1 ? RsaKey::Pem : RsaKey::Blob;
}

RsaKey::Size sizeOf(int kind)
{
    return kind == 1 ? RsaKey::Bits4096 : RsaKey::Bits1024;
}

// A free name beside path under which the file found there is kept.
QString asideName(const QString &path)
{
    const QString base = path + QStringLiteral(".bak");
    QString name = base;
    for (int n = 1; existsOrLinks(name); ++n)
        name = base + QString::number(n);
    return name;
}

}

KeyManager::KeyManager(QObject *parent)
    : QObject(parent), generationStop(std::make_unique<Keysmith::GenerationStop>())
{ }

KeyManager::~KeyManager()
{
    delete key;
    if (committed)
        return;
    for (int kind : files.keys()) {
        if (!keptKinds.contains(kind))
            removeFiles(kind);
    }
}

void KeyManager::generate(int kind)
{
    committed = false;
    delete key;
    key = RsaKey::generate(sizeOf(kind), *generationStop);
}

void KeyManager::generateOnWorker(int kind)
{
    generate(kind);
    RsaKey::releaseThreadState();
}

void KeyManager::stopGeneration()
{
    generationStop->stop();
}

bool KeyManager::hasKey() const
{
    return key != nullptr;
}

bool KeyManager::isSaved(int kind) const
{
    return files.contains(kind);
}

QByteArray KeyManager::privateKeyData(int kind) const
{
    return key ? key->privateKeyData(formatOf(kind)) : QByteArray();
}

QByteArray KeyManager::publicKeyData(int kind) const
{
    return key ? key->publicKeyData(formatOf(kind)) : QByteArray();
}

QString KeyManager::privateKeyPath(int kind) const
{
    return files.value(kind).first;
}

QString KeyManager::publicKeyPath(int kind) const
{
    return files.value(kind).second;
}

// Both halves are written in full or not at all: a private key whose public
// half failed is removed again, and any file that was replaced comes back.
bool KeyManager::saveKeys(const QString &privatePath, const QString &publicPath, int kind)
{
    if (!key || files.contains(kind))
        return false;
    if (!writeKeyFile(privatePath, false, kind))
        return false;
    if (!writeKeyFile(publicPath, true, kind)) {
        removeKeyFile(privatePath);
        return false;
    }
    files.insert(kind, qMakePair(privatePath, publicPath));
    return true;
}

void KeyManager::removeFiles(int kind)
{
    if (!files.contains(kind))
        return;
    keptKinds.remove(kind);
    const QPair<QString, QString> paths = files.take(kind);
    removeKeyFile(paths.first);
    removeKeyFile(paths.second);
}

void KeyManager::keepFiles(int kind)
{
    if (files.contains(kind))
        keptKinds.insert(kind);
}

QString KeyManager::replacedFilePath(const QString &path) const
{
    return replacedFiles.value(path);
}

QStringList KeyManager::keepAt(int kind, const QString &privatePath, const QString &publicPath)
{
    if (!files.contains(kind))
        return QStringList();
    keptKinds.remove(kind);
    const QPair<QString, QString> paths = files.take(kind);
    return { moveSavedFile(paths.first, privatePath), moveSavedFile(paths.second, publicPath) };
}

// The saved file at path goes to target and the file it replaced comes back
// to path; where nothing can be moved, both stay, forgotten.
QString KeyManager::moveSavedFile(const QString &path, const QString &target)
{
    const QString replaced = replacedFiles.take(path);
    if (existsOrLinks(target) || !QFile::rename(path, target))
        return path;
    if (!replaced.isEmpty())
        QFile::rename(replaced, path);
    return target;
}

void KeyManager::commit()
{
    committed = true;
    delete key;
    key = nullptr;
    files.clear();
    keptKinds.clear();
    for (const QString &replaced : qAsConst(replacedFiles))
        QFile::remove(replaced);
    replacedFiles.clear();
}

bool KeyManager::isCommitted() const
{
    return committed;
}

// Writes one half of the key; a file already at path is kept aside until the
// commit, so that a roll-back can put it back.
bool KeyManager::writeKeyFile(const QString &path, bool isPublic, int kind)
{
    if (existsOrLinks(path)) {
        const QString aside = asideName(path);
        if (!QFile::rename(path, aside))
            return false;
        replacedFiles.insert(path, aside);
    }
    const RsaKey::Format format = formatOf(kind);
    if (isPublic ? key->savePublicKey(format, path) : key->savePrivateKey(format, path))
        return true;
    removeKeyFile(path);
    return false;
}

void KeyManager::removeKeyFile(const QString &path)
{
    QFile::remove(path);
    if (replacedFiles.contains(path))
        QFile::rename(replacedFiles.take(path), path);
}
