/*
 * Looks the named picture up in the shared cache and gives it as a pixmap, or a null pixmap when
 * the cache returns none.
 */
#include "tape_pictures.h"

#include "pictures/pictures.h"

namespace Gui {

QPixmap ButtonPicture(const QString& name) {
    const QImage* picture = PictureCache::Shared().Get(name.toStdString());
    return picture != nullptr ? QPixmap::fromImage(*picture) : QPixmap();
}

} // namespace Gui
