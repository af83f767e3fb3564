#include "stallwick/smartcard/newsmartcardwindow.h"

#include "panelry/comboboxvariantfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "panelry/standardmaketfieldview.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/settings.h"

#include "platform/esdk2/cardcaller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString sequenceFrame(27, QLatin1Char('='));

const int logMinimumHeight = 320;

const char logStyleSheet[]
    = "margin-top: 10px; background-color: rgb(245,245,245); font-size: 14px";
const char cardWorkingStyleSheet[] = "color: #666666; font-size: 15px";
const char cardSilentStyleSheet[] = "color: red; font-size: 15px";
const int cardStateMovieSize = 24;
// In line with the captions of the fields above.
const int cardStateIndent = 25;

} // namespace

NewSmartCardWindow::NewSmartCardWindow(QWidget *parent) : NewBaseDialogWidget(parent)
{
    QWidget *content = buildContent();
    m_card = new KorvanePosSCard(this);
    connectCard();

    headerWidget()->setTitle(tr("Smart card"));
    setButtonText(tr("Read from smart card"));
    setLeftButtonVisible(false);
    setRightButtonVisible(false);
    setButtonEnabled(true);
    setContentWidget(content);
    setMinimumWidth(700);
    // Whoever gives the page the keyboard gives it to the PIN field.
    setFocusProxy(m_pinField);

    connect(this, &NewBaseWidget::buttonClicked, this, &NewSmartCardWindow::onButtonClicked);
}

NewSmartCardWindow::~NewSmartCardWindow() = default;

QWidget *NewSmartCardWindow::buildContent()
{
    m_readerField = new ComboBoxVariantFieldView();
    m_readerField->maket()->setCaption(tr("Card readers"));
    m_readerField->setPlaceholder(tr("Select a card reader"));

    m_pinField = new LineEditInputFieldView();
    m_pinField->maket()->setCaption(tr("PIN code"));
    connect(
        m_pinField, &AbstractFieldView::returnPressed, this, &NewSmartCardWindow::onButtonClicked);

    m_log = new QTextEdit();
    m_log->setStyleSheet(QLatin1String(logStyleSheet));
    m_log->setReadOnly(true);
    // A whole card sequence is some forty lines: show a good part of it.
    m_log->setMinimumHeight(logMinimumHeight);
    auto *logFrame = new StandardMaketFieldView(nullptr);
    logFrame->setCaption(tr("Log"));
    logFrame->setView(m_log);

    auto *content = new QWidget();
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 30, 30, 30);
    layout->addWidget(m_readerField);
    layout->addWidget(m_pinField);
    layout->addWidget(buildCardState());
    layout->addWidget(logFrame);
    return content;
}

