#pragma once

#include <QDir>
#include <QStringList>

class PointFolder;

// The folder of one point user, "u<login>_<name>" in the point's folder, and
// the names of the files written there for the point's software.
class UserFilesLocation : public QDir
{
public:
    UserFilesLocation(
        const PointFolder &pointFolder, const QString &login, const QString &userName);

    QString baseName() const;

    QString publicPemFileName() const;
    QString publicPemFilePath() const;
    QString privatePemFileName() const;
    QString privatePemFilePath() const;
    QString publicKeyFileName() const;
    QString publicKeyFilePath() const;
    QString privateKeyFileName() const;
    QString privateKeyFilePath() const;
    QString qrCodeFileName() const;
    QString qrCodeFilePath() const;
    QString configFileName() const;
    QString configFilePath() const;
    // Names in the folder for the key files of a key that the server may or
    // may not hold: the base name, ".unconfirmed" (".unconfirmed2" and on
    // while those are taken) and the key file endings, for the private and
    // public key BLOB and the private and public PEM, in that order. None of
    // the four exists yet.
    QStringList unconfirmedKeyFilePaths() const;

    // Creates the folder and its missing parents owner-only; refuses a folder
    // that would lie outside the data folder's "keys" folder.
    bool createFolder() const;

private:
    QString login;
    QString userName;
};
