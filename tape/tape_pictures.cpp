#include "tape_pictures.h"

#include <QDir>
#include <QHash>
#include <QImage>

#include "panel/resources.h"

namespace Gui {

QPixmap ButtonPicture(const QString& name) {
    // Images, not pixmaps: they may outlive the application object.
    static QHash<QString, QImage> held;
    auto found = held.constFind(name);
    if (found == held.constEnd()) {
        const QDir folder(Resources::Folder());
        QImage image(folder.filePath(name + QStringLiteral(".bmp")));
        if (image.isNull()) {
            for (const QString& file : folder.entryList({name + QStringLiteral(".*")}, QDir::Files)) {
                if (image.load(folder.filePath(file)))
                    break;
            }
        }
        if (image.isNull())
            return {};
        found = held.insert(name, image);
    }
    return QPixmap::fromImage(*found);
}

} // namespace Gui
