// The files of the panel's pictures, found by name in a folder ("d07" is
// d07.bmp, or else d07.png): a bitmap in the form of BitmapFile has its
// pixels read straight into the picture, anything else is decoded. A file is
// read into memory and checked before anything is drawn from it, never
// mapped, so a file cut or rewritten while the application runs never
// reaches what is on the screen, and a short or damaged file gives no
// picture at all, never a part of one. Nothing here touches anything
// shared, so any thread may read.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

#include <span>
#include <string_view>

namespace Gui {

// A picture's name as text: the stem of its file's name, and what a
// placeholder or a report calls it.
QString PictureNameText(std::string_view name);

// What reading one picture gave.
struct PictureRead {
    QImage picture; // null when there is none
    // The file found for it (its .bmp, else its .png), empty when there is
    // neither; with its size and time of change when it was read.
    QString path;
    qint64 size = -1;
    QDateTime modified;
    // Why there is no picture, for the report ("the file ends after 200 of
    // its 38528 bytes"); empty when it was read.
    QString problem;
};

// A picture of 32 bits a pixel, its pixels not yet set. One of a megabyte
// or more lies in memory of its own: given back to the system the moment
// the last copy of it goes (where the heap would keep the freed pages of a
// 9 MB keyboard), and made of huge pages where the system has them, as
// filling megabytes of fresh small pages takes a page fault for each 4 KB,
// which on some systems costs more than reading the file. Null for another
// depth, or when there is no memory.
QImage NewPicture(QSize size, QImage::Format format);

// A band of columns of a picture: [first, first + count).
struct ColumnBand {
    int first;
    int count;
};

// Reads only `bands` (left to right, apart) of picture `name` of `folder`,
// side by side, into a picture of their own: straight from the file, row by
// row, where it is in BitmapFile's form and of `size`; a null picture with
// no problem for any other file, which the caller reads whole instead.
PictureRead ReadPictureBands(const QString& folder, std::string_view name, QSize size,
                             std::span<const ColumnBand> bands);

// Reads picture `name` of `folder` whole into memory.
PictureRead ReadPicture(const QString& folder, std::string_view name);

// The file of picture `name` (its .bmp, else its .png) with its size and
// time of change; an empty path when there is neither, and `problem` set
// when it is no regular file (a folder, a pipe, a device): such a file is
// never opened, here or by the reads above. Nothing is read.
PictureRead FindPicture(const QString& folder, std::string_view name);

// Picture `name` of `folder` looked at without reading its pixels: its file
// found and checked by its size, header and end (what a file cut short
// loses), and refused for whatever the decoder would refuse in its header,
// its size included; `problem` says what is wrong, empty when nothing is.
// ReadPicture refuses the same files with the same words before it decodes.
PictureRead CheckPicture(const QString& folder, std::string_view name);

// The whole bytes of a bitmap (else a PNG) decoded into a picture
// (ARGB32, premultiplied); null, and `problem` set, when the decoder makes
// none or looks for bytes beyond the file's end, so no pixel of what it
// gives comes from anywhere but the file.
QImage DecodePicture(QByteArray bytes, bool bitmap, QString& problem);

} // namespace Gui
