// The text of a message box made shorter for a screen too small to show it
// whole, free of any widget: the paths it quotes, the longest words of such
// a text, shortened in their middle.
#pragma once

#include <QString>

namespace BoxText {

// `text` with each path it quotes (a part between double quotes holding a
// "/") that is longer than `most` characters shortened: its first part,
// "…", and as many of its last parts as the `most` characters hold, the
// last one always, whole. A path that has no part to leave out, and every
// other text, stays as it is.
QString ShortenPaths(const QString& text, int most);

} // namespace BoxText
