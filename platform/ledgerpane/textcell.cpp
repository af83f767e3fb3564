#include "platform/ledgerpane/textcell.h"

#include "client/servertext.h"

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

const QChar FirstStrongIsolate(0x2068);
const QChar PopDirectionalIsolate(0x2069);

bool opensIsolate(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2068;
}

// The text between a first strong isolate and its pop: it takes its own
// direction, and the pop ends every embedding or override it opened. An
// isolate the text opens is closed before, and a pop of its own that closes
// nothing is left out, so that the last pop is the one that matches.
QString isolated(const QString &text)
{
    QString result(FirstStrongIsolate);
    result.reserve(text.size() + 2);
    int open = 0;
    for (const QChar c : text) {
        if (c == PopDirectionalIsolate && open == 0)
            continue;
        open += opensIsolate(c) ? 1 : (c == PopDirectionalIsolate ? -1 : 0);
        result += c;
    }
    return result + QString(open + 1, PopDirectionalIsolate);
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

void TextCell::setBound(int characters)
{
    m_bound = characters;
    m_bounded = ServerText::readable(m_text, m_bound);
    update();
}

void TextCell::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_bounded = ServerText::readable(m_text, m_bound);
    update();
}

QString TextCell::shownText() const
{
    return fontMetrics().elidedText(oneLine(m_bounded), Qt::ElideRight, contentsRect().width());
}

QString TextCell::laidOutText() const
{
    return isolated(shownText());
}

bool TextCell::isCut() const
{
    return m_bounded != m_text || shownText() != oneLine(m_bounded);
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
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, laidOutText());
}

// The text up to the bound is asked for only when a tool tip is due. A tool
// tip takes text that looks like markup for markup: outside text goes as
// escaped.
bool TextCell::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    if (isCut())
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
            Qt::convertFromPlainText(m_bounded), this);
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
