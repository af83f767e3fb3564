/*
 * Builds a message frame with an optional icon above a word-wrapped, scrollable text, and static
 * helpers that set such frames up, run them and delete them. message() returns an unshown dialog
 * made ready by prepareMessageBox(), info() runs it with exec() and deletes it, and input() adds a
 * line field under the text and returns what was typed on OK. Links in the text pass through
 * openableUrl() before the desktop opens them.
 */
#include "panelry/newdialogwidget.h"

#include "panelry/abstractmaketfieldview.h"
#include "panelry/contentscrollarea.h"
#include "panelry/iconcreater.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newheaderwidget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Only web pages and folders that exist on this machine are opened from a
// dialog; any other link (javascript:, mailto:, custom handlers) is ignored.
QUrl openableUrl(const QString &link)
{
    const QUrl url(link);
    if (!url.isValid())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url;
    // An absolute path to an existing folder, such as "/srv/data", becomes a file URL; a link to a
    // file, or to a folder that does not exist, falls through and is ignored.
    const QFileInfo path(link);
    if (path.isAbsolute() && path.isDir())
        return QUrl::fromLocalFile(path.absoluteFilePath());
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
        return url;
    return QUrl();
}

// Smooth scaling costs more than the rest of a message box, and the
// messages show the same few icons over and over.
QPixmap scaledToFit(const QPixmap &pixmap, const QSize &room)
{
    // The key joins the source pixmap's cache key with the target size, so one icon scaled to two
    // sizes is stored twice; an evicted entry is simply scaled again.
    const QString key = QStringLiteral("panelry-dialog-icon-%1-%2x%3")
                            .arg(pixmap.cacheKey())
                            .arg(room.width())
                            .arg(room.height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    return scaled;
}

} // namespace

NewDialogWidget::NewDialogWidget(QWidget *parent) : NewBaseDialogWidget(parent)
{
    // The content frame joins the window before it is filled, so its labels
    // are created in place instead of being moved over with it.
    m_content = new QFrame;
    m_content->setObjectName(QStringLiteral("DialogContent"));
    m_content->resize(77, 115);
    setContentWidget(m_content);
    setupContent();
    // The icon stays hidden until setPixmap() gets a non-null pixmap, so a frame without one shows
    // only its text.
    m_labelIcon->hide();
    connect(
        m_labelText, &QLabel::linkActivated, this, &NewDialogWidget::onContentLabelTextLinkCliked);
}

void NewDialogWidget::setupContent()
{
    m_verticalLayout = new QVBoxLayout(m_content);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *iconRow = new QHBoxLayout;
    iconRow->setObjectName(QStringLiteral("horizontalLayout"));
    iconRow->setSpacing(0);
    m_verticalLayout->addLayout(iconRow);

    m_labelIcon = new QLabel(m_content);
    m_labelIcon->setObjectName(QStringLiteral("labelIcon"));
    m_labelIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_labelIcon->setMinimumSize(75, 75);
    m_labelIcon->setMaximumSize(75, 75);
    iconRow->addWidget(m_labelIcon, 0, Qt::AlignCenter);

    auto *textArea = new ContentScrollArea(m_content);
    textArea->setObjectName(QStringLiteral("scrollAreaText"));
    m_labelText = new QLabel(textArea);
    m_labelText->setObjectName(QStringLiteral("labelText"));
    m_labelText->setAlignment(Qt::AlignCenter);
    m_labelText->setWordWrap(true);
    textArea->setWidget(m_labelText);
    m_verticalLayout->addWidget(textArea);
}

void NewDialogWidget::setText(const QString &text)
{
    m_labelText->setText(text);
}

QString NewDialogWidget::text() const
{
    return m_labelText->text();
}

void NewDialogWidget::setTextFormat(Qt::TextFormat format)
{
    m_labelText->setTextFormat(format);
}

Qt::TextFormat NewDialogWidget::textFormat() const
{
    return m_labelText->textFormat();
}

