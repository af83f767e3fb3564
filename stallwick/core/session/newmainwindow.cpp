#include "stallwick/core/session/newmainwindow.h"

#include "panelry/animatonsliderwidget.h"
#include "panelry/iconcreater.h"
#include "panelry/paginatorwidget.h"
#include "stallwick/core/session/windowblur.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// How long the window's size must stay put before the overlay's picture is
// taken afresh.
constexpr int ResizeSettleMs = 150;

template<class Layout> Layout *namedLayout(QWidget *owner, const char *name, int spacing)
{
    auto *layout = new Layout(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

template<class Widget> Widget *namedWidget(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

template<class Button> Button *headerButton(QWidget *parent, const char *name)
{
    auto *button = namedWidget<Button>(parent, name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

NewMainWindow::NewMainWindow(QWidget *content, QWidget *paginator, QWidget *parent)
    : QFrame(parent), m_content(content)
{
    setupForm();
    m_verticalLayoutContent->addWidget(content);
    setupIcons();
    paginator->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_layoutPaginator->addWidget(paginator);

    m_overlay = new AnimatonSliderWidget(this);
    m_overlay->setObjectName(QStringLiteral("AnimatonSliderWidget"));
    m_overlay->hide();
    m_settleTimer = new QTimer(this);
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(ResizeSettleMs);
    connect(m_settleTimer, &QTimer::timeout, this, &NewMainWindow::onResizeSettled);

    setTabOrder(content, m_lineEditSearch);
    m_lineEditSearch->installEventFilter(this);
    retranslate();
    setupShortcuts(paginator);
    m_pushButtonOpenSettings->hide();
    connectHeader();
}

void NewMainWindow::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("NewMainWindow"));
    resize(437, 90);
    m_verticalLayoutMainWindow = namedLayout<QVBoxLayout>(this, "verticalLayoutMainWindow", 25);
    setupHeader();
    m_frameContent = namedWidget<QFrame>(this, "frameContent");
    m_verticalLayoutContent = namedLayout<QVBoxLayout>(m_frameContent, "verticalLayoutContent", 0);
    m_verticalLayoutMainWindow->addWidget(m_frameContent);
    m_frameBottom = namedWidget<QFrame>(this, "frameBottom");
    m_layoutPaginator = namedLayout<QHBoxLayout>(m_frameBottom, "layoutPaginator", 0);
    m_verticalLayoutMainWindow->addWidget(m_frameBottom);
}

void NewMainWindow::setupHeader()
{
    m_frameHeader = namedWidget<QFrame>(this, "frameHeader");
    m_frameHeader->setMinimumSize(0, 40);
    m_frameHeader->setMaximumSize(QWIDGETSIZE_MAX, 40);
    auto *header = namedLayout<QHBoxLayout>(m_frameHeader, "horizontalLayoutHeader", 20);

    m_frameSearch = namedWidget<QFrame>(m_frameHeader, "frameSearch");
    auto *search = namedLayout<QHBoxLayout>(m_frameSearch, "horizontalLayoutSearch", 12);
    m_toolButtonOpenSearch = namedWidget<QToolButton>(m_frameSearch, "toolButtonOpenSearch");
    m_toolButtonOpenSearch->setFocusPolicy(Qt::NoFocus);
    m_lineEditSearch = namedWidget<QLineEdit>(m_frameSearch, "lineEditSearch");
    m_lineEditSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_lineEditSearch->setStyleSheet(QStringLiteral("border: none;"));
    m_toolButtonClearSearch = headerButton<QToolButton>(m_frameSearch, "toolButtonClearSearch");
    m_toolButtonClearSearch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    search->addWidget(m_toolButtonOpenSearch);
    search->addWidget(m_lineEditSearch);
    search->addWidget(m_toolButtonClearSearch);
    header->addWidget(m_frameSearch);

    m_pushButtonOpenSettings = headerButton<QPushButton>(m_frameHeader, "pushButtonOpenSettings");
    m_pushButtonOpenSettings->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_pushButtonOpenSettings->setIcon(QIcon::fromTheme(QStringLiteral("settings")));
    m_pushButtonOpenSettings->setIconSize(QSize(40, 30));
    header->addWidget(m_pushButtonOpenSettings);
    m_toolButtonOpenSmartCard
        = headerButton<QToolButton>(m_frameHeader, "toolButtonOpenSmartCard");
    header->addWidget(m_toolButtonOpenSmartCard);
    m_pushButtonAddPoint = headerButton<QPushButton>(m_frameHeader, "pushButtonAddPoint");
    m_pushButtonAddPoint->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_pushButtonAddPoint->setMinimumSize(150, 0);
    header->addWidget(m_pushButtonAddPoint);
    m_verticalLayoutMainWindow->addWidget(m_frameHeader);
}

void NewMainWindow::setupIcons()
{
    m_toolButtonOpenSearch->setIcon(IconCreater::create(QStringLiteral("search"), false));
    m_toolButtonOpenSearch->setAutoRaise(false);
    m_toolButtonClearSearch->setIcon(IconCreater::create(QStringLiteral("close"), false));
    m_toolButtonClearSearch->setAutoRaise(true);
    m_toolButtonClearSearch->hide();
    m_toolButtonOpenSmartCard->setIcon(IconCreater::create(QStringLiteral("card"), false));
    m_toolButtonOpenSmartCard->setAutoRaise(true);
}

void NewMainWindow::setupShortcuts(QWidget *paginator)
{
    auto *pages = qobject_cast<PaginatorWidget *>(paginator);
    m_paginator = pages;
    const auto add = [this](const char *keys, QWidget *owner) {
        auto *shortcut = new QShortcut(QKeySequence(QLatin1String(keys)), owner);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        m_shortcuts.append(shortcut);
        return shortcut;
    };
    connect(add("Ctrl+N", this), &QShortcut::activated, this, &NewMainWindow::addPointClicked);
    connect(add("Ctrl+F", this), &QShortcut::activated, m_lineEditSearch,
        [this] { m_lineEditSearch->setFocus(Qt::ShortcutFocusReason); });
    connect(add("ESC", m_lineEditSearch), &QShortcut::activated, this,
        &NewMainWindow::onEscapePressed);
    QShortcut *previous = add("Ctrl+Left", this);
    QShortcut *next = add("Ctrl+Right", this);
    if (pages) {
        connect(previous, &QShortcut::activated, pages, &PaginatorWidget::clickPrevPage);
        connect(next, &QShortcut::activated, pages, &PaginatorWidget::clickNextPage);
    }
}

void NewMainWindow::connectHeader()
{
    connect(m_lineEditSearch, &QLineEdit::returnPressed, this,
        &NewMainWindow::onLineEditSearchReturnEntered);
    connect(m_lineEditSearch, &QLineEdit::textChanged, this,
        &NewMainWindow::onLineEditSearchTextChanged);
    connect(m_toolButtonClearSearch, &QToolButton::clicked, this,
        &NewMainWindow::onButtonClearSearchClicked);
    connect(m_pushButtonAddPoint, &QPushButton::clicked, this, &NewMainWindow::addPointClicked);
    connect(m_pushButtonOpenSettings, &QPushButton::clicked, this,
        &NewMainWindow::openSettingsClicked);
    connect(m_toolButtonOpenSmartCard, &QToolButton::clicked, this,
        &NewMainWindow::openSmartCardClicked);
}

void NewMainWindow::retranslate()
{
    m_pushButtonOpenSettings->setToolTip(tr("Open settings form"));
    m_toolButtonOpenSmartCard->setToolTip(tr("Open smar-card form"));
    m_pushButtonAddPoint->setText(tr("Create point"));
    m_lineEditSearch->setPlaceholderText(tr("Point title, point id"));
}

QString NewMainWindow::searchText() const
{
    return m_lineEditSearch->text();
}

void NewMainWindow::setSmartCardButtonVisible(bool visible)
{
    m_toolButtonOpenSmartCard->setVisible(visible);
}

void NewMainWindow::showMaximizedOnScreen()
{
    const QRect available = screen()->availableGeometry();
    const QSize needed = minimumSizeHint();
    m_lineEditSearch->setFocus(Qt::OtherFocusReason);
    if (available.width() >= needed.width() && available.height() >= needed.height()) {
        setGeometry(available);
        showMaximized();
    } else {
        setGeometry(QRect(available.topLeft(), available.size().expandedTo(needed)));
        show();
    }
    activateWindow();
}

void NewMainWindow::setBusy(bool busy)
{
    if (busy) {
        if (isEnabled())
            m_focusKeeper.note(this);
        setEnabled(false);
        return;
    }
    setEnabled(true);
    m_focusKeeper.giveBack(m_lineEditSearch);
}

void NewMainWindow::setCentralWidget(QWidget *widget, bool deleteOnRemove)
{
    if (!m_overlay->isVisible() && widget)
        coverWithOverlay();
    m_formShown = widget != nullptr;
    setListEnabled(!widget);
    if (!widget) {
        m_settleTimer->stop();
        m_frameContent->show();
    }
    m_overlay->setWidget(widget, deleteOnRemove);
    if (widget)
        widget->setFocus(Qt::OtherFocusReason);
    else
        m_content->setFocus(Qt::OtherFocusReason);
}

// The overlay covers the window, over a blurred picture of the window as it
// looks without the overlay. The keyboard stays where it was in the overlay.
void NewMainWindow::coverWithOverlay()
{
    m_settleTimer->stop();
    QPointer<QWidget> focus = m_overlay->isAncestorOf(focusWidget()) ? focusWidget() : nullptr;
    m_overlay->hide();
    m_frameContent->show();
    const QPixmap picture = grab();
    m_blurredPicture = WindowBlur::reducedAndBlurred(picture.toImage());
    m_overlay->setBackground(
        WindowBlur::stretched(m_blurredPicture, picture.size(), picture.devicePixelRatioF()));
    m_overlay->setFixedSize(size());
    m_overlay->show();
    m_overlay->raise();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// While the window is being resized the overlay stretches the blurred
// picture it has; the window is grabbed and blurred afresh once, when the
// resizing has stopped. An overlay that is closing keeps covering the
// window until its animation ends, and the list it uncovers then is the one
// the close switched on: it stays shown, and no new picture is taken.
void NewMainWindow::stretchOverlay(const QSize &size)
{
    // The list is not laid out anew at every step under a shown form.
    if (m_formShown)
        m_frameContent->hide();
    const qreal ratio = devicePixelRatioF();
    m_overlay->setBackground(WindowBlur::stretched(m_blurredPicture, size * ratio, ratio));
    m_overlay->setFixedSize(size);
    m_settleTimer->start();
}

// The picture is taken of the window as it looked when the overlay opened,
// with the list switched on.
void NewMainWindow::onResizeSettled()
{
    if (!m_overlay->isVisible() || !m_formShown)
        return;
    setListEnabled(true);
    coverWithOverlay();
    setListEnabled(false);
}

void NewMainWindow::setListEnabled(bool enabled)
{
    m_frameHeader->setEnabled(enabled);
    m_frameContent->setEnabled(enabled);
    m_frameBottom->setEnabled(enabled);
    for (QShortcut *shortcut : qAsConst(m_shortcuts))
        shortcut->setEnabled(enabled);
}

void NewMainWindow::onLineEditSearchReturnEntered()
{
    emit searchClicked(m_lineEditSearch->text());
}

void NewMainWindow::onLineEditSearchTextChanged(QString text)
{
    m_toolButtonClearSearch->setVisible(!text.isEmpty());
}

void NewMainWindow::onButtonClearSearchClicked()
{
    m_lineEditSearch->clear();
    emit searchClicked(m_lineEditSearch->text());
}

void NewMainWindow::onEscapePressed()
{
    if (!m_lineEditSearch->text().isEmpty())
        m_lineEditSearch->clear();
    else
        m_content->setFocus(Qt::OtherFocusReason);
}

// In the search box, where the keyboard is after a search, Ctrl+Left and
// Ctrl+Right turn the page as everywhere in the window, in place of moving
// the cursor by a word.
bool NewMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEditSearch && event->type() == QEvent::KeyPress && m_paginator) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool control = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (control && key->key() == Qt::Key_Left) {
            m_paginator->clickPrevPage();
            return true;
        }
        if (control && key->key() == Qt::Key_Right) {
            m_paginator->clickNextPage();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

bool NewMainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QFrame::event(event);
}

void NewMainWindow::resizeEvent(QResizeEvent *event)
{
    if (m_overlay->isVisible())
        stretchOverlay(event->size());
    event->accept();
}
