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

    // Creates the folder and its missing parents owner-only; refuses a folder
    // that would lie outside the data folder's "keys" folder.
    bool createFolder() const;
    // The same; the folders it made are appended to created, the outermost
    // first, and error holds the system's error number when it fails (EPERM
    // for a folder outside the "keys" folder).
    bool createFolder(QStringList &created, int &error) const;

private:
    QString login;
    QString userName;
};
