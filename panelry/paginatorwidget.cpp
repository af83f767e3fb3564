#include "panelry/paginatorwidget.h"

#include "panelry/formhelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <climits>

namespace {

QPushButton *navigationButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Counts and page numbers may come near the largest int: the page arithmetic
// is done in 64 bits, where it cannot overflow.
bool hasPageAfter(int page, int pages)
{
    return qint64(page) + 1 < pages;
}

} // namespace

PaginatorWidget::PaginatorWidget(
    int pageButtonCount, const QList<int> &perPageChoices, QWidget *parent)
    : QFrame(parent)
{
    setupForm();
    for (int choice : perPageChoices) {
        QPushButton *button = createButton(QString::number(choice));
        connect(button, &QPushButton::clicked, this, &PaginatorWidget::onPerPageButtonClicked);
        m_perPageButtons.append(button);
        m_layoutPerPageButtons->addWidget(button);
    }
    m_pageButtons.reserve(pageButtonCount);
    for (int i = 1; i <= pageButtonCount; ++i) {
        QPushButton *button = createButton(QString::number(i));
        connect(button, &QPushButton::clicked, this, &PaginatorWidget::onPageButtonClicked);
        m_pageButtons.append(button);
        m_layoutPageButtons->addWidget(button);
    }
    connect(m_pushButtonPrev, &QPushButton::clicked, this, &PaginatorWidget::onPrevClicked);
    connect(m_pushButtonNext, &QPushButton::clicked, this, &PaginatorWidget::onNextClicked);
}

void PaginatorWidget::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PaginatorWidget"));
    resize(711, 66);
    setWindowTitle(tr("Frame"));

    QHBoxLayout *layout = createNamedRowLayout(this, "horizontalLayout", 20);

    m_widgetNavigation = createNamedWidget("widgetNavigation");
    QHBoxLayout *navigation
        = createNamedRowLayout(m_widgetNavigation, "horizontalLayoutNavigation", 20);
    m_pushButtonPrev = navigationButton(tr("<< Prev"), "pushButtonPrev");
    QWidget *pageButtons = createNamedWidget("widgetPageButtons");
    m_layoutPageButtons = createNamedRowLayout(pageButtons, "horizontalLayoutPageButtons", 10);
    m_pushButtonNext = navigationButton(tr("Next >>"), "pushButtonNext");
    navigation->addWidget(m_pushButtonPrev);
    navigation->addWidget(pageButtons);
    navigation->addWidget(m_pushButtonNext);

    m_labelInfo = new QLabel(tr("TextLabel"));
    m_labelInfo->setObjectName(QStringLiteral("labelInfo"));
    m_labelInfo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_labelInfo->setMinimumSize(150, 0);
    m_labelInfo->setMaximumSize(150, QWIDGETSIZE_MAX);
    m_labelInfo->setAlignment(Qt::AlignCenter);

    m_widgetPerPage = createNamedWidget("widgetPerPage");
    QHBoxLayout *perPage = createNamedRowLayout(m_widgetPerPage, "horizontalLayoutPerPage", 20);
    auto *labelPerPage = new QLabel(tr("Per page:"));
    labelPerPage->setObjectName(QStringLiteral("labelPerPage"));
    labelPerPage->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    QWidget *perPageButtons = createNamedWidget("widgetPerPageButtons");
    m_layoutPerPageButtons
        = createNamedRowLayout(perPageButtons, "horizontalLayoutPerPageButtons", 10);
    perPage->addWidget(labelPerPage);
    perPage->addWidget(perPageButtons);

    layout->addWidget(m_widgetNavigation);
    layout->addWidget(m_labelInfo);
    layout->addWidget(m_widgetPerPage);
}

int PaginatorWidget::countPage() const
{
    if (m_currentPerPage == 0)
        return 0;
    const qint64 count = m_count;
    const qint64 pages = count / m_currentPerPage + (count % m_currentPerPage != 0 ? 1 : 0);
    return int(std::clamp<qint64>(pages, INT_MIN, INT_MAX));
}

void PaginatorWidget::setCount(int count)
{
    m_count = count;
    rebuild();
}

void PaginatorWidget::setCurrentPage(int page)
{
    m_currentPage = page;
    rebuild();
}

