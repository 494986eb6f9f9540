// Reasons in words.
#include "windows/FileReasonTexts.h"

#include "engine/MyStructs.h"

#include <cstring>

QString ReasonText(const Refusal& why) {
  switch (why.reason) {
  case FileReason::None:
    return {};
  case FileReason::NotTheFileFound:
    return QStringLiteral("nicht mehr die gefundene Datei");
  case FileReason::ChangedSinceSearch:
    return QStringLiteral("die Datei wurde seit der Suche verändert");
  case FileReason::MovedAside:
    return QStringLiteral(
               "nicht mehr die gefundene Datei; sie liegt jetzt als \"%1\" im selben "
               "Verzeichnis")
        .arg(DisplayText(why.aside));
  case FileReason::Missing:
    return QStringLiteral("die Datei fehlt");
  case FileReason::Immutable:
    return QStringLiteral("die Datei ist unveränderlich");
  case FileReason::AppendOnly:
    return QStringLiteral("an die Datei darf nur angehängt werden");
  case FileReason::FolderImmutable:
    return QStringLiteral("das Verzeichnis ist unveränderlich");
  case FileReason::FolderAppendOnly:
    return QStringLiteral("in das Verzeichnis darf nur hinzugefügt werden");
  case FileReason::StickyFolder:
    return QStringLiteral("in diesem Verzeichnis darf nur der Besitzer die Datei entfernen");
  case FileReason::NotPermitted:
    return QStringLiteral("Vorgang nicht erlaubt");
  case FileReason::FolderNotWritable:
    return QStringLiteral("keine Schreibberechtigung für das Verzeichnis");
  case FileReason::FileNotWritable:
    return QStringLiteral("keine Schreibberechtigung für die Datei");
  case FileReason::ReadOnlyFileSystem:
    return QStringLiteral("das Dateisystem ist schreibgeschützt");
  case FileReason::NoSpace:
    return QStringLiteral("kein Platz mehr auf dem Datenträger");
  case FileReason::Busy:
    return QStringLiteral("die Datei wird gerade verwendet");
  case FileReason::NameTooLong:
    return QStringLiteral("der Name ist zu lang");
  case FileReason::IoError:
    return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
  case FileReason::SystemError: {
    const char* symbol = ::strerrorname_np(why.error);
    return QStringLiteral("Systemfehler %1")
        .arg(symbol ? QString::fromLatin1(symbol) : QString::number(why.error));
  }
  case FileReason::NoTrash:
    return QStringLiteral("kein Papierkorb auf diesem Datenträger");
  case FileReason::NoExchange:
    return QStringLiteral("das Dateisystem kann Namen nicht in einem Schritt tauschen");
  case FileReason::CannotShare:
    return QStringLiteral("das Dateisystem kann keinen Speicher zwischen Dateien teilen");
  case FileReason::OtherFileSystem:
    return QStringLiteral("die Kopie liegt auf einem anderen Dateisystem");
  case FileReason::CopyChanged:
    return QStringLiteral("die Kopie hat sich verändert");
  case FileReason::OwnerOrRights:
    return QStringLiteral("andere Besitzer oder Rechte als die verbleibende Kopie");
  case FileReason::CopyRefusesLink:
    return QStringLiteral("die verbleibende Kopie lässt keine Verknüpfung zu");
  case FileReason::TooManyLinks:
    return QStringLiteral("zu viele harte Verknüpfungen auf die Kopie");
  case FileReason::ContentDiffers:
    return QStringLiteral("der Inhalt weicht von der Kopie ab");
  case FileReason::NoKeptCopy:
    return QStringLiteral("keine unveränderte Kopie bliebe übrig");
  case FileReason::NoLinkTarget:
    return QStringLiteral("keine unveränderte Kopie, auf die verknüpft werden kann");
  case FileReason::NoShareTarget:
    return QStringLiteral("keine unveränderte Kopie, deren Speicher sie teilen kann");
  case FileReason::CopiesProtected:
    return QStringLiteral("die übrigen Kopien liegen in geschützten Verzeichnissen");
  case FileReason::Protected:
    return QStringLiteral("die Datei liegt in einem geschützten Verzeichnis");
  }
  return {};
}
