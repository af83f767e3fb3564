#pragma once

#include <QFileDialog>

// Qt's file dialog for an operator's key file, over the window it belongs to
// but at a size of its own: large enough for the whole folder path and every
// column of the file list where its screen has room for that, nine tenths of
// a smaller screen. Sized from what it holds alone, it comes out hardly
// larger than the sign-in window and cuts both.
class KeyFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    KeyFileDialog(
        QWidget *parent, const QString &caption, const QString &directory, const QString &filter);

private:
    void fitColumns();
};
