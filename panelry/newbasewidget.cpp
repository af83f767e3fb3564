#include "panelry/newbasewidget.h"

#include "panelry/formhelpers.h"
#include "panelry/newheaderwidget.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpacerItem>
#include <QStackedWidget>

namespace {

// Space between the main button and the side buttons under it.
constexpr int BottomRowGap = 20;

QPushButton *sideButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(185, 40);
    button->setMaximumSize(QWIDGETSIZE_MAX, 40);
    return button;
}

} // namespace

NewBaseWidget::NewBaseWidget(QWidget *parent) : QFrame(parent, Qt::FramelessWindowHint)
{
    setupForm();

    m_escShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_escShortcut, &QShortcut::activated, this, &NewBaseWidget::closeClicked);

    m_header = new NewHeaderWidget(m_layoutHeader->parentWidget());
    m_header->installEventFilter(this);
    m_layoutHeader->addWidget(m_header);
    connect(m_header, &NewHeaderWidget::closeClicked, this, &NewBaseWidget::closeClicked);

    m_pushButton->installEventFilter(this);
    connect(m_pushButton, &QPushButton::clicked, this, &NewBaseWidget::buttonClicked);
    connect(m_pushButtonLeft, &QPushButton::clicked, this, &NewBaseWidget::leftButtonClicked);
    connect(m_pushButtonRight, &QPushButton::clicked, this, &NewBaseWidget::rightButtonClicked);

    setAttribute(Qt::WA_TranslucentBackground);
}

void NewBaseWidget::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BaseWidget"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    QWidget *widgetHeader = createNamedWidget("widgetHeader", this);
    m_layoutHeader = createNamedRowLayout(widgetHeader, "layoutHeader");
    QWidget *widgetContent = createNamedWidget("widgetContent", this);
    m_layoutContent = createNamedRowLayout(widgetContent, "layoutContent");

    grid->addWidget(widgetHeader, 0, 0);
    grid->addWidget(widgetContent, 1, 0);
    grid->addWidget(setupButtonPages(), 2, 0);
    grid->addLayout(setupBottomRow(), 3, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
}

QWidget *NewBaseWidget::setupButtonPages()
{
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    // The first page joins the stack while still empty: the stack shows it
    // at once, which would otherwise lay out its button before the button
    // has a text.
    m_pageNoWaitState = createNamedWidget("pageNoWaitState", m_stackedWidget);
    m_stackedWidget->addWidget(m_pageNoWaitState);
    m_pushButton = new QPushButton(m_pageNoWaitState);
    m_pushButton->setObjectName(QStringLiteral("pushButton"));
    m_pushButton->setMinimumSize(0, 80);
    m_pushButton->setMaximumSize(QWIDGETSIZE_MAX, 80);
    createNamedRowLayout(m_pageNoWaitState, "layoutPageNoWaitState")->addWidget(m_pushButton);

    m_pageWaitState = createNamedWidget("pageWaitState", m_stackedWidget);
    m_labelWait = new QLabel(m_pageWaitState);
    m_labelWait->setObjectName(QStringLiteral("labelWait"));
    m_labelWait->setMinimumSize(0, 80);
    m_labelWait->setMaximumSize(QWIDGETSIZE_MAX, 80);
    m_labelWait->setAlignment(Qt::AlignCenter);
    createNamedRowLayout(m_pageWaitState, "layoutPageWaitState")->addWidget(m_labelWait);
    m_stackedWidget->addWidget(m_pageWaitState);
    return m_stackedWidget;
}

QHBoxLayout *NewBaseWidget::setupBottomRow()
{
    m_layoutBottom = new QHBoxLayout;
    m_layoutBottom->setObjectName(QStringLiteral("layoutBottom"));
    m_layoutBottom->setSpacing(0);
    m_layoutBottom->setContentsMargins(-1, BottomRowGap, -1, -1);
    m_pushButtonLeft = sideButton(this, "pushButtonLeft");
    m_pushButtonRight = sideButton(this, "pushButtonRight");
    m_layoutBottom->addWidget(m_pushButtonLeft);
    m_layoutBottom->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_layoutBottom->addWidget(m_pushButtonRight);
    return m_layoutBottom;
}

