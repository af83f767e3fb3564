#pragma once

#include <QFrame>
#include <QVariant>

class QLabel;
class QToolButton;

// The key row of the sign-in window: the name of the operator's key file
// (its full path in the tool tip), a button to choose the file and one to
// create a new key.
class VerificationTypeFieldAdditionView : public QFrame
{
    Q_OBJECT

public:
    explicit VerificationTypeFieldAdditionView(QWidget *parent = nullptr);

    void setKeyPath(const QString &path);
    QString keyPath() const;

    QToolButton *openKeyButton() const { return toolButtonOpenKey; }
    QToolButton *createKeyButton() const { return toolButtonCreateKey; }

signals:
    void keyPathChanged(QVariant path);

private:
    QToolButton *createToolButton(const char *name, const char *iconName);

    QLabel *labelKeyName = nullptr;
    QToolButton *toolButtonOpenKey = nullptr;
    QToolButton *toolButtonCreateKey = nullptr;
};
