#include "platform/ledgerpane/formview.h"

#include "panelry/abstractfieldview.h"
#include "panelry/abstractmaketfieldview.h"
#include "panelry/contentscrollarea.h"
#include "panelry/fieldviewwatcher.h"
#include "panelry/fieldviewwatchergroup.h"
#include "panelry/fielviewnavigationgroup.h"
#include "platform/ledgerpane/viewnames.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

FormView::FormView(QWidget *parent) : NewBaseWidget(parent)
{
    setLeftButtonVisible(false);
    setRightButtonVisible(false);
    setMinimumWidth(560);

    // In a window shorter than the form the fields scroll, each at its
    // height, and the one with the keyboard is scrolled into view.
    auto *scrollArea = new ContentScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollAreaFields"));
    auto *fields = new QFrame(scrollArea);
    fields->setObjectName(QStringLiteral("frameFields"));
    m_fieldsLayout = new QVBoxLayout(fields);
    m_fieldsLayout->setObjectName(QStringLiteral("layoutFields"));
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_fieldsLayout->setSpacing(10);
    m_labelError = new QLabel(fields);
    m_labelError->setObjectName(QStringLiteral("labelError"));
    m_labelError->setTextFormat(Qt::PlainText);
    m_labelError->setWordWrap(true);
    m_labelError->hide();
    m_fieldsLayout->addWidget(m_labelError);
    scrollArea->setWidget(fields);
    setContentWidget(scrollArea);

    m_watchers = new FieldViewWatcherGroup(this);
    m_navigation = new FielViewNavigationGroup(this);
    connect(m_watchers, &FieldViewWatcherGroup::stageChanged, this, &FormView::updateButton);
    connect(m_navigation, &FielViewNavigationGroup::finished, this, &FormView::onButtonClicked);
    connect(this, &NewBaseWidget::buttonClicked, this, &FormView::onButtonClicked);
    connect(this, &NewBaseWidget::closeClicked, this, &FormView::onCloseClicked);
}

void FormView::setWaitStateEnabled(bool enabled)
{
    NewBaseWidget::setWaitStateEnabled(enabled);
}

QWidget *FormView::widget()
{
    return this;
}

void FormView::showError(const char *source)
{
    m_errorSource = source;
    showErrorText();
}

void FormView::showErrorText()
{
    m_labelError->setText(m_errorSource ? ViewNames::listText(m_errorSource) : QString());
    m_labelError->setVisible(m_errorSource);
}

QString FormView::errorText() const
{
    return m_labelError->text();
}

void FormView::addField(AbstractFieldView *field)
{
    // Above the error line.
    m_fieldsLayout->insertWidget(m_fieldsLayout->count() - 1, field);
    // The form's focus goes to its first field that takes input.
    QWidget *editor = field->focusProxy();
    if (!focusProxy() && editor && editor->focusPolicy() != Qt::NoFocus)
        setFocusProxy(field);
}

FieldViewWatcher *FormView::watchField(AbstractFieldView *field, AbstractValidator *validator,
    const QVariant &sourceValue, bool compare)
{
    auto *watcher = compare ? new FieldViewWatcher(field, validator, sourceValue, true, this)
                            : new FieldViewWatcher(field, validator, true, this);
    m_watchers->addFieldWatcher(watcher);
    m_navigation->addFieldWatcher(watcher);
    return watcher;
}

void FormView::navigateField(AbstractFieldView *field)
{
    m_navigation->addFieldWatcher(new FieldViewWatcher(field, true, this));
}

void FormView::setFieldPresent(
    AbstractFieldView *field, FieldViewWatcher *watcher, bool present)
{
    field->setVisible(present);
    watcher->setEnabled(present);
}

bool FormView::canAccept() const
{
    return true;
}

QString FormView::disabledButtonToolTip() const
{
    return QString();
}

void FormView::updateButton()
{
    const bool enabled = m_watchers->state().valid && canAccept();
    setButtonEnabled(enabled);
    setButtonToolTip(enabled ? QString() : disabledButtonToolTip());
}

void FormView::onButtonClicked()
{
    if (isWaitStateEnabled() || !isButtonEnabled())
        return;
    emit accepted();
}

void FormView::onCloseClicked()
{
    if (!isWaitStateEnabled())
        emit closeRequested();
}

void FormView::changeEvent(QEvent *event)
{
    NewBaseWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        retranslateMessages();
        showErrorText();
    }
}

// The watchers leave a message shown under a field as it was; shown ones
// are replaced by their new wording here.
void FormView::retranslateMessages()
{
    m_watchers->updateValidatorDescription();
    const auto messages = m_watchers->validatorDescriptionList();
    for (const auto &message : messages) {
        AbstractMaketFieldView *maket = message.first->maket();
        if (!maket->description().isEmpty())
            maket->setDescription(message.second);
    }
    updateButton();
}