// Shown while a card sequence runs: the wait animation and what the card does.
QWidget *NewSmartCardWindow::buildCardState()
{
    m_cardState = new QWidget();
    m_cardState->setObjectName(QStringLiteral("widgetCardState"));
    auto *animation = new QLabel();
    m_cardStateMovie = new QMovie(QStringLiteral(":/img/wait.gif"), QByteArray(), m_cardState);
    m_cardStateMovie->setScaledSize(QSize(cardStateMovieSize, cardStateMovieSize));
    animation->setMovie(m_cardStateMovie);
    m_cardStateText = new QLabel();
    m_cardStateText->setObjectName(QStringLiteral("labelCardState"));
    m_cardStateText->setTextFormat(Qt::PlainText);
    m_cardStateText->setWordWrap(true);
    auto *layout = new QHBoxLayout(m_cardState);
    layout->setContentsMargins(cardStateIndent, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(animation);
    layout->addWidget(m_cardStateText, 1);
    // Its room is kept while it is hidden: the log below does not move when
    // a sequence starts or ends, and stays scrolled to its end.
    QSizePolicy policy = m_cardState->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_cardState->setSizePolicy(policy);
    m_cardState->hide();
    showCardState();
    return m_cardState;
}

// The reader field is refilled before the page tells anybody of a reader.
void NewSmartCardWindow::connectCard()
{
    connect(m_card, &KorvanePosSCard::cardInserted, this,
        [this] { onReaderEvent(ReaderEvent::Changed); });
    connect(m_card, &KorvanePosSCard::cardRemoved, this,
        [this] { onReaderEvent(ReaderEvent::Changed); });
    connect(m_card, &KorvanePosSCard::readerArrived, this,
        [this] { onReaderEvent(ReaderEvent::Arrived); });
    connect(
        m_card, &KorvanePosSCard::readerGone, this, [this] { onReaderEvent(ReaderEvent::Gone); });
    connect(m_card, &KorvanePosSCard::currentAction, this, &NewSmartCardWindow::toLog);
    connect(m_card, &KorvanePosSCard::cardSilent, this, &NewSmartCardWindow::onCardSilent);
}

// The animation pauses while hidden: started again, it would read its
// picture anew.
void NewSmartCardWindow::showCardWorking(bool working)
{
    onCardSilent(false);
    m_cardState->setVisible(working);
    if (!working)
        m_cardStateMovie->setPaused(true);
    else if (m_cardStateMovie->state() == QMovie::NotRunning)
        m_cardStateMovie->start();
    else
        m_cardStateMovie->setPaused(false);
}

// A card that has not answered for a while is told with what the operator
// can do: taking the card out ends any wait for it.
void NewSmartCardWindow::onCardSilent(bool silent)
{
    if (silent == m_cardSilentShown)
        return;
    m_cardSilentShown = silent;
    showCardState();
}

void NewSmartCardWindow::showCardState()
{
    if (m_cardSilentShown) {
        m_cardStateText->setText(
            tr("The card has not answered for %1 seconds. Take the card out of the reader to "
               "stop waiting for it.")
                .arg(ESDK2::CardCaller::silenceMs / 1000));
        m_cardStateText->setStyleSheet(QLatin1String(cardSilentStyleSheet));
    } else {
        m_cardStateText->setText(tr("The card is working, please wait."));
        m_cardStateText->setStyleSheet(QLatin1String(cardWorkingStyleSheet));
    }
}

bool NewSmartCardWindow::isWriteMode() const
{
    return m_writeMode;
}

const CardUserData &NewSmartCardWindow::userData() const
{
    return m_data;
}

bool NewSmartCardWindow::isBusy() const
{
    return m_busy;
}

void NewSmartCardWindow::setWriteMode(int pointId, const QString &login, const QString &password,
    const QByteArray &key, bool signsWithKey)
{
    CardUserData data;
    data.pointId = QString::number(pointId);
    data.login = login;
    data.password = password;
    data.key = QString::fromUtf8(key);
    m_pendingData = data;
    m_pendingKey = key;
    m_pendingSignsWithKey = signsWithKey;
    m_pendingMode = PendingMode::Write;
    if (!m_busy)
        applyPendingMode();
}

void NewSmartCardWindow::setReadMode()
{
    m_pendingMode = PendingMode::Read;
    if (!m_busy)
        applyPendingMode();
}

void NewSmartCardWindow::applyPendingMode()
{
    const PendingMode mode = m_pendingMode;
    m_pendingMode = PendingMode::None;
    if (mode == PendingMode::Write)
        applyWriteMode();
    else if (mode == PendingMode::Read)
        applyReadMode();
}

void NewSmartCardWindow::applyWriteMode()
{
    m_log->clear();
    m_pinField->setValue(QString());
    m_data = m_pendingData;
    m_key = m_pendingKey;
    m_signsWithKey = m_pendingSignsWithKey;
    m_pendingData = CardUserData();
    m_pendingKey.clear();
    m_writeMode = true;
    setButtonText(tr("Write data to smart card"));
    QString data = tr("Data for save:") + QLatin1Char('\n') + summary(m_data, m_key.size());
    const QString keyLeftOut = keyLeftOutReason();
    if (!keyLeftOut.isEmpty())
        data += tr("The key will not be written: %1.").arg(keyLeftOut);
    toLog(data);
    updateReaders();
}

void NewSmartCardWindow::applyReadMode()
{
    m_log->clear();
    m_data.pointId.clear();
    m_data.login.clear();
    m_data.password.clear();
    m_data.pin = m_pinField->value().toString();
    m_writeMode = false;
    setButtonText(tr("Read from smart card"));
    updateReaders();
}

// The key itself is never shown, only its length.
QString NewSmartCardWindow::summary(const CardUserData &data, int keyBytes) const
{
    return tr("Point ID:\t%1\nLogin:\t%2\nKey:\t%3\n")
        .arg(data.pointId, data.login, tr("%1 bytes").arg(keyBytes));
}

void NewSmartCardWindow::onReaderEvent(ReaderEvent readerEvent)
{
    if (m_busy) {
        m_pendingReaderEvents << readerEvent;
        return;
    }
    updateReaders();
    if (readerEvent == ReaderEvent::Arrived)
        emit readerArrived();
    else if (readerEvent == ReaderEvent::Gone)
        emit readerGone();
}

void NewSmartCardWindow::updateReaders()
{
    const QString previous = m_readerField->currentText();
    m_readerField->clearValues();
    m_readers = m_card->readers();
    int selected = -1;
    for (int i = 0; i < m_readers.size(); ++i) {
        const KorvanePosSCard::ReaderInfo &reader = m_readers[i];
        m_readerField->addValue(QString::number(i), reader.name);
        if (reader.name == previous)
            selected = i;
        else if (reader.cardInserted && reader.isAcos && selected == -1)
            selected = i;
    }
    m_readerField->setValue(selected == -1 ? QVariant() : QVariant(QString::number(selected)));
}

bool NewSmartCardWindow::selectedReaderUsable() const
{
    if (m_readerField->isEmpty())
        return false;
    bool ok = false;
    const int index = m_readerField->value().toInt(&ok);
    if (!ok || index < 0 || index >= m_readers.size())
        return false;
    return m_readers[index].cardInserted && m_readers[index].isAcos;
}

// Card contents are shown as they are: the log takes plain text only. While a
// sequence runs, each line is shown at once.
void NewSmartCardWindow::toLog(QString text)
{
    QTextCursor cursor(m_log->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_log->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
    if (m_busy)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void NewSmartCardWindow::onButtonClicked()
{
    if (m_busy)
        return;
    m_busy = true;
    m_focusKeeper.note(this);
    setControlsEnabled(false);
    runAction();
    finishBusy();
}

void NewSmartCardWindow::runAction()
{
    if (!selectedReaderUsable()) {
        showError(tr("Reader error"), tr("Insert card ACOS to the selected card reader"));
        return;
    }
    m_data.pin = m_pinField->value().toString();
    if (m_writeMode)
        writeCard();
    else
        readCard();
}

void NewSmartCardWindow::writeCard()
{
    const QString error = KorvanePosSCard::checkUserData(m_data);
    if (!error.isEmpty()) {
        showError(tr("PIN error"), tr("Error in user data: ") + error);
        return;
    }
    toLog(sequenceFrame);
    m_card->setProfilePath(cardProfilePath());
    showCardWorking(true);
    const bool written = m_card->writeUserData(
        m_readerField->currentText(), m_data, DataFolder().pinsFilePath(), m_key.size());
    showCardWorking(false);
    toLog(sequenceFrame);
    const QString keyLeftOut = keyLeftOutReason();
    if (!written)
        showError(tr("Smart card"), m_card->lastError());
    else if (!keyLeftOut.isEmpty())
        showError(tr("Smart card"),
            tr("The data was written to the card without the key: %1.").arg(keyLeftOut));
}

// Why the card will carry no key, empty when it carries the one handed over.
// The card's key record has room for a short key only; a user's public key
// is a good deal longer. A user who signs with a key but got no new key has
// none to hand over: the program keeps no user's key.
QString NewSmartCardWindow::keyLeftOutReason() const
{
    if (!KorvanePosSCard::keyFits(m_key.size()))
        return tr("the key has %1 bytes, the card's key record holds %2")
            .arg(m_key.size())
            .arg(KorvanePosSCard::recordLength);
    if (m_signsWithKey && m_key.isEmpty())
        return tr("no new key was made for this user");
    return QString();
}

void NewSmartCardWindow::readCard()
{
    if (!KorvanePosSCard::isValidPin(m_data.pin)) {
        showError(tr("PIN error"), tr("Error PIN code: PIN is empty or less important digits 8."));
        return;
    }
    CardUserData result;
    showCardWorking(true);
    const bool read = m_card->readUserData(m_readerField->currentText(), m_data.pin, result);
    showCardWorking(false);
    if (!read) {
        showError(tr("Smart card"), m_card->lastError());
        return;
    }
    toLog(sequenceFrame + QLatin1Char('\n') + tr("Data from smart card:") + QLatin1Char('\n')
        + summary(result, result.key.size()) + QLatin1Char('\n') + sequenceFrame);
}

// The message belongs to the page's window, whichever window is active when
// a long sequence ends. Texts from the card are shown as they are.
void NewSmartCardWindow::showError(const QString &title, const QString &text)
{
    NewDialogWidget::info(title, text, true, Qt::PlainText, this);
}

// The settings store is the program's own, opened here as the program does.
QString NewSmartCardWindow::cardProfilePath() const
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Fenwary"),
        QStringLiteral("Fenwary Stallwick"));
    return Settings(&store, nullptr).cardProfilePath();
}

void NewSmartCardWindow::setControlsEnabled(bool enabled)
{
    setButtonEnabled(enabled);
    m_readerField->setEnabled(enabled);
    m_pinField->setEnabled(enabled);
}

// What arrived during the sequence is carried out now, in order: the latest
// mode, the reader events, then the deferred deletion.
void NewSmartCardWindow::finishBusy()
{
    m_busy = false;
    setControlsEnabled(true);
    m_focusKeeper.giveBack(m_pinField);
    applyPendingMode();
    const QList<ReaderEvent> events = m_pendingReaderEvents;
    m_pendingReaderEvents.clear();
    for (ReaderEvent readerEvent : events)
        onReaderEvent(readerEvent);
    if (m_deletePending)
        deleteLater();
}

// Typing starts with the PIN, also where nobody hands the shown page the
// keyboard.
void NewSmartCardWindow::showEvent(QShowEvent *event)
{
    NewBaseDialogWidget::showEvent(event);
    if (!event->spontaneous())
        m_pinField->setFocus(Qt::OtherFocusReason);
}

// The page is released by deleteLater(); a release that arrives while a
// sequence runs (the sequence lets events through) waits for its end.
bool NewSmartCardWindow::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete && m_busy) {
        m_deletePending = true;
        return true;
    }
    return NewBaseDialogWidget::event(event);
}
