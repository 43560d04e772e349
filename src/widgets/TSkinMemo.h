#pragma once
// The framed multi-line log box. Lines are only ever appended, and kept as the bytes the
// console wrote (system code page), one after another in a single buffer with an index
// of line starts, so an append costs the same with a million lines as with none. No
// word wrap. The box is kept hidden; if it is shown it paints the lines that fit at the
// end of the log, decoded for the screen.

#include <QFrame>

#include <cstddef>
#include <string>
#include <vector>

namespace widgets {

class TSkinMemo : public QFrame {
    Q_OBJECT
public:
    explicit TSkinMemo(QWidget* parent = nullptr);

    // Appends one line, stored byte for byte as given (no terminator needed).
    void AppendLine(const std::string& bytes);
    std::size_t LineCount() const { return FStarts.size(); }
    // The line's bytes; EStringListError for an index outside the log.
    std::string Line(std::size_t index) const;
    // The number of bytes held in all lines.
    std::size_t ByteCount() const { return FBytes.size(); }

signals:
    void LineAppended();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string FBytes;
    std::vector<std::size_t> FStarts;
};

} // namespace widgets
