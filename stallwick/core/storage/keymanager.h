#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>

namespace Keysmith {
class GenerationStop;
class RsaKey;
}

// Holds one RSA key pair while it is made, handed out and saved, per kind:
// kind 1 is a 4096-bit key in PEM files, every other kind a 1024-bit key in
// key BLOB files. The saved files stay only after commit(); a key manager
// destroyed without a commit removes the files it wrote and puts back the
// files they had replaced.
//
// One thread uses a key manager at a time; only stopGeneration() may come from
// another thread while generate() runs.
class KeyManager : public QObject
{
    Q_OBJECT

public:
    explicit KeyManager(QObject *parent = nullptr);
    ~KeyManager() override;

    void generate(int kind);
    // generate() on a worker thread that ends with it: the crypto library's
    // state of the thread is freed before it returns.
    void generateOnWorker(int kind);
    // A generation under way gives up within moments and leaves no key, and
    // so does every later one.
    void stopGeneration();
    bool hasKey() const;
    bool isSaved(int kind) const;
    QByteArray privateKeyData(int kind) const;
    QByteArray publicKeyData(int kind) const;
    QString privateKeyPath(int kind) const;
    QString publicKeyPath(int kind) const;
    bool saveKeys(const QString &privatePath, const QString &publicPath, int kind);
    void removeFiles(int kind);
    void commit();
    bool isCommitted() const;

private:
    bool writeKeyFile(const QString &path, bool isPublic, int kind);
    void removeKeyFile(const QString &path);

    Keysmith::RsaKey *key = nullptr;
    const std::unique_ptr<Keysmith::GenerationStop> generationStop;
    bool committed = false;
    QMap<int, QPair<QString, QString>> files;
    // Key files that a save replaced, by the path written in their place, and
    // where they are kept until the commit.
    QMap<QString, QString> replacedFiles;
};
