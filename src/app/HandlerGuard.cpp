#include "HandlerGuard.h"

#include "widgets/ErrorBox.h"

#include <QStringDecoder>

QString FromCodePage(const std::string& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GB18030");
    if (gbk.isValid())
        return gbk.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

void ShowHandlerError(const std::exception& error)
{
    ShowErrorBox(FromCodePage(error.what()));
}
