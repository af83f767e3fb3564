#include "widgettexts.h"

#include "tsfile.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QTextDocument>
#include <QWidget>

namespace {

const QSet<QString> &translatedSources()
{
    static const QSet<QString> sources = [] {
        QSet<QString> set;
        const TsFile file = readTsFile(QStringLiteral(RU_TS_PATH));
        for (const TsMessage &message : file.messages) {
            if (!message.translation.isEmpty() && message.translation != message.source)
                set.insert(message.source);
        }
        return set;
    }();
    return sources;
}

QStringList shownTexts(const QWidget *widget)
{
    QStringList texts { widget->toolTip() };
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        texts << label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        texts << button->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        texts << edit->placeholderText();
    if (widget->isWindow())
        texts << widget->windowTitle();
    return texts;
}

QList<const QWidget *> visibleWidgets(const QWidget *window)
{
    QList<const QWidget *> widgets { window };
    const auto children = window->findChildren<QWidget *>();
    for (const QWidget *child : children) {
        if (child->isVisibleTo(window))
            widgets << child;
    }
    return widgets;
}

// A label that shows its whole text in its tool tip shortens it on purpose.
bool isClipped(const QLabel *label)
{
    const QString text = label->text();
    if (text.isEmpty() || label->wordWrap() || text.contains(QLatin1Char('\n'))
        || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text)
        || label->toolTip() == Qt::convertFromPlainText(text))
        return false;
    const int room = label->contentsRect().width() - 2 * label->margin();
    return label->fontMetrics().horizontalAdvance(text) > room;
}

// A button cuts its text when text and icon together are wider than the
// button.
bool isClipped(const QAbstractButton *button)
{
    const QString text = button->text();
    if (text.isEmpty())
        return false;
    const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width();
    return button->fontMetrics().horizontalAdvance(text) + iconWidth > button->width();
}

// A form scrolls sideways when a caption or field is wider than the form.
bool isCutAcross(const QAbstractScrollArea *area)
{
    return area && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn
        && area->horizontalScrollBar()->isVisibleTo(area);
}

}

namespace WidgetTexts {

void settleLayouts()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QStringList englishLeft(const QWidget *window)
{
    QStringList found;
    for (const QWidget *widget : visibleWidgets(window)) {
        for (const QString &text : shownTexts(widget)) {
            if (translatedSources().contains(text))
                found << widget->objectName() + QStringLiteral(": ") + text;
        }
    }
    return found;
}

QStringList englishLines(const QString &text)
{
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        for (const QString &source : translatedSources()) {
            const bool isPrefix = source.endsWith(QLatin1Char(' ')) && line.startsWith(source);
            if (line == source || isPrefix)
                found << line;
        }
    }
    return found;
}

QStringList clipped(const QWidget *window)
{
    QStringList found;
    for (const QWidget *widget : visibleWidgets(window)) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (label && isClipped(label))
            found << widget->objectName() + QStringLiteral(": ") + label->text();
        if (button && isClipped(button))
            found << widget->objectName() + QStringLiteral(": ") + button->text();
        if (isCutAcross(qobject_cast<const QAbstractScrollArea *>(widget)))
            found << widget->objectName() + QStringLiteral(": content wider than its view");
    }
    return found;
}

}
