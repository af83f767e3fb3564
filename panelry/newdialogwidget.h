#ifndef PANELRY_NEWDIALOGWIDGET_H
#define PANELRY_NEWDIALOGWIDGET_H

#include "panelry/newbasedialogwidget.h"

class QLabel;
class QVBoxLayout;

// Message dialog with an icon and a word-wrapped text; info() and input()
// are the program's message box and one-line input box. A text too long for
// the screen scrolls inside the dialog, above a button that stays in reach.
// The message boxes open over owner, the window they belong to (see
// NewBaseDialogWidget), by default the active window; with neither, centred
// on the screen.
class PANELRY_EXPORT NewDialogWidget : public NewBaseDialogWidget
{
    Q_OBJECT
public:
    explicit NewDialogWidget(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    // Qt::PlainText shows markup literally; use it for text that comes from
    // outside the program (server messages, downloaded files).
    void setTextFormat(Qt::TextFormat format);
    Qt::TextFormat textFormat() const;

    // A null pixmap hides the icon.
    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const;

    // The message box that info() runs, not yet shown, for a caller that
    // keeps hold of it while it waits; the caller runs exec() and deletes it.
    static NewDialogWidget *message(const QString &title, const QString &text, bool isError,
        Qt::TextFormat format = Qt::AutoText, QWidget *owner = nullptr);
    // Returns the exec() code: 1 for OK, 2 for Esc. Pass Qt::PlainText for
    // text from outside; the default keeps rich text and its links.
    static int info(const QString &title, const QString &text, bool isError,
        Qt::TextFormat format = Qt::AutoText, QWidget *owner = nullptr);
    // Asks for one line of text: the trimmed text after OK or Enter, a null
    // string after Esc or for a blank field.
    static QString input(const QString &title, const QString &caption, QWidget *owner = nullptr);

private slots:
    void onContentLabelTextLinkCliked(const QString &link);

private:
    void setupContent();
    static void prepareMessageBox(NewDialogWidget *dialog, const QString &title, QWidget *owner);

    QFrame *m_content = nullptr;
    QVBoxLayout *m_verticalLayout = nullptr;
    QLabel *m_labelIcon = nullptr;
    QLabel *m_labelText = nullptr;
};

#endif // PANELRY_NEWDIALOGWIDGET_H
