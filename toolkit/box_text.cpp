/*
 * Shortens the quoted paths in a message's text. ShortenPaths walks the text from one double quote
 * to the next and copies everything outside quotes as it is. It hands each quoted part that holds
 * a "/" to ShortenPath, which keeps the path's first part, then "…", then as many of its last
 * parts as fit.
 */
#include "box_text.h"

#include <QStringList>

namespace BoxText {

namespace {

const QChar kQuote(u'"');
const QChar kSeparator(u'/');
const QString kLeftOut(QChar(0x2026));

QString ShortenPath(const QString& path, int most) {
    if (path.size() <= most) {
        return path;
    }
    const QStringList parts = path.split(kSeparator);
    // The first part names where the path starts: a root folder ("/tmp",
    // whose split leaves an empty part before it) or a relative one.
    const qsizetype firstKept = parts.constFirst().isEmpty() ? 2 : 1;
    // The head and the last part leave nothing in between to drop: "/tmp/x" comes back as it is.
    if (parts.size() <= firstKept + 1) {
        return path;
    }
    const QString head = parts.mid(0, firstKept).join(kSeparator) + kSeparator + kLeftOut;
    QString tail = kSeparator + parts.constLast();
    // Parts are added from the end back, while head and tail fit in `most`. With `most` 20,
    // "/docs/file.txt" would make 21, so the example gives "/home/…/file.txt", and the last part
    // stays even when it alone is too long.
    for (qsizetype at = parts.size() - 2; at >= firstKept + 1; --at) {
        const QString longer = kSeparator + parts.at(at) + tail;
        if (head.size() + longer.size() > most) {
            break;
        }
        tail = longer;
    }
    const QString shortened = head + tail;
    // The ellipsis can take as much room as the parts it stands for, and then the path stays as it
    // is.
    return shortened.size() < path.size() ? shortened : path;
}

} // namespace

QString ShortenPaths(const QString& text, int most) {
    QString shortened;
    shortened.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(kQuote, from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(kQuote, open + 1);
        // A quote with no closing one, or no quote at all, leaves the rest of the text as it is.
        if (close < 0) {
            shortened += text.mid(from);
            break;
        }
        const QString quoted = text.mid(open + 1, close - open - 1);
        shortened += text.mid(from, open + 1 - from);
        shortened += quoted.contains(kSeparator) ? ShortenPath(quoted, most) : quoted;
        shortened += kQuote;
        from = close + 1;
    }
    return shortened;
}

} // namespace BoxText