// The gap above the side buttons stays only while one of them is shown.
void NewBaseWidget::updateBottomRow()
{
    const bool shown = !m_pushButtonLeft->isHidden() || !m_pushButtonRight->isHidden();
    m_layoutBottom->setContentsMargins(-1, shown ? BottomRowGap : 0, -1, -1);
}

NewHeaderWidget *NewBaseWidget::headerWidget()
{
    return m_header;
}

void NewBaseWidget::setContentWidget(QWidget *widget)
{
    if (m_contentWidget) {
        qWarning("NewBaseWidget: Content widget is already exists");
        return;
    }
    m_contentWidget = widget;
    if (widget)
        m_layoutContent->addWidget(widget);
}

void NewBaseWidget::setCloseEnabled(bool enabled)
{
    m_closeEnabled = enabled;
}

void NewBaseWidget::setEscCloseEnabled(bool enabled)
{
    m_escShortcut->setEnabled(enabled);
    m_escCloseEnabled = enabled;
}

void NewBaseWidget::setWaitStateEnabled(bool enabled)
{
    m_stackedWidget->setCurrentWidget(enabled ? m_pageWaitState : m_pageNoWaitState);
    setEnabled(!enabled);
    if (enabled)
        waitMovie()->start();
    else if (m_waitMovie)
        m_waitMovie->stop();
}

// Most frames never wait, so the animation is only read once the wait
// state is first entered.
QMovie *NewBaseWidget::waitMovie()
{
    if (!m_waitMovie) {
        m_waitMovie = new QMovie(this);
        m_waitMovie->setFileName(m_waitPicture);
        m_waitMovie->setScaledSize(QSize(60, 60));
        m_labelWait->setMovie(m_waitMovie);
    }
    return m_waitMovie;
}

bool NewBaseWidget::isWaitStateEnabled() const
{
    return !isEnabled();
}

void NewBaseWidget::setWaitPicture(const QString &fileName)
{
    m_waitPicture = fileName;
    if (!m_waitMovie)
        return;
    const bool running = m_waitMovie->state() == QMovie::Running;
    m_waitMovie->stop();
    m_waitMovie->setFileName(fileName);
    if (running)
        m_waitMovie->start();
}

void NewBaseWidget::setButtonText(const QString &text)
{
    m_pushButton->setText(text);
}

QString NewBaseWidget::buttonText() const
{
    return m_pushButton->text();
}

void NewBaseWidget::setLeftButtonText(const QString &text)
{
    m_pushButtonLeft->setText(text);
}

QString NewBaseWidget::leftButtonText() const
{
    return m_pushButtonLeft->text();
}

void NewBaseWidget::setRightButtonText(const QString &text)
{
    m_pushButtonRight->setText(text);
}

QString NewBaseWidget::rightButtonText() const
{
    return m_pushButtonRight->text();
}

void NewBaseWidget::setButtonEnabled(bool enabled)
{
    m_pushButton->setEnabled(enabled);
}

bool NewBaseWidget::isButtonEnabled() const
{
    return m_pushButton->isEnabled();
}

void NewBaseWidget::setLeftButtonEnabled(bool enabled)
{
    m_pushButtonLeft->setEnabled(enabled);
}

bool NewBaseWidget::isLeftButtonEnabled() const
{
    return m_pushButtonLeft->isEnabled();
}

void NewBaseWidget::setRightButtonEnabled(bool enabled)
{
    m_pushButtonRight->setEnabled(enabled);
}

bool NewBaseWidget::isRightButtonEnabled()
{
    return m_pushButtonRight->isEnabled();
}

void NewBaseWidget::setLeftButtonVisible(bool visible)
{
    m_pushButtonLeft->setVisible(visible);
    updateBottomRow();
}

bool NewBaseWidget::leftButtonIsVisible() const
{
    return m_pushButtonLeft->isVisible();
}

void NewBaseWidget::setRightButtonVisible(bool visible)
{
    m_pushButtonRight->setVisible(visible);
    updateBottomRow();
}

