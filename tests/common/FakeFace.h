#pragma once
// A main window face that records what the logic shows on it: every status text, every log
// line and the about box's version text with the number of times it was set.

#include "config/Face.h"

#include <string>
#include <vector>

class TFakeFace : public config::TFace {
public:
    QString StatusText() const override { return Statuses.empty() ? QString() : Statuses.back(); }
    void SetStatusText(const QString& text) override { Statuses.push_back(text); }
    void SetAddressText(const QString&) override {}
    void ShowProgressStrip() override {}
    void SetProgressWidth(int) override {}
    void AppendLog(const std::string& line) override { Log.push_back(line); }
    void SwapItemBitmaps(int) override {}
    void SetVersionText(const std::string& version) override
    {
        Version = version;
        ++VersionCalls;
    }
    void ClickCheckUpdate() override {}

    std::vector<QString> Statuses;
    std::vector<std::string> Log;
    std::string Version = "(unset)";
    int VersionCalls = 0;
};
