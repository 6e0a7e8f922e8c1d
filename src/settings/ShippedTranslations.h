#pragma once

#include <QString>
#include <QStringList>

// The translation files that come with the program, in a folder of its installation.
// They are offered beside the files in the settings folder; a language chosen from them is
// copied into the settings folder, where look-ups find it.
namespace ShippedTranslations {

// The folder of the shipped files, ending with "/".
QString folder();

// The languages in settingsFolder and then those of shippedFolder that the settings folder
// lacks (compared without regard to case), each in the folder listing's order.
QStringList languages(const QString &settingsFolder, const QString &shippedFolder);

// Makes sure the settings folder holds language + ".clf": copies the shipped file when only
// that exists. True when the settings folder holds the file afterwards; throws TuckloError
// when the copy cannot be written.
bool install(const QString &language, const QString &settingsFolder, const QString &shippedFolder);

} // namespace ShippedTranslations
