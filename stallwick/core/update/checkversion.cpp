#include "stallwick/core/update/checkversion.h"

#include "stallwick/core/storage/programidentity.h"
#include "stallwick/core/update/versionsreader.h"

#include "client/rest/replyguard.h"
#include "client/servertext.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace {

const char versionsPath[] = "/cashin_files/install/Stallwick/versions.xml";
const char changeLogPath[] = "/cashin_files/install/Stallwick/changelog.txt";

QString anchor(const QString &href, const QString &caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), caption);
}

// Only a web address becomes a link; the text of the file decides nothing else.
QString webAddress(const QString &text)
{
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

CheckVersion::CheckVersion(const QString &updateHost, QObject *parent)
    : QObject(parent), updateHost(updateHost), manager(new QNetworkAccessManager(this)),
      dialog(new NewDialogWidget)
{
    connect(manager, &QNetworkAccessManager::finished, this, &CheckVersion::replyFinished);

    dialog->setLeftButtonVisible(false);
    dialog->setRightButtonVisible(false);
    dialog->setMinimumWidth(750);
    dialog->headerWidget()->setTitle(tr("Check version"));
    dialog->setTextFormat(Qt::RichText);
    // The header's close button and Esc answer like the dialog's one button.
    connect(dialog, &NewDialogWidget::closeClicked, dialog, &NewDialogWidget::buttonClicked);
    connect(dialog, &NewDialogWidget::buttonClicked, this, &QObject::deleteLater);
}

CheckVersion::~CheckVersion()
{
    delete dialog;
}

void CheckVersion::setTimeoutInterval(int milliseconds)
{
    timeoutInterval = milliseconds;
}

void CheckVersion::check()
{
    QNetworkRequest request { QUrl(address(QLatin1String(versionsPath))) };
    // The file comes as it is: the network library would inflate a compressed one whole before
    // its size could be judged.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply *reply = manager->get(request);
    // The guard belongs to the reply; a server still sending at the deadline is cut off.
    auto *guard = new Rest::ReplyGuard(reply, MaximumFileSize);
    guard->setDeadline(timeoutInterval);
}

QString CheckVersion::address(const QString &path) const
{
    return QStringLiteral("http://") + updateHost + path;
}

void CheckVersion::needExit()
{
    QCoreApplication::exit(EXIT_FAILURE);
}

void CheckVersion::proceed()
{
    if (workAllowed)
        return;
    workAllowed = true;
    emit canWork();
}

void CheckVersion::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    auto *guard = reply->findChild<Rest::ReplyGuard *>();
    guard->release();
    if (guard->verdict() == Rest::ReplyGuard::Verdict::TooLate) {
        showErrorDialog(tr("Operation timeout error"));
        return;
    }
    if (guard->verdict() == Rest::ReplyGuard::Verdict::TooLarge) {
        showErrorDialog(tr("Error file content"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The text may repeat the status line the server sent.
        showErrorDialog(ServerText::readable(reply->errorString()));
        return;
    }
    VersionsReader reader;
    if (!reader.read(reply->readAll())) {
        showErrorDialog(tr("Error file content"));
        return;
    }
    versions = reader.versions();
    std::stable_sort(versions.begin(), versions.end());
    decide();
}

// The newest entry decides whether there is an update; the update is required
// when any entry newer than this program is.
void CheckVersion::decide()
{
    const QString running = ProgramIdentity::version();
    bool required = false;
    for (int i = 0; i < versions.size(); ++i) {
        const ProgramVersion &entry = versions.at(i);
        if (ProgramVersion::compareVersions(running, entry.version) >= 0)
            continue;
        required = required || entry.required;
        if (i == versions.size() - 1) {
            showUpdateDialog(entry, required);
            return;
        }
    }
    proceed();
    deleteLater();
}

QString CheckVersion::versionLink(const ProgramVersion &entry) const
{
    const QString caption = tr("version") + QLatin1Char(' ') + entry.version.toHtmlEscaped();
    const QString href = webAddress(entry.url);
    return href.isEmpty() ? caption : anchor(href, caption);
}

void CheckVersion::showUpdateDialog(const ProgramVersion &entry, bool required)
{
    const QString changeLog = anchor(QUrl(address(QLatin1String(changeLogPath))).toString(QUrl::FullyEncoded),
        tr("Change log"));
    const QString link = versionLink(entry);
    if (required) {
        dialog->setText(
            tr("To proceed working with program<br>you need to download new %1<br>%2").arg(link, changeLog));
        dialog->setButtonText(tr("Close"));
        connect(dialog, &NewDialogWidget::buttonClicked, this, &CheckVersion::needExit);
    } else {
        dialog->setText(tr("New %1 of program is available<br>%2<br>").arg(link, changeLog));
        dialog->setButtonText(tr("Proceed"));
        connect(dialog, &NewDialogWidget::buttonClicked, this, &CheckVersion::proceed);
    }
    dialog->show();
}

void CheckVersion::showErrorDialog(const QString &errorText)
{
    connect(dialog, &NewDialogWidget::buttonClicked, this, &CheckVersion::needExit);
    dialog->setPixmap(QPixmap(QStringLiteral(":/img/error.png")));
    dialog->setText(tr("Error check version<br>") + errorText.toHtmlEscaped());
    dialog->setButtonText(tr("Close"));
    dialog->show();
}
