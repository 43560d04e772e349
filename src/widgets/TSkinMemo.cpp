/*
 * Appends each line's bytes to one string and records the offset where the line starts. Line i
 * spans from its start to the next start, or to the buffer's end for the last line. Reading an
 * index past the last line throws. Painting decodes only the final lines that fit the inset
 * contents area.
 */
#include "TSkinMemo.h"

#include "CodePageText.h"
#include "platform/Exceptions.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace widgets {

namespace {

// The log holds code-page bytes.
QString ForScreen(const char* data, std::size_t size) { return widgets::FromCodePage(QByteArrayView(data, qsizetype(size))); }

} // namespace

TSkinMemo::TSkinMemo(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void TSkinMemo::AppendLine(const std::string& bytes)
{
    // The start is recorded before the bytes are added, so an empty line's start equals the next
    // start and it reads back empty.
    FStarts.push_back(FBytes.size());
    FBytes += bytes;
    // A hidden box schedules no paint, but LineAppended is emitted either way.
    if (isVisible())
        update();
    emit LineAppended();
}

std::string TSkinMemo::Line(std::size_t index) const
{
    if (index >= FStarts.size())
        throw platform::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    const std::size_t begin = FStarts[index];
    const std::size_t end = index + 1 < FStarts.size() ? FStarts[index + 1] : FBytes.size();
    return FBytes.substr(begin, end - begin);
}

void TSkinMemo::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QRect area = contentsRect().adjusted(2, 1, -2, -1);
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    // An empty log or a contents area with no height draws only the frame.
    if (lineHeight <= 0 || area.height() <= 0 || FStarts.empty())
        return;
    // Only the tail that fits is decoded, whatever the log's length.
    const std::size_t fit = std::size_t(std::max(1, area.height() / lineHeight));
    const std::size_t first = FStarts.size() > fit ? FStarts.size() - fit : 0;
    QPainter painter(this);
    painter.setClipRect(area);
    painter.setPen(palette().color(QPalette::Text));
    int y = area.top();
    for (std::size_t i = first; i < FStarts.size(); ++i, y += lineHeight) {
        const std::size_t begin = FStarts[i];
        const std::size_t end = i + 1 < FStarts.size() ? FStarts[i + 1] : FBytes.size();
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         ForScreen(FBytes.data() + begin, end - begin));
    }
}

} // namespace widgets
