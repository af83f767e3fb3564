#ifndef PLATFORM_LEDGERPANE_POINTLISTVIEW_H
#define PLATFORM_LEDGERPANE_POINTLISTVIEW_H

#include "platform/ledgerpane/ipointlistview.h"
#include "platform/ledgerpane/ledgerpane_export.h"

#include <QFrame>
#include <QTimer>
#include <QVector>

class ListRowFrame;
class PointItemListView;
class PointListForms;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The dealer's points with their users, one row per point, and the forms
// that create and edit them. Up and Down move between the rows of points
// and users, Enter or a click opens the point or user in its form.
//
// Rows are kept and given the points of the next list, so that paging
// builds no widgets once the largest page has been shown.
//
// Object names for the style sheet: PointListView (the view), frameHeader
// with labelHeaderTitle and labelHeaderAddress, scrollAreaPoints with
// widgetPoints; each row is a PointItemListView (see there).
class LEDGERPANE_EXPORT PointListView : public QFrame, public IPointListView
{
    Q_OBJECT
public:
    explicit PointListView(bool addressIgnored, QFrame *parent = nullptr);
    ~PointListView() override;

    QWidget *widget() override;
    void setConfig(LedgerpaneConfigV2 *config) override;
    void setPointList(IPointList *pointList) override;
    void setLocationTypes(const LocationTypeMap &types) override;
    void addPoint() override;
    void onPointCreated(IStagePoint *point, bool ok) override;
    void onPointUpdated(IStagePoint *point, bool ok) override;
    void onUserCreated(IStageUser *user, bool ok) override;
    void onUserUpdated(IStageUser *user, bool ok) override;
    void onUserNotSent(IStageUser *user) override;
    void setLocalities(const QList<Locality> &localities) override;

    // The rows that show a point, top to bottom.
    QVector<PointItemListView *> pointRows() const;
    // The row the keyboard is on: a point's line or a user, or null.
    ListRowFrame *focusedRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onRowClicked();

private:
    void buildHeader(bool addressIgnored);
    void buildRows();
    PointItemListView *createRow();
    void showItems();
    void rebuildNavigation();
    void moveFocus(int step);
    void activateFocusedRow();
    void addCreatedPoint(IStagePoint *point);
    void refreshRowOf(IPointItem *item);
    void selectRowOf(IPointItem *item, IStageUser *user);
    void followPointer();
    void retranslate();

    bool m_addressIgnored;
    LedgerpaneConfigV2 *m_config = nullptr;
    IPointList *m_pointList = nullptr;
    // The points in the order shown: new points first, then the list's.
    QVector<IPointItem *> m_items;
    QVector<PointItemListView *> m_rows;
    QVector<ListRowFrame *> m_navigation;
    int m_focused = -1;
    PointListForms *m_forms = nullptr;
    // Once the rows have stopped moving, their hover follows the pointer.
    QTimer m_pointerCheck;

    QLabel *m_labelHeaderTitle = nullptr;
    QLabel *m_labelHeaderAddress = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_layoutRows = nullptr;
};

#endif
