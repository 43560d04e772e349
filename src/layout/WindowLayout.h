#pragma once
// Where the main window's and the about box's controls lie, in client pixels: the one place
// the window, the progress arithmetic, the artwork generator and the tests read them from.
// The artwork is drawn around these places, so a change here is a change of the pictures too.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace layout {

// The client sizes kept in the forms; the background pictures replace them at creation.
inline constexpr QSize MainFormSize{685, 408};
inline constexpr QSize AboutFormSize{277, 224};

// The sizes of the background pictures, and so of the windows once shown.
inline constexpr QSize Window{600, 340};
inline constexpr QSize About{234, 199};

// Labels that size themselves to their text are placed by their top-left corner; the
// rectangle is the room the artwork keeps free for them.
inline constexpr QRect LblWxjb{336, 16, 222, 12};
inline constexpr QRect LblOs{519, 170, 56, 14};
inline constexpr QRect LblInfo{48, 316, 513, 12};
inline constexpr QRect ImageJD{240, 266, 322, 18};
inline constexpr QRect ImgHelp{504, 51, 78, 18};
inline constexpr QRect BtnClose{570, 304, 25, 36};
inline constexpr QRect BtnStop{17, 312, 25, 19};
inline constexpr QSize ItemButton{189, 32};
inline constexpr QPoint LblVer{71, 64};

// Hidden controls: they never show, but keep their places.
inline constexpr QRect MmoLog{528, 80, 57, 65};
inline constexpr QRect BtnChkUpdate{456, 312, 75, 25};
inline constexpr QRect BtnTest{368, 312, 75, 25};

// Top-left corners of BtnLeft1 ... BtnLeft6 (the fourth and fifth are off the grid on purpose).
inline constexpr QPoint ItemButtons[6] = {{12, 60}, {12, 100}, {12, 140}, {12, 179}, {13, 219}, {12, 259}};

inline constexpr QRect ItemButtonRect(int index) { return QRect(ItemButtons[index], ItemButton); }

// The width of the whole progress strip.
inline constexpr int ProgressStripWidth = ImageJD.width();

} // namespace layout