void NewDialogWidget::setPixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull()) {
        m_labelIcon->clear();
        m_labelIcon->hide();
        return;
    }
    m_labelIcon->show();
    // The label's minimum and maximum pin it at 75x75. A pixmap larger in either direction is
    // scaled down with its aspect ratio kept, so 100x100 becomes 75x75; a smaller one is shown
    // unscaled.
    const QSize room = m_labelIcon->size();
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        m_labelIcon->setPixmap(scaledToFit(pixmap, room));
    else
        m_labelIcon->setPixmap(pixmap);
}

QPixmap NewDialogWidget::pixmap() const
{
    return m_labelIcon->pixmap(Qt::ReturnByValue);
}

void NewDialogWidget::onContentLabelTextLinkCliked(const QString &link)
{
    const QUrl url = openableUrl(link);
    if (url.isEmpty())
        return;
    QDesktopServices::openUrl(url);
    // Opening a link counts as pressing the main button, so a waiting exec() returns 1; an ignored
    // link leaves the dialog open.
    emit buttonClicked();
}

void NewDialogWidget::prepareMessageBox(
    NewDialogWidget *dialog, const QString &title, QWidget *owner)
{
    // With no owner given, the active window is taken; if there is none, the dialog opens centred
    // on the screen under the cursor.
    dialog->setOwnerWindow(owner ? owner : QApplication::activeWindow());
    dialog->setWindowModality(Qt::ApplicationModal);
    // With closing enabled, a close from the window system is accepted and ends exec() with 2; the
    // header's close button is hidden, but Esc still ends it with 2.
    dialog->setCloseEnabled(true);
    dialog->setLeftButtonVisible(false);
    dialog->setRightButtonVisible(false);
    dialog->setButtonText(tr("OK"));
    dialog->headerWidget()->setTitle(title);
    dialog->headerWidget()->setCloseButtonVisible(false);
    dialog->setMinimumWidth(650);
}

NewDialogWidget *NewDialogWidget::message(const QString &title, const QString &text,
    bool isError, Qt::TextFormat format, QWidget *owner)
{
    // Made without a parent, the dialog is a window of its own; it is returned unshown, and the
    // caller runs and deletes it.
    auto *dialog = new NewDialogWidget;
    prepareMessageBox(dialog, title, owner);
    dialog->setTextFormat(format);
    dialog->setText(text);
    const QIcon icon
        = IconCreater::create(isError ? QStringLiteral("error") : QStringLiteral("ok"), false);
    dialog->setPixmap(icon.pixmap(QSize(100, 100), QIcon::Normal, QIcon::Off));
    return dialog;
}

int NewDialogWidget::info(const QString &title, const QString &text, bool isError,
    Qt::TextFormat format, QWidget *owner)
{
    // The QPointer becomes null if the dialog is deleted while exec() waits, and deleting it then
    // does nothing.
    QPointer<NewDialogWidget> dialog = message(title, text, isError, format, owner);
    const int result = dialog->exec();
    delete dialog;
    return result;
}

QString NewDialogWidget::input(const QString &title, const QString &caption, QWidget *owner)
{
    QPointer<NewDialogWidget> dialog = new NewDialogWidget;
    prepareMessageBox(dialog, title, owner);
    auto *field = new LineEditInputFieldView;
    field->maket()->setCaption(caption);
    // Return in the field acts as the main button, so exec() returns 1 and the text is read.
    connect(field, &AbstractFieldView::returnPressed, dialog.data(), &NewBaseWidget::buttonClicked);
    dialog->m_verticalLayout->addWidget(field);
    field->setFocus();
    // Stays empty on Esc or close; on OK it holds the field's trimmed text, which is also empty
    // for blank input.
    QString result;
    // The field belongs to the dialog; a dialog deleted while waiting ends
    // exec() with 2, so the field is only read while it exists.
    if (dialog->exec() == 1)
        result = field->value().toString();
    delete dialog;
    return result;
}
