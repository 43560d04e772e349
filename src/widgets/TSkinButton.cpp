/*
 * Gives each push button the skin palette; the caption constructor delegates, so it gets that
 * palette too.
 */
#include "TSkinButton.h"

#include "TSkinManager.h"

namespace widgets {

TSkinButton::TSkinButton(QWidget* parent)
    : QPushButton(parent)
{
    setPalette(TSkinManager::SkinPalette());
}

TSkinButton::TSkinButton(const QString& caption, QWidget* parent)
    : TSkinButton(parent)
{
    setText(caption);
}

} // namespace widgets
