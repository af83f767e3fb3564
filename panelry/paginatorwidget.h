#ifndef PANELRY_PAGINATORWIDGET_H
#define PANELRY_PAGINATORWIDGET_H

#include "panelry/panelry_export.h"

#include <QFrame>
#include <QList>
#include <QVector>

class QHBoxLayout;
class QLabel;
class QPushButton;

// Page navigation bar: Prev/Next around a sliding window of numbered page
// buttons, an "(from-to / count)" label and a row of page-size buttons.
// The widget only shows the three numbers its owner sets; clicks are
// reported by signal and change nothing by themselves.
class PANELRY_EXPORT PaginatorWidget : public QFrame
{
    Q_OBJECT
public:
    PaginatorWidget(
        int pageButtonCount, const QList<int> &perPageChoices, QWidget *parent = nullptr);

    int count() const { return m_count; }
    int currentPage() const { return m_currentPage; }
    int currentPerPage() const { return m_currentPerPage; }
    int countPage() const;

    void setCount(int count);
    void setCurrentPage(int page);
    void setCurrentPerPage(int perPage);

signals:
    void pageClicked(int page);
    void perPageClicked(int perPage);

public slots:
    void clickNextPage();
    void clickPrevPage();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onPrevClicked();
    void onNextClicked();
    void onPageButtonClicked();
    void onPerPageButtonClicked();

private:
    void setupForm();
    QPushButton *createButton(const QString &text) const;
    void setButtonSelected(QPushButton *button, bool selected) const;
    void rebuild();
    void rebuildPageButtons(int pages);
    void rebuildNavigation(int pages);
    void rebuildPerPage();
    void rebuildLabel();
    static int buttonNumber(const QObject *button);

    QWidget *m_widgetNavigation = nullptr;
    QPushButton *m_pushButtonPrev = nullptr;
    QHBoxLayout *m_layoutPageButtons = nullptr;
    QPushButton *m_pushButtonNext = nullptr;
    QLabel *m_labelInfo = nullptr;
    QWidget *m_widgetPerPage = nullptr;
    QHBoxLayout *m_layoutPerPageButtons = nullptr;

    int m_count = 0;
    int m_currentPage = -1;
    int m_currentPerPage = 0;
    QVector<QPushButton *> m_pageButtons;
    QVector<QPushButton *> m_perPageButtons;
};

#endif // PANELRY_PAGINATORWIDGET_H
