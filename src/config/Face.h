#pragma once
// What the hardening items and the update check may do to the main window, and
// nothing more. TFrmMain implements it; tests drive the logic with a small fake.

#include <QString>
#include <string>

namespace config {

class TFace {
public:
    virtual ~TFace() = default;

    // The status line LblInfo.
    virtual QString StatusText() const = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // The address label LblWxjb.
    virtual void SetAddressText(const QString& text) = 0;
    // The progress strip ImageJD: shown once, then widened step by step.
    virtual void ShowProgressStrip() = 0;
    virtual void SetProgressWidth(int width) = 0;
    // One line at the end of the hidden log MmoLog (bytes as the console wrote them).
    virtual void AppendLog(const std::string& line) = 0;
    // Exchanges the Up and Hot pictures of the item button with this index (0 to 5).
    virtual void SwapItemBitmaps(int index) = 0;
    // The about box's version label lblVer (bytes in the system code page).
    virtual void SetVersionText(const std::string& version) = 0;
    // Clicks the hidden update button from code.
    virtual void ClickCheckUpdate() = 0;
};

} // namespace config
