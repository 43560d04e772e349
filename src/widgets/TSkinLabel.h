#pragma once
// A transparent one-line label: the parent's face shows around its text. With AutoSize
// on (the default) it sizes itself to its text, keeping its top-left corner; with
// AutoSize off it keeps its size and clips. A mouse press on it stays with the label, so
// a press on text laid over a picture does not reach the window behind.

#include <QColor>
#include <QString>
#include <QWidget>

namespace widgets {

class TSkinLabel : public QWidget {
    Q_OBJECT
public:
    explicit TSkinLabel(QWidget* parent = nullptr);
    TSkinLabel(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& color);

    // The size the text takes in the label's font.
    QSize TextSize() const;
    QSize sizeHint() const override { return TextSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AdjustSize();

    QString FCaption;
    bool FAutoSize = true;
    QColor FFontColor = Qt::black;
};

} // namespace widgets
