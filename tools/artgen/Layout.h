#pragma once

#include "layout/WindowLayout.h"

#include <QRect>
#include <QString>

// The controls' places come from the window's own layout: the art is drawn around them,
// and the button and strip pictures take the ground behind them from the background so
// they sit on it without a seam. Here: what only the pictures know.
namespace layout {

// Regions of the background picture.
inline constexpr int BandBottom = 76;                    // light title band: y 0 .. 75
inline constexpr QRect SidePanel{5, 50, 204, 249};       // dark column behind the item buttons
inline constexpr QRect InfoPanel{222, 155, 360, 135};    // information panel
inline constexpr QRect StatusBox{326, 8, 266, 28};       // dark box behind LblWxjb
inline constexpr int FooterTop = 304;                    // dark footer band: y 304 .. 339
inline constexpr QRect StatusField{45, 311, 519, 21};    // inset behind LblInfo
inline constexpr QPointF BadgeCentre{268.5, 115.5};
inline constexpr double BadgeRadius = 31;

} // namespace layout
