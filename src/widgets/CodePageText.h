#pragma once
// Text in the system code page made readable on screen.

#include <QByteArrayView>
#include <QString>

namespace widgets {

// UTF-8 where the bytes are valid UTF-8 (ASCII included), otherwise GB18030, the superset
// of GBK; Latin-1 where no GB18030 decoder is available.
QString FromCodePage(QByteArrayView bytes);

} // namespace widgets
