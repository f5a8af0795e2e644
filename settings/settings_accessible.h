// What a screen reader learns of the settings window: a dialog, each pop-up
// a combo box named by the label of its row with its choice for a value and
// a text, and told when the choice changes; each key field named by its key
// with its character in words; each change of the keys told once, by the
// key editor's news line.
#pragma once

#include <cstdint>

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace Gui {

namespace SettingsAccessible {

// Makes the interfaces of the settings window and its pop-ups; installed
// once by the first window made.
void Install();

// A new choice in `popup` is told to a reader, once, while the window is
// shown.
void TellChoices(QComboBox* popup);

// A key's character as a sentence says it: a key named by a symbol in words
// ("Return", "Backspace", "Tab"), an upper-case letter as "capital R", a
// mark by its name ("slash", "dot"), which a voice drops from a sentence;
// "" for a code without a label.
QString SpokenCharacter(int64_t code);

// What an edit of the keys did, as the key editor's news line says it: key
// `index` got `code`, taken from key `tookFrom` (-1: from none); key `index`
// lost its character; every setting went back to its default.
QString KeyGiven(int index, int64_t code, int tookFrom);
QString KeyCleared(int index);
QString DefaultsRestored();

// Writes a key field's text. The toolkit would tell a reader of it as of
// text typed or inserted, with the label's symbol ("⮐") and the field's
// selection; the editor tells each change itself, in words, on its news
// line.
void SetFieldText(QLineEdit* field, const QString& text);

// The news line `line` (a label in a status bar, which a reader hears as a
// notification) shows new text: a listening reader says it at once,
// wherever the focus is.
void TellNews(QLabel* line);

} // namespace SettingsAccessible

} // namespace Gui
