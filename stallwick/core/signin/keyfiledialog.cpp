#include "stallwick/core/signin/keyfiledialog.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace {

// Room for the side bar, a file name of some sixty characters and the size,
// kind and date columns, with the whole folder path above them.
const QSize PreferredSize(1000, 640);

} // namespace

KeyFileDialog::KeyFileDialog(
    QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
    : QFileDialog(parent, caption, directory, filter)
{
    // A smaller screen leaves room around it for the window's frame.
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    resize(PreferredSize.boundedTo(room).expandedTo(sizeHint()));
    fitColumns();
}

// The name takes what the other columns (size, kind, date) leave of the
// list's width; they are as wide as their widest entry.
void KeyFileDialog::fitColumns()
{
    auto *list = findChild<QTreeView *>();
    if (!list)
        return;
    QHeaderView *header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}
