#pragma once
// The font the pages are read in. The texts are classical Chinese, so by default they are drawn
// in a Traditional Chinese serif font, with Hanazono for the ideographs beyond the basic plane,
// whatever the language of the desktop; the reader may choose another font and size in 表示,
// which the settings store keeps across starts.
//
// The forms of punctuation (，。 centred in Chinese, set low in Japanese) come from the font and
// the language text is shaped for. Qt shapes all text for the language of the process's
// locale, read once, at the first text shaped: under a Japanese locale a Chinese font would
// draw Chinese pages with Japanese punctuation. ShapeInTheFontsOwnForms makes the first shaping
// happen under a locale that names no language, so every font draws its own forms and the
// font chosen decides (Noto Serif CJK JP for Japanese forms).

#include <QFont>

/// Call once, right after the application object is made and before any text is drawn.
void ShapeInTheFontsOwnForms();

/// The default reading font: Noto Serif CJK TC at 14 points, with its fallbacks.
QFont DefaultReadingFont();
/// A font chosen by the reader, with the fallbacks for what it lacks (the CJK fonts, Hanazono).
QFont ReadingFontOf(const QFont& chosen);

/// The reading font the settings store keeps; the default when it keeps none, or one that is
/// no font (an empty family, a size outside 6 to 72 points).
QFont StoredReadingFont();
void StoreReadingFont(const QFont& font);
