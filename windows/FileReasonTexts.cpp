// SPDX-License-Identifier: GPL-3.0-or-later
// Reasons in words.
#include "windows/FileReasonTexts.h"

#include "engine/MyStructs.h"

#include <QCoreApplication>

#include <cstring>

// Each reason has its own case that returns at once, so no case falls through. Every text is
// looked up in the "FileReasonTexts" translation context, and when no translation is installed the
// German source text is shown.
QString ReasonText(const Refusal& why) {
  switch (why.reason) {
  // No refusal gives empty text, the same result as a reason value that has no case below.
  case FileReason::None:
    return {};
  case FileReason::NotTheFileFound:
    return QCoreApplication::translate("FileReasonTexts", "nicht mehr die gefundene Datei");
  case FileReason::ChangedSinceSearch:
    return QCoreApplication::translate("FileReasonTexts",
                                       "die Datei wurde seit der Suche verändert");
  // This is the only reason that carries a second name. why.aside goes through DisplayText and
  // fills %1 after translation, so a translation may place the name anywhere in its sentence.
  case FileReason::MovedAside:
    return QCoreApplication::translate(
               "FileReasonTexts",
               "nicht mehr die gefundene Datei; sie liegt jetzt als \"%1\" im selben "
               "Verzeichnis")
        .arg(DisplayText(why.aside));
  // Missing differs from NotTheFileFound: here the path holds no file at all.
  case FileReason::Missing:
    return QCoreApplication::translate("FileReasonTexts", "die Datei fehlt");
  case FileReason::Immutable:
    return QCoreApplication::translate("FileReasonTexts", "die Datei ist unveränderlich");
  case FileReason::AppendOnly:
    return QCoreApplication::translate("FileReasonTexts", "an die Datei darf nur angehängt werden");
  // FolderImmutable through StickyFolder concern the containing folder rather than the file's own
  // flags.
  case FileReason::FolderImmutable:
    return QCoreApplication::translate("FileReasonTexts", "das Verzeichnis ist unveränderlich");
  case FileReason::FolderAppendOnly:
    return QCoreApplication::translate("FileReasonTexts",
                                       "in das Verzeichnis darf nur hinzugefügt werden");
  case FileReason::StickyFolder:
    return QCoreApplication::translate(
        "FileReasonTexts", "in diesem Verzeichnis darf nur der Besitzer die Datei entfernen");
  case FileReason::NotPermitted:
    return QCoreApplication::translate("FileReasonTexts", "Vorgang nicht erlaubt");
  case FileReason::FolderNotWritable:
    return QCoreApplication::translate("FileReasonTexts",
                                       "keine Schreibberechtigung für das Verzeichnis");
  case FileReason::FileNotWritable:
    return QCoreApplication::translate("FileReasonTexts",
                                       "keine Schreibberechtigung für die Datei");
  case FileReason::ReadOnlyFileSystem:
    return QCoreApplication::translate("FileReasonTexts", "das Dateisystem ist schreibgeschützt");
  case FileReason::NoSpace:
    return QCoreApplication::translate("FileReasonTexts", "kein Platz mehr auf dem Datenträger");
  case FileReason::Busy:
    return QCoreApplication::translate("FileReasonTexts", "die Datei wird gerade verwendet");
  case FileReason::NameTooLong:
    return QCoreApplication::translate("FileReasonTexts", "der Name ist zu lang");
  case FileReason::IoError:
    return QCoreApplication::translate("FileReasonTexts", "Ein-/Ausgabefehler des Datenträgers");
  // The braces give symbol a scope of its own inside the switch. strerrorname_np, a GNU C library
  // call, returns the symbolic name of why.error, such as "EACCES" for 13 on Linux. It returns
  // null for a number it does not know, and then the number itself is shown, so 9999 gives
  // "Systemfehler 9999".
  case FileReason::SystemError: {
    const char* symbol = ::strerrorname_np(why.error);
    return QCoreApplication::translate("FileReasonTexts", "Systemfehler %1")
        .arg(symbol ? QString::fromLatin1(symbol) : QString::number(why.error));
  }
  // NoTrash through CannotShare name something the file system or volume lacks for the step, not a
  // fault of the file.
  case FileReason::NoTrash:
    return QCoreApplication::translate("FileReasonTexts", "kein Papierkorb auf diesem Datenträger");
  case FileReason::NoExchange:
    return QCoreApplication::translate(
        "FileReasonTexts", "das Dateisystem kann Namen nicht in einem Schritt tauschen");
  case FileReason::CannotShare:
    return QCoreApplication::translate(
        "FileReasonTexts", "das Dateisystem kann keinen Speicher zwischen Dateien teilen");
  case FileReason::FolderNotEmpty:
    return QCoreApplication::translate(
        "FileReasonTexts", "das Verzeichnis enthält Dateien, die seit der Suche hinzugekommen sind");
  // From here to NoShareTarget the texts speak of the other copy the step depends on: where it
  // lies, whether it changed, and whether an unchanged one remains.
  case FileReason::OtherFileSystem:
    return QCoreApplication::translate("FileReasonTexts",
                                       "die Kopie liegt auf einem anderen Dateisystem");
  case FileReason::CopyChanged:
    return QCoreApplication::translate("FileReasonTexts", "die Kopie hat sich verändert");
  case FileReason::OwnerOrRights:
    return QCoreApplication::translate("FileReasonTexts",
                                       "andere Besitzer oder Rechte als die verbleibende Kopie");
  case FileReason::CopyRefusesLink:
    return QCoreApplication::translate("FileReasonTexts",
                                       "die verbleibende Kopie lässt keine Verknüpfung zu");
  case FileReason::TooManyLinks:
    return QCoreApplication::translate("FileReasonTexts",
                                       "zu viele harte Verknüpfungen auf die Kopie");
  case FileReason::ContentDiffers:
    return QCoreApplication::translate("FileReasonTexts", "der Inhalt weicht von der Kopie ab");
  case FileReason::NoKeptCopy:
    return QCoreApplication::translate("FileReasonTexts", "keine unveränderte Kopie bliebe übrig");
  case FileReason::NoLinkTarget:
    return QCoreApplication::translate("FileReasonTexts",
                                       "keine unveränderte Kopie, auf die verknüpft werden kann");
  case FileReason::NoShareTarget:
    return QCoreApplication::translate("FileReasonTexts",
                                       "keine unveränderte Kopie, deren Speicher sie teilen kann");
  // The last two differ in whose folder is protected: the remaining copies' folders, or the file's
  // own.
  case FileReason::CopiesProtected:
    return QCoreApplication::translate("FileReasonTexts",
                                       "die übrigen Kopien liegen in geschützten Verzeichnissen");
  case FileReason::Protected:
    return QCoreApplication::translate("FileReasonTexts",
                                       "die Datei liegt in einem geschützten Verzeichnis");
  }
  // Reached only for a value outside the listed reasons. Because the switch has no default label,
  // a compiler can warn when a reason has no case.
  return {};
}
