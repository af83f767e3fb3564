#pragma once

#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/signin/verificationtypefieldadditionview.h"

#include "panelry/abstractfieldview.h"
#include "panelry/abstractmaketfieldview.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// Reaches the parts of the sign-in window as the operator sees them.
namespace LoginWindowDriver {

inline AbstractFieldView *field(QWidget *window, int index)
{
    // In the order of the form: number, login, password, verification type.
    return window->findChildren<AbstractFieldView *>().value(index);
}

inline QLineEdit *numberEdit(QWidget *window)
{
    return field(window, 0)->findChild<QLineEdit *>();
}

inline QLineEdit *loginEdit(QWidget *window)
{
    return field(window, 1)->findChild<QLineEdit *>();
}

inline QLineEdit *passwordEdit(QWidget *window)
{
    return field(window, 2)->findChild<QLineEdit *>();
}

inline QRadioButton *typeButton(QWidget *window, const QString &text)
{
    const auto buttons = window->findChildren<QRadioButton *>();
    for (QRadioButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

inline QPushButton *enterButton(QWidget *window)
{
    return window->findChild<QPushButton *>(QStringLiteral("pushButton"));
}

inline QToolButton *createKeyButton(QWidget *window)
{
    return window->findChild<QToolButton *>(QStringLiteral("toolButtonCreateKey"));
}

inline QToolButton *openKeyButton(QWidget *window)
{
    return window->findChild<QToolButton *>(QStringLiteral("toolButtonOpenKey"));
}

} // namespace LoginWindowDriver
