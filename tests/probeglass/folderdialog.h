#ifndef TESTS_PROBEGLASS_FOLDERDIALOG_H
#define TESTS_PROBEGLASS_FOLDERDIALOG_H

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// Answers the next folder dialog as a user would: chooses a folder, or
// cancels when the path is empty. Remembers the dialog's title. Something
// may happen while the dialog is open: whenShown runs once it shows, and the
// answer comes on a later turn of the dialog's event loop, unless the dialog
// has gone by then.
class FolderDialogAnswer
{
public:
    explicit FolderDialogAnswer(const QString &folder, std::function<void()> whenShown = {})
        : state(std::make_shared<State>())
    {
        state->folder = folder;
        state->whenShown = std::move(whenShown);
        poll(state, 0);
    }

    bool answered() const { return state->answered; }
    bool vanished() const { return state->vanished; }
    QString title() const { return state->title; }

private:
    struct State
    {
        QString folder;
        std::function<void()> whenShown;
        QString title;
        bool shown = false;
        bool answered = false;
        bool vanished = false;
    };

    static void poll(std::shared_ptr<State> state, int attempt)
    {
        QTimer::singleShot(10, qApp, [state, attempt] {
            auto *dialog = visibleDialog();
            if (!dialog) {
                if (state->shown)
                    state->vanished = true;
                else if (attempt < 3000)
                    poll(state, attempt + 1);
                return;
            }
            state->shown = true;
            state->title = dialog->windowTitle();
            if (state->whenShown) {
                std::exchange(state->whenShown, {})();
                poll(state, attempt + 1);
                return;
            }
            state->answered = true;
            if (state->folder.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(state->folder);
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides its own
        });
    }

    static QFileDialog *visibleDialog()
    {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    std::shared_ptr<State> state;
};

#endif // TESTS_PROBEGLASS_FOLDERDIALOG_H