bool NewBaseWidget::rightButtonIsVisible() const
{
    return m_pushButtonRight->isVisible();
}

void NewBaseWidget::setButtonToolTip(const QString &toolTip)
{
    m_pushButton->setToolTip(toolTip);
}

QString NewBaseWidget::buttonToolTip() const
{
    return m_pushButton->toolTip();
}

void NewBaseWidget::setVisible(bool visible)
{
    if (visible && isWindow() && !testAttribute(Qt::WA_Moved)) {
        // Sized as it is about to be shown, so that its centre is known;
        // still a size of nobody's choosing.
        if (!testAttribute(Qt::WA_Resized)) {
            adjustSize();
            setAttribute(Qt::WA_Resized, false);
        }
        const QRect area = screenUnderCursor()->availableGeometry();
        placeCentred(area.center(), area);
    }
    QFrame::setVisible(visible);
}

// A window is sized before it is shown, from what its fields ask for while
// hidden; shown, they may ask for less, and the window would end in a blank
// band under its buttons. A window whose size nobody chose follows the
// height of its content.
bool NewBaseWidget::event(QEvent *event)
{
    const bool result = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest && isWindow() && isVisible()
        && !testAttribute(Qt::WA_Resized))
        fitHeightToContent();
    return result;
}

void NewBaseWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    placeButtonsAfterContent();
}

// The buttons are made before the content, and a content's fields are often
// added later still, so the buttons stand before them in the Tab order. In a
// window of its own Tab comes round to them after the last field. Inside
// another window (a form over the main window) Tab comes round to the frame
// itself first, and a frame whose focus goes to its first field hands it
// there: its buttons would never get the focus. So they are moved behind the
// content's last widget that takes the focus.
void NewBaseWidget::placeButtonsAfterContent()
{
    if (!m_contentWidget)
        return;
    QWidget *last = nullptr;
    for (QWidget *widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus && m_contentWidget->isAncestorOf(widget))
            last = widget;
    }
    if (!last)
        return;
    setTabOrder(last, m_pushButton);
    setTabOrder(m_pushButton, m_pushButtonLeft);
    setTabOrder(m_pushButtonLeft, m_pushButtonRight);
}

void NewBaseWidget::fitHeightToContent()
{
    const int needed = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    if (needed > 0 && needed != height())
        resize(width(), qMax(minimumHeight(), needed));
    setAttribute(Qt::WA_Resized, false);
}

QScreen *NewBaseWidget::screenUnderCursor() const
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

void NewBaseWidget::placeCentred(const QPoint &centre, const QRect &area)
{
    QRect placed(QPoint(), frameGeometry().size());
    placed.moveCenter(centre);
    placed.moveLeft(qMax(area.left(), qMin(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(qMax(area.top(), qMin(placed.top(), area.bottom() + 1 - placed.height())));
    move(placed.topLeft());
}

bool NewBaseWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pushButton && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            emit buttonClicked();
    } else if (watched == m_header) {
        dragHeader(event);
    }
    return QFrame::eventFilter(watched, event);
}

void NewBaseWidget::dragHeader(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_dragAnchor = static_cast<QMouseEvent *>(event)->globalPos();
        break;
    case QEvent::MouseMove:
        if (!m_dragAnchor.isNull()) {
            const QPoint current = static_cast<QMouseEvent *>(event)->globalPos();
            move(pos() + (current - m_dragAnchor));
            m_dragAnchor = current;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_dragAnchor = QPoint();
        break;
    default:
        break;
    }
}

void NewBaseWidget::closeEvent(QCloseEvent *event)
{
    if (m_closeEnabled)
        event->accept();
    else
        event->ignore();
}

// A translucent window has no background of its own; the frame gives it the
// background the style sheet sets for it, so that nothing around the side
// buttons is left unpainted.
void NewBaseWidget::paintEvent(QPaintEvent *event)
{
    if (isWindow()) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
    }
    QFrame::paintEvent(event);
}

void NewBaseWidget::forceClose()
{
    if (m_closeEnabled) {
        close();
        return;
    }
    m_closeEnabled = true;
    close();
    m_closeEnabled = false;
}
