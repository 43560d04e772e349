#pragma once
// The drawing side of the dark skin: standard windows take the skin's palette, and menus
// are drawn by hand: silver items on the dark face, the item under the pointer in white
// on a darker ground, and an icon strip down the menu's side shaded from the face
// colour to a lighter grey.

#include <QProxyStyle>

class QStyleOptionMenuItem;

namespace widgets {

class TSkinStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Width of the icon strip at the menu's side; item text starts right of it.
    static constexpr int IconStripWidth = 24;
    static constexpr int TextGap = 6;

    TSkinStyle();

    QPalette standardPalette() const override;
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    void DrawMenuItem(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const;
};

} // namespace widgets
