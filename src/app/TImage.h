#pragma once
// A picture control: draws its picture at its own size from the top-left corner, never
// stretched or centred, so narrowing the control reveals the picture from the left.

#include <QImage>
#include <QWidget>

namespace app {

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return FPicture; }
    // With AutoSize on (the default) the control takes the picture's size.
    void SetPicture(const QImage& picture);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

signals:
    void MouseDown(Qt::MouseButton button, QPoint pos);
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage FPicture;
    bool FAutoSize = true;
    bool FPressed = false;
};

} // namespace app
