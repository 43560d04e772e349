#pragma once
// The lines delivered in one run, kept end to end in one buffer: a run of a million lines
// costs a few large allocations instead of one per line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class TLineList {
public:
    void Add(std::string_view line)
    {
        FText.append(line);
        FEnds.push_back(FText.size());
    }
    void Clear()
    {
        FText.clear();
        FEnds.clear();
    }
    std::size_t Count() const { return FEnds.size(); }
    bool Empty() const { return FEnds.empty(); }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : FEnds[i - 1];
        return std::string_view(FText).substr(begin, FEnds[i] - begin);
    }
    std::vector<std::string> ToVector() const
    {
        std::vector<std::string> lines;
        lines.reserve(Count());
        for (std::size_t i = 0; i < Count(); ++i)
            lines.emplace_back((*this)[i]);
        return lines;
    }

private:
    std::string FText;
    std::vector<std::size_t> FEnds;
};

} // namespace console
