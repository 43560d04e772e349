#pragma once

#include <QRect>
#include <QString>

// Where the window's controls lie over its background, in client pixels. The art is
// drawn around these places, and the button and strip pictures take the ground behind
// them from the background so they sit on it without a seam.
namespace Layout {

inline constexpr QSize Window{600, 340};
inline constexpr QSize About{234, 199};

inline constexpr QRect LblWxjb{336, 16, 222, 12};
inline constexpr QRect LblOs{519, 170, 56, 14};
inline constexpr QRect LblInfo{48, 316, 513, 12};
inline constexpr QRect ImageJD{240, 266, 322, 18};
inline constexpr QRect ImgHelp{504, 51, 78, 18};
inline constexpr QRect BtnClose{570, 304, 25, 36};
inline constexpr QRect BtnStop{17, 312, 25, 19};
inline constexpr QSize ItemButton{189, 32};
inline constexpr QPoint LblVer{71, 64};

// Top-left corners of BtnLeft1 ... BtnLeft6 (the fourth and fifth are off the grid on purpose).
inline constexpr QPoint ItemButtons[6] = {{12, 60}, {12, 100}, {12, 140}, {12, 179}, {13, 219}, {12, 259}};

inline QRect ItemButtonRect(int index) { return QRect(ItemButtons[index], ItemButton); }

// Regions of the background picture.
inline constexpr int BandBottom = 76;                    // light title band: y 0 .. 75
inline constexpr QRect SidePanel{5, 50, 204, 249};       // dark column behind the item buttons
inline constexpr QRect InfoPanel{222, 155, 360, 135};    // information panel
inline constexpr QRect StatusBox{326, 8, 266, 28};       // dark box behind LblWxjb
inline constexpr int FooterTop = 304;                    // dark footer band: y 304 .. 339
inline constexpr QRect StatusField{45, 311, 519, 21};    // inset behind LblInfo
inline constexpr QPointF BadgeCentre{268.5, 115.5};
inline constexpr double BadgeRadius = 31;

} // namespace Layout