void PaginatorWidget::setCurrentPerPage(int perPage)
{
    m_currentPerPage = perPage;
    rebuild();
}

void PaginatorWidget::clickNextPage()
{
    if (m_pushButtonNext->isEnabled() && m_pushButtonNext->isVisible())
        m_pushButtonNext->click();
}

void PaginatorWidget::clickPrevPage()
{
    if (m_pushButtonPrev->isEnabled() && m_pushButtonPrev->isVisible())
        m_pushButtonPrev->click();
}

void PaginatorWidget::showEvent(QShowEvent *event)
{
    // Enabled states and per-page choices are only refreshed while the bar
    // is on screen; catch up with numbers that were set while it was hidden.
    rebuild();
    QFrame::showEvent(event);
}

QPushButton *PaginatorWidget::createButton(const QString &text) const
{
    auto *button = new QPushButton(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    return button;
}

void PaginatorWidget::setButtonSelected(QPushButton *button, bool selected) const
{
    restyleWithProperty(button, "selected", selected);
}

void PaginatorWidget::rebuild()
{
    const int pages = countPage();
    rebuildPageButtons(pages);
    rebuildNavigation(pages);
    rebuildPerPage();
    rebuildLabel();
}

void PaginatorWidget::rebuildPageButtons(int pages)
{
    const int buttonCount = m_pageButtons.size();
    qint64 first = std::max<qint64>(qint64(m_currentPage) - buttonCount / 2, 0);
    const qint64 last = first + buttonCount - 1;
    if (last >= pages)
        first = std::max<qint64>(qint64(pages) - buttonCount, 0);
    for (int i = 0; i < buttonCount; ++i) {
        const qint64 value = first + i;
        QPushButton *button = m_pageButtons.at(i);
        button->setText(QString::number(value + 1));
        button->setVisible(value < pages);
        setButtonSelected(button, value == m_currentPage);
    }
}

void PaginatorWidget::rebuildNavigation(int pages)
{
    m_widgetNavigation->setVisible(pages > 1);
    if (!m_widgetNavigation->isVisible())
        return;
    m_pushButtonPrev->setEnabled(m_currentPage > 0);
    m_pushButtonNext->setEnabled(hasPageAfter(m_currentPage, pages));
}

void PaginatorWidget::rebuildPerPage()
{
    if (m_perPageButtons.isEmpty())
        return;
    m_widgetPerPage->setVisible(buttonNumber(m_perPageButtons.first()) < m_count);
    if (!m_widgetPerPage->isVisible())
        return;
    QPushButton *lastButton = m_perPageButtons.last();
    for (QPushButton *button : qAsConst(m_perPageButtons)) {
        const int value = buttonNumber(button);
        // The largest choice always stays reachable, whatever the count.
        if (button != lastButton)
            button->setVisible(value < m_count);
        setButtonSelected(button, value == m_currentPerPage);
    }
}

void PaginatorWidget::rebuildLabel()
{
    qint64 from = 0;
    qint64 to = 0;
    if (m_count > 0) {
        const qint64 skipped = qint64(m_currentPerPage) * m_currentPage;
        from = skipped + 1;
        to = std::min<qint64>(skipped + m_currentPerPage, m_count);
    }
    m_labelInfo->setText(QStringLiteral("(%1-%2 / %3)").arg(from).arg(to).arg(m_count));
}

int PaginatorWidget::buttonNumber(const QObject *button)
{
    auto *pushButton = qobject_cast<const QPushButton *>(button);
    return pushButton ? pushButton->text().toInt() : 0;
}

void PaginatorWidget::onPrevClicked()
{
    if (m_currentPage > 0)
        emit pageClicked(m_currentPage - 1);
}

void PaginatorWidget::onNextClicked()
{
    if (hasPageAfter(m_currentPage, countPage()))
        emit pageClicked(m_currentPage + 1);
}

void PaginatorWidget::onPageButtonClicked()
{
    if (auto *button = qobject_cast<QPushButton *>(sender()))
        emit pageClicked(button->text().toInt() - 1);
}

void PaginatorWidget::onPerPageButtonClicked()
{
    if (auto *button = qobject_cast<QPushButton *>(sender()))
        emit perPageClicked(button->text().toInt());
}
