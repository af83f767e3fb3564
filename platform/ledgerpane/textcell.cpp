#include "platform/ledgerpane/textcell.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Line breaks in outside text would draw a second line; one line it is.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

} // namespace

TextCell::TextCell(const char *name, QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TextCell::setColumnWidth(int width)
{
    // The box layouts give an "ignored" width nothing, whatever its limits.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(width);
}

void TextCell::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QString TextCell::shownText() const
{
    return fontMetrics().elidedText(oneLine(m_text), Qt::ElideRight, contentsRect().width());
}

bool TextCell::isCut() const
{
    return !m_text.isEmpty() && shownText() != oneLine(m_text);
}

QSize TextCell::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(0, fontMetrics().height() + margins.top() + margins.bottom());
}

QSize TextCell::minimumSizeHint() const
{
    return sizeHint();
}

void TextCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

// The whole text is asked for only when a tool tip is due. A tool tip takes
// text that looks like markup for markup: outside text goes as escaped.
bool TextCell::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    if (isCut())
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
            Qt::convertFromPlainText(m_text), this);
    else
        QToolTip::hideText();
    return true;
}

void TextCell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
