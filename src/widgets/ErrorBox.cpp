#include "ErrorBox.h"

#include "TSkinManager.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace widgets {

QString ErrorBoxText(const QString& message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

QString ApplicationTitle(const QString& exePath)
{
    QString name = exePath.mid(exePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    // The first character may take two UTF-16 units; it is kept whole.
    const qsizetype first = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

void ShowErrorBox(const QString& message, QWidget* parent)
{
    QString text = ErrorBoxText(message);
    // Messages built for the other platform carry CR LF; the label wants plain line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(QCoreApplication::applicationFilePath()), text,
                    QMessageBox::Ok, parent);
    box.setObjectName(QString::fromLatin1(ErrorBoxObjectName));
    // An error text is shown as it stands, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setPalette(TSkinManager::SkinPalette());
    box.exec();
}

} // namespace widgets
