#pragma once

#include <QCoreApplication>
#include <QString>

// A file that could not be written: its path and the system's error number of
// the step that failed, and the reason in the program's own language.
class FileFailure
{
    Q_DECLARE_TR_FUNCTIONS(FileFailure)

public:
    FileFailure() = default;
    FileFailure(const QString &path, int error);

    bool isEmpty() const;
    QString path() const;
    // Why, translated; never the system's own text, which follows the
    // locale rather than the program's language.
    QString reason() const;

private:
    QString filePath;
    int errorNumber = 0;
};
