#ifndef PLATFORM_LEDGERPANE_TEXTCELL_H
#define PLATFORM_LEDGERPANE_TEXTCELL_H

#include "platform/ledgerpane/ledgerpane_export.h"

#include <QWidget>

// One line of text in a row of the point list, often outside text (from the
// server): drawn as plain text, cut with "…" to the width the layout gives
// it, whole in a tool tip when cut. Its height follows its font and its
// width the layout, never the text, so that a new text is only drawn again:
// paging through the list lays nothing out anew. Font and colour come from
// the style sheet; the background is the row's.
//
// Outside text may be of any length: only its first characters, as many as
// the cell's bound, are laid out and shown in the tool tip, the rest is cut
// with "…". It is drawn isolated from what is drawn around it, so that
// direction marks in it (an override to right-to-left) reorder nothing
// outside it.
class LEDGERPANE_EXPORT TextCell : public QWidget
{
    Q_OBJECT
public:
    // More than any one line of the list can show.
    static constexpr int DefaultBound = 250;

    explicit TextCell(const char *name, QWidget *parent = nullptr);
    // A column of its own width, instead of the width the layout has left.
    void setColumnWidth(int width);
    // The most characters of a text that are laid out.
    void setBound(int characters);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The text as drawn at the present width.
    QString shownText() const;
    // shownText() as handed to the painter: isolated from its surroundings.
    QString laidOutText() const;
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    // m_text up to the bound, "…" after it when it was longer.
    QString m_bounded;
    int m_bound = DefaultBound;
};

#endif
