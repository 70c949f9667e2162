#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The interface translation of a language index beside the program:
// "<ShippedFilesDir>/English.qm" or "Chinese.qm" (an index outside the table
// names English).
QString InterfaceTranslationPath(int language);

// Installs the interface translation of the language and, beside it, Qt's
// own translation of that language (file dialogs, standard buttons; none for
// English) from where Qt says its translations are. A file that loads replaces the
// translations in force; a missing or unreadable file keeps them.
// The default locale, in which date fields, calendars and charts show dates,
// follows the texts: InterfaceLocale of the language in force, of English
// while no translation is in force.
// True when the language's file was installed.
bool InstallInterfaceTranslation(int language);

// The language index of the interface translation in force; English (0)
// while none is.
int InterfaceLanguageInForce();

// The locale of a language index: Chinese (China) for Chinese, else the
// system's locale, as the program showed English dates from the start.
// Stored texts never go through it: files, the database and the settings
// keep their fixed formats and the decimal point.
QLocale InterfaceLocale(int language);

// A date and time as the interface shows it: the default locale's short date,
// the separator, then "hh:mm:ss".
QString ShownDateTimeFormat(const QString& separator);

// A date and time in ShownDateTimeFormat with a space.
QString ShownDateTime(const QDateTime& time);
// A stored test time ("yyyy-MM-dd hh:mm:ss") as the interface shows it: in
// the Chinese interface as ShownDateTime shows it, else (and a text that is
// no such time) as it is stored.
QString ShownTestTime(const QString& testTime);

// Installs the context-menu translation of line and text edits for a language
// name ("Chinese" or "English", any case) in place of the one in force.
// Returns the resource installed, empty for another name.
QString InstallContextMenuTranslation(const QString& languageName);
