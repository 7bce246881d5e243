// The cursor read-out below a chart: the values at the pointer, wrapped over
// as many lines as they need up to a few, then scrolled, so that a chart of
// many curves or holes keeps its room. Once the pane has grown for a text it
// keeps that height (a narrower text leaves it as it is): the chart above does
// not jump at each move of the pointer.
#pragma once

#include <QScrollArea>

class QLabel;

class TReadOutPane : public QScrollArea {
public:
    explicit TReadOutPane(int maxLines = 4, QWidget* parent = nullptr);
    // The label, named "ReadOut", that holds the rich text.
    QLabel* Label() const { return FLabel; }
    // Shows `text`; the pane takes the height of whichever of it and
    // `sample` (a read-out the pointer may bring) needs more, within its lines.
    void SetText(const QString& text, const QString& sample = {});

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();
    int HeightFor(const QString& text, int width) const;

    QLabel* FLabel;
    QLabel* FProbe;  // hidden
    QString FSample;
    // The sample and width the pane has made room for already: a sample is
    // laid out once, not at each move of the pointer.
    QString FFittedSample;
    int FFittedWidth = -1;
    int FMost = 0;  // the height of the lines shown without scrolling
    int FShown = 0;  // the height the pane has taken so far
};

// One entry of a read-out as rich text: `text` (plain) kept on one line when
// the read-out wraps, "/" and "-" included (units as "m/h", dates as
// "10/4/2025"), in `color` (a CSS colour) when given.
QString ReadOutEntry(const QString& text, const QString& color = {});
// The entries joined, the read-out wrapping only between them.
QString ReadOutJoined(const QStringList& entries);
