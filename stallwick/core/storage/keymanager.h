#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace Keysmith {
class GenerationStop;
class RsaKey;
}

// Holds one RSA key pair while it is made, handed out and saved, per kind:
// kind 1 is a 4096-bit key in PEM files, every other kind a 1024-bit key in
// key BLOB files. The saved files stay only after commit(); a key manager
// destroyed without a commit removes the files it wrote and puts back the
// files they had replaced, unless they were kept (keepFiles, keepAt) for a
// save whose fate the server left open.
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
    // The saved files of kind, and the files they replaced, stay on disk
    // whatever follows until commit() or removeFiles() settles them: a
    // destruction removes none of them.
    void keepFiles(int kind);
    // Where the file that the save of path replaced is kept until the commit;
    // empty when the save replaced none.
    QString replacedFilePath(const QString &path) const;
    // Moves the saved files of kind to privatePath and publicPath, where
    // nothing may be yet, puts back the files they had replaced, and forgets
    // them all, so that nothing here removes them. The paths the two files
    // have now: one that could not be moved stays where it was saved, and
    // what it replaced stays where it was set aside.
    QStringList keepAt(int kind, const QString &privatePath, const QString &publicPath);
    void commit();
    bool isCommitted() const;

private:
    bool writeKeyFile(const QString &path, bool isPublic, int kind);
    void removeKeyFile(const QString &path);
    QString moveSavedFile(const QString &path, const QString &target);

    Keysmith::RsaKey *key = nullptr;
    const std::unique_ptr<Keysmith::GenerationStop> generationStop;
    bool committed = false;
    QMap<int, QPair<QString, QString>> files;
    // The kinds whose files stay whatever follows.
    QSet<int> keptKinds;
    // Key files that a save replaced, by the path written in their place, and
    // where they are kept until the commit.
    QMap<QString, QString> replacedFiles;
};
