#include "probeglass/qssview.h"

#include "probeglass/numberscaling.h"
#include "probeglass/qssgenerator.h"
#include "probeglass/uiparser.h"
#include "ui_qssview.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>

namespace {

const QSize screenSizes[] = { QSize(1024, 768), QSize(1280, 1024), QSize(1680, 1050) };

// A file's text as UTF-8, up to its first zero byte.
QString readText(QFile &file)
{
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

} // namespace

QssView::QssView(QWidget *widget, QWidget *parent)
    : QWidget(parent), widget(widget), ui(new Ui::QssView), initialStyleSheet(widget->styleSheet())
{
    ui->setupUi(this);
    for (int i = 0; i < ui->comboBoxResolution->count(); ++i)
        ui->comboBoxResolution->setItemData(i, screenSizes[i]);
    ui->textEdit->setPlainText(initialStyleSheet);
    connect(ui->pushButtonGenerateQss, &QPushButton::clicked, this,
        &QssView::onPushButtonGenearateQssClicked);
    connect(
        ui->pushButtonOpenDir, &QPushButton::clicked, this, &QssView::onPushButtonOpenDirClicked);
    connect(ui->comboBoxResolution, QOverload<int>::of(&QComboBox::activated), this,
        &QssView::onComboBoxResolutionActivated);
    connect(ui->pushButtonApply, &QPushButton::clicked, this, &QssView::onPushButtonApplyClicked);
    connect(ui->pushButtonReset, &QPushButton::clicked, this, &QssView::onPushButtonResetClicked);
}

QssView::~QssView()
{
    delete ui;
}

void QssView::scaleWidget(QWidget *widget, const QSize &size)
{
    if (widget->width() == 0 || widget->height() == 0)
        return;
    resizeWidget(
        widget, double(size.width()) / widget->width(), double(size.height()) / widget->height());
    widget->setFixedSize(size);
}

void QssView::resizeWidget(QWidget *widget, double xFactor, double yFactor)
{
    const QObjectList children = widget->children();
    for (QObject *object : children) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child)
            continue;
        if (!qobject_cast<QScrollArea *>(child))
            resizeWidget(child, xFactor, yFactor);
        const QRect from = child->geometry();
        const QRect to(NumberScaling::rounded(from.x(), xFactor),
            NumberScaling::rounded(from.y(), yFactor),
            NumberScaling::rounded(from.width(), xFactor),
            NumberScaling::rounded(from.height(), yFactor));
        child->setFixedSize(to.size());
        child->setGeometry(to);
    }
}

void QssView::onComboBoxResolutionActivated(int index)
{
    if (!widget)
        return;
    scaleWidget(widget, ui->comboBoxResolution->itemData(index).toSize());
    widget->adjustSize();
    centreOnFirstScreen();
}

void QssView::onPushButtonOpenDirClicked()
{
    const QString path = askForFolder();
    if (path.isEmpty())
        return;
    dir = QDir(path);
    const QFileInfoList entries = dir.entryInfoList({ QStringLiteral("*.qss") }, QDir::Files);
    for (const QFileInfo &entry : entries)
        addStyleFile(entry.filePath());
}

void QssView::onPushButtonGenearateQssClicked()
{
    const QString path = askForFolder();
    if (path.isEmpty())
        return;
    const QDir folder(path);
    UiParser parser;
    QssGenerator generator;
    generator.setOutputDirPath(folder.absolutePath());
    generator.addResolution(1024, 640);
    generator.addResolution(1280, 800);
    const QFileInfoList entries = folder.entryInfoList({ QStringLiteral("*.ui") }, QDir::Files);
    for (const QFileInfo &entry : entries) {
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        generator.setFileName(entry.baseName());
        generator.generate(parser.parseWidgetGeometry(readText(file)));
    }
}

void QssView::onCheckBoxClicked(bool)
{
    if (!widget)
        return;
    QString sheet;
    for (int i = 0; i < ui->verticalLayout->count(); ++i) {
        auto *box = qobject_cast<QCheckBox *>(ui->verticalLayout->itemAt(i)->widget());
        if (box && box->isChecked())
            sheet += styleFiles.value(box);
    }
    widget->setStyleSheet(sheet);
    widget->adjustSize();
    centreOnFirstScreen();
}

void QssView::onPushButtonApplyClicked()
{
    if (widget)
        widget->setStyleSheet(ui->textEdit->toPlainText());
}

void QssView::onPushButtonResetClicked()
{
    ui->textEdit->setPlainText(initialStyleSheet);
}

// An empty answer: the dialog was cancelled, or this panel went while it was
// open (with the inspected widget), and the dialog, its child, with it; the
// caller then must not touch the panel.
QString QssView::askForFolder()
{
    QPointer<QFileDialog> dialog
        = new QFileDialog(this, tr("Directory"), QCoreApplication::applicationDirPath());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    const bool chosen = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return QString();
    const QString path = chosen ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    return path;
}

void QssView::addStyleFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // An ampersand in a file name is shown, not made a shortcut.
    auto *box
        = new QCheckBox(QFileInfo(path).baseName().replace(QLatin1Char('&'), QLatin1String("&&")));
    connect(box, &QCheckBox::clicked, this, &QssView::onCheckBoxClicked);
    ui->verticalLayout->addWidget(box);
    styleFiles.insert(box, readText(file));
}

void QssView::centreOnFirstScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    QRect frame = widget->frameGeometry();
    frame.moveCenter(screens.first()->geometry().center());
    widget->move(frame.topLeft());
}
