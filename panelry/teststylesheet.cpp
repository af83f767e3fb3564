/*
 * Builds a developer frame that loads the application's style sheet into a text edit. One button
 * applies the edited text to the whole application, the other reloads the sheet in force.
 */
#include "panelry/teststylesheet.h"

#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TestStyleSheet::TestStyleSheet(QApplication *application, QWidget *parent)
    : QFrame(parent), application(application)
{
    setMinimumSize(640, 480);
    textEdit = new QTextEdit;
    textEdit->setPlainText(application->styleSheet());

    auto *applyButton = new QPushButton(QStringLiteral("Apply style sheet"));
    auto *updateButton = new QPushButton(QStringLiteral("Update"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(applyButton);
    layout->addWidget(updateButton);
    layout->addWidget(textEdit);

    // Set on the frame itself, so this font and color reach its children on top of whatever
    // application sheet gets applied.
    setStyleSheet(QStringLiteral("font-size: 16px; font-family: Arial; color: black"));

    connect(applyButton, &QPushButton::clicked, this, &TestStyleSheet::onPushButtonClicked);
    connect(updateButton, &QPushButton::clicked, this, &TestStyleSheet::onUpdate);
}

void TestStyleSheet::onPushButtonClicked()
{
    // Takes effect on every widget of the application at once.
    application->setStyleSheet(textEdit->toPlainText());
}

void TestStyleSheet::onUpdate()
{
    // Discards unapplied edits by re-reading the sheet currently in force.
    textEdit->setPlainText(application->styleSheet());
}
