#pragma once

#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/signin/verificationtypefieldadditionview.h"

#include "panelry/abstractfieldview.h"
#include "panelry/abstractmaketfieldview.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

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

// What a key file dialog cuts of its file list, once the entries of its
// folder are listed: each column narrower than its widest entry or its
// title, and a list wider than its view. Empty when the whole list shows.
inline QString cutOfFileList(QFileDialog *dialog)
{
    auto *list = dialog->findChild<QTreeView *>();
    if (!list)
        return QStringLiteral("no file list");
    if (!QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) > 0; }))
        return QStringLiteral("no entries listed");
    QHeaderView *header = list->header();
    const int rows = list->model()->rowCount(list->rootIndex());
    QStringList cut;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        int needed = header->sectionSizeHint(column);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex entry = list->model()->index(row, column, list->rootIndex());
            needed = qMax(needed, list->sizeHintForIndex(entry).width());
        }
        if (header->sectionSize(column) < needed)
            cut << QStringLiteral("%1 %2 of %3 pixels")
                       .arg(list->model()->headerData(column, Qt::Horizontal).toString())
                       .arg(header->sectionSize(column))
                       .arg(needed);
    }
    if (header->length() > list->viewport()->width())
        cut << QStringLiteral("list %1 pixels in a view of %2")
                   .arg(header->length())
                   .arg(list->viewport()->width());
    return cut.join(QStringLiteral("; "));
}

} // namespace LoginWindowDriver
