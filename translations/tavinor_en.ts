<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>CommandLine</name>
    <message>
        <source>Aufruf: tavinor [VERZEICHNIS...]
       tavinor --open DATEI</source>
        <translation>Usage: tavinor [FOLDER...]
       tavinor --open FILE</translation>
    </message>
    <message>
        <source>Mehr mit: tavinor --help</source>
        <translation>More with: tavinor --help</translation>
    </message>
    <message>
        <source>Die Option &quot;--open&quot; braucht eine Datei.</source>
        <translation>The option &quot;--open&quot; needs a file.</translation>
    </message>
    <message>
        <source>Die Option &quot;--open&quot; darf nur einmal angegeben werden.</source>
        <translation>The option &quot;--open&quot; may be given only once.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; gibt es nicht.</source>
        <translation>&quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist keine Datei.</source>
        <translation>&quot;%1&quot; is not a file.</translation>
    </message>
    <message>
        <source>Unbekannte Option &quot;%1&quot;.</source>
        <translation>Unknown option &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Ein leeres Argument ist kein Verzeichnis.</source>
        <translation>An empty argument is not a folder.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist kein Verzeichnis.</source>
        <translation>&quot;%1&quot; is not a folder.</translation>
    </message>
    <message>
        <source>Ein gespeichertes Ergebnis kann nicht zusammen mit Verzeichnissen geöffnet werden.</source>
        <translation>A saved result cannot be opened together with folders.</translation>
    </message>
    <message>
        <source>Die Option &quot;%1&quot; braucht einen Wert.</source>
        <translation>The option &quot;%1&quot; needs a value.</translation>
    </message>
    <message>
        <source>Findet doppelte Dateien: Dateien gleicher Größe werden Byte für Byte verglichen,
jede Gruppe gleicher Dateien wird angezeigt, die größten zuerst.

Mit Verzeichnissen startet Tavinor und durchsucht sie sofort, wie nach der Wahl
auf der Seite &quot;Verzeichnisse&quot; der Suche; ohne startet es leer.

  -h, --help          diese Hilfe anzeigen und beenden
      --version       die Version anzeigen und beenden
      --open DATEI    ein gespeichertes Ergebnis öffnen, wie mit
                      &quot;Datei &gt; Ergebnisse öffnen...&quot;
  --                  alle weiteren Argumente sind Verzeichnisse

Dazu nimmt Tavinor die Optionen jedes Qt-Programms an, etwa -style NAME,
-platform NAME, -display ANZEIGE und -reverse.
</source>
        <translation>Finds duplicate files: files of the same size are compared byte by byte, and
every group of identical files is shown, the largest first.

Given folders, Tavinor starts and searches them at once, as if they had been
chosen on the search&apos;s &quot;Folders&quot; page; without, it starts empty.

  -h, --help          show this help and exit
      --version       show the version and exit
      --open FILE     open a saved result, as with
                      &quot;File &gt; Open results...&quot;
  --                  every further argument is a folder

Tavinor also takes the options of every Qt program, such as -style NAME,
-platform NAME, -display DISPLAY and -reverse.
</translation>
    </message>
</context>
<context>
    <name>CommandProgress</name>
    <message>
        <source>%1 von %2 Dateien</source>
        <translation>%1 of %2 files</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FailureDialog</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Verzeichnis</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Kein Grund bekannt</source>
        <translation>No reason known</translation>
    </message>
    <message>
        <source>Liste kopieren</source>
        <translation>Copy list</translation>
    </message>
</context>
<context>
    <name>FileReasonTexts</name>
    <message>
        <source>nicht mehr die gefundene Datei</source>
        <translation>no longer the file that was found</translation>
    </message>
    <message>
        <source>die Datei wurde seit der Suche verändert</source>
        <translation>the file has changed since the search</translation>
    </message>
    <message>
        <source>nicht mehr die gefundene Datei; sie liegt jetzt als &quot;%1&quot; im selben Verzeichnis</source>
        <translation>no longer the file that was found; it is now in the same folder as &quot;%1&quot;</translation>
    </message>
    <message>
        <source>die Datei fehlt</source>
        <translation>the file is missing</translation>
    </message>
    <message>
        <source>die Datei ist unveränderlich</source>
        <translation>the file is immutable</translation>
    </message>
    <message>
        <source>an die Datei darf nur angehängt werden</source>
        <translation>the file is append-only</translation>
    </message>
    <message>
        <source>das Verzeichnis ist unveränderlich</source>
        <translation>the folder is immutable</translation>
    </message>
    <message>
        <source>in das Verzeichnis darf nur hinzugefügt werden</source>
        <translation>the folder is append-only</translation>
    </message>
    <message>
        <source>in diesem Verzeichnis darf nur der Besitzer die Datei entfernen</source>
        <translation>only the owner of the file may remove it from this folder</translation>
    </message>
    <message>
        <source>Vorgang nicht erlaubt</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>keine Schreibberechtigung für das Verzeichnis</source>
        <translation>no write permission for the folder</translation>
    </message>
    <message>
        <source>keine Schreibberechtigung für die Datei</source>
        <translation>no write permission for the file</translation>
    </message>
    <message>
        <source>das Dateisystem ist schreibgeschützt</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>kein Platz mehr auf dem Datenträger</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>die Datei wird gerade verwendet</source>
        <translation>the file is in use</translation>
    </message>
    <message>
        <source>der Name ist zu lang</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>Ein-/Ausgabefehler des Datenträgers</source>
        <translation>I/O error on the disk</translation>
    </message>
    <message>
        <source>Systemfehler %1</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <source>kein Papierkorb auf diesem Datenträger</source>
        <translation>no trash on this disk</translation>
    </message>
    <message>
        <source>das Dateisystem kann Namen nicht in einem Schritt tauschen</source>
        <translation>the file system cannot swap names in one step</translation>
    </message>
    <message>
        <source>das Dateisystem kann keinen Speicher zwischen Dateien teilen</source>
        <translation>the file system cannot share storage between files</translation>
    </message>
    <message>
        <source>die Kopie liegt auf einem anderen Dateisystem</source>
        <translation>the copy is on a different file system</translation>
    </message>
    <message>
        <source>die Kopie hat sich verändert</source>
        <translation>the copy has changed</translation>
    </message>
    <message>
        <source>andere Besitzer oder Rechte als die verbleibende Kopie</source>
        <translation>different owner or permissions than the remaining copy</translation>
    </message>
    <message>
        <source>die verbleibende Kopie lässt keine Verknüpfung zu</source>
        <translation>the remaining copy does not allow links</translation>
    </message>
    <message>
        <source>zu viele harte Verknüpfungen auf die Kopie</source>
        <translation>too many hard links to the copy</translation>
    </message>
    <message>
        <source>der Inhalt weicht von der Kopie ab</source>
        <translation>the content differs from the copy</translation>
    </message>
    <message>
        <source>keine unveränderte Kopie bliebe übrig</source>
        <translation>no unchanged copy would remain</translation>
    </message>
    <message>
        <source>keine unveränderte Kopie, auf die verknüpft werden kann</source>
        <translation>no unchanged copy to link to</translation>
    </message>
    <message>
        <source>keine unveränderte Kopie, deren Speicher sie teilen kann</source>
        <translation>no unchanged copy whose storage it can share</translation>
    </message>
    <message>
        <source>die übrigen Kopien liegen in geschützten Verzeichnissen</source>
        <translation>the other copies are in protected folders</translation>
    </message>
    <message>
        <source>die Datei liegt in einem geschützten Verzeichnis</source>
        <translation>the file is in a protected folder</translation>
    </message>
    <message>
        <source>das Verzeichnis enthält Dateien, die seit der Suche hinzugekommen sind</source>
        <translation>the folder holds files added since the search</translation>
    </message>
</context>
<context>
    <name>MyExport</name>
    <message>
        <source>Dateien: </source>
        <translation>Files: </translation>
    </message>
    <message>
        <source>Zusammenfassung</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>%1, %2. %3 %4 um %5</source>
        <translation>%1, %2 %3 %4 at %5</translation>
    </message>
    <message>
        <source>&quot;%1&quot; konnte nicht exportiert werden.</source>
        <translation>&quot;%1&quot; could not be exported.</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Soll die exportierte Datei nun angezeigt werden?</source>
        <translation>Do you want to view the exported file now?</translation>
    </message>
    <message>
        <source>Gleiche Verzeichnisse: </source>
        <translation>Identical folders: </translation>
    </message>
</context>
<context>
    <name>MyFunctions</name>
    <message>
        <source>Byte</source>
        <translation>bytes</translation>
    </message>
</context>
<context>
    <name>MySettings</name>
    <message>
        <source>Der Wert &quot;%1&quot; (%2) liegt nicht zwischen 0 und %3.</source>
        <translation>The value &quot;%1&quot; (%2) is not between 0 and %3.</translation>
    </message>
    <message>
        <source>Dateien ausschließen: %1 Muster mit mehr als %2 Zeichen wurden nicht übernommen.</source>
        <translation>Exclude files: patterns longer than %2 characters were not loaded (%1).</translation>
    </message>
    <message>
        <source>Dateien ausschließen: Nur die ersten %1 Muster wurden übernommen, %2 weitere nicht.</source>
        <translation>Exclude files: only the first %1 patterns were loaded (%2 more left out).</translation>
    </message>
    <message>
        <source>Verzeichnisse ausschließen: Nur die ersten %1 Einträge wurden übernommen, %2 weitere nicht.</source>
        <translation>Exclude folders: only the first %1 entries were loaded (%2 more left out).</translation>
    </message>
    <message>
        <source>Um Tavinor ohne Speichern zu beenden, nehmen Sie in den Optionen (Seite &quot;Ansicht&quot;) das Häkchen bei &quot;Einstellungen dauerhaft speichern&quot; heraus.</source>
        <translation>To exit Tavinor without saving, clear the &quot;Save settings permanently&quot; check box in the Options (&quot;View&quot; page).</translation>
    </message>
    <message>
        <source>Die gespeicherten Einstellungen in &quot;%1&quot; können nicht gelesen werden. %2 </source>
        <translation>The saved settings in &quot;%1&quot; cannot be read. %2 </translation>
    </message>
    <message>
        <source>Die gespeicherten Einstellungen in &quot;%1&quot; enthalten Zeilen, die nicht gelesen werden können:</source>
        <translation>The saved settings in &quot;%1&quot; contain lines that cannot be read:</translation>
    </message>
    <message>
        <source>Zeile %1: %2 – %3</source>
        <translation>Line %1: %2 – %3</translation>
    </message>
    <message>
        <source>Dazu %1 weitere Zeilen.</source>
        <translation>And %1 more.</translation>
    </message>
    <message>
        <source>Geschützte Verzeichnisse ließen sich aus ihr nicht lesen.</source>
        <translation>No protected folders could be read from it.</translation>
    </message>
    <message>
        <source>1 geschütztes Verzeichnis ließ sich aus ihr lesen und bleibt geschützt.</source>
        <translation>1 protected folder could be read from it and stays protected.</translation>
    </message>
    <message>
        <source>%1 geschützte Verzeichnisse ließen sich aus ihr lesen und bleiben geschützt.</source>
        <translation>%1 protected folders could be read from it and stay protected.</translation>
    </message>
    <message>
        <source>Diese Meldung erscheint bei jedem Start, bis Tavinor die Einstellungen wieder speichert; dazu setzen Sie in den Optionen (Seite &quot;Ansicht&quot;) das Häkchen bei &quot;Einstellungen dauerhaft speichern&quot;.</source>
        <translation>This message appears at every start until Tavinor saves its settings again; for that, tick &quot;Save settings permanently&quot; in the Options (&quot;View&quot; page).</translation>
    </message>
    <message>
        <source>Die Datei bleibt unverändert.</source>
        <translation>The file is left unchanged.</translation>
    </message>
    <message>
        <source>Die Datei bleibt unverändert; die Einstellungen wurden nicht gespeichert.<byte value="xd"/>
</source>
        <translation>The file is left unchanged; the settings were not saved.<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Die Datei wurde als &quot;%1&quot; aufbewahrt; </source>
        <translation>The file has been kept as &quot;%1&quot;; </translation>
    </message>
    <message>
        <source>an ihrer Stelle steht eine neue Datei ohne die Einstellungen von Tavinor.</source>
        <translation>a new file without the settings of Tavinor takes its place.</translation>
    </message>
    <message>
        <source>die Einstellungen werden in einer neuen Datei gespeichert.</source>
        <translation>the settings are saved in a new file.</translation>
    </message>
    <message>
        <source>Die Datei bleibt unverändert; </source>
        <translation>The file is left unchanged; </translation>
    </message>
    <message>
        <source>Tavinor verwendet die Standardeinstellungen. </source>
        <translation>Tavinor is using the default settings. </translation>
    </message>
    <message>
        <source> Beim nächsten Start gelten die Standardeinstellungen ohne sie.</source>
        <translation> The next start will use the default settings without them.</translation>
    </message>
    <message>
        <source>Die gespeicherten Einstellungen in &quot;%1&quot; konnten nicht gelesen werden und wurden als &quot;%2&quot; aufbewahrt; Tavinor verwendet die Standardeinstellungen. </source>
        <translation>The saved settings in &quot;%1&quot; could not be read and have been kept as &quot;%2&quot;; Tavinor is using the default settings. </translation>
    </message>
    <message>
        <source>Das Verzeichnis &quot;%1&quot; kann nicht geschützt werden: Mit ihm wäre die Liste der geschützten Verzeichnisse zu lang, um sie zu speichern. Heben Sie zuerst den Schutz anderer Verzeichnisse auf.</source>
        <translation>The folder &quot;%1&quot; cannot be protected: with it, the list of protected folders would be too long to save. Remove the protection from other folders first.</translation>
    </message>
    <message>
        <source>Verzeichnis schützen</source>
        <translation>Protect folder</translation>
    </message>
    <message>
        <source>&apos;%1&apos; ist kein gültiger Integerwert.</source>
        <translation>&apos;%1&apos; is not a valid integer value.</translation>
    </message>
</context>
<context>
    <name>MyShell</name>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Das Programm &quot;%1&quot; konnte nicht gestartet werden.</source>
        <translation>The program &quot;%1&quot; could not be started.</translation>
    </message>
    <message>
        <source>Öffnen mit</source>
        <translation>Open with</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht gefunden werden.</source>
        <translation>The file &quot;%1&quot; could not be found.</translation>
    </message>
    <message>
        <source>Explorer</source>
        <translation>Explorer</translation>
    </message>
</context>
<context>
    <name>OpenWithDialog</name>
    <message>
        <source>Öffnen mit</source>
        <translation>Open with</translation>
    </message>
    <message>
        <source>Wählen Sie das Programm, mit dem die Datei &quot;%1&quot; geöffnet werden soll:</source>
        <translation>Choose the program to open the file &quot;%1&quot; with:</translation>
    </message>
    <message>
        <source>Alle Programme anzeigen</source>
        <translation>Show all programs</translation>
    </message>
    <message>
        <source>Anderes Programm...</source>
        <translation>Other program...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Programm auswählen</source>
        <translation>Choose program</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist kein ausführbares Programm.</source>
        <translation>&quot;%1&quot; is not an executable program.</translation>
    </message>
</context>
<context>
    <name>PropertiesDialog</name>
    <message>
        <source>Eigenschaften</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Ordner</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>%1 (%2 Bytes)</source>
        <translation>%1 (%2 bytes)</translation>
    </message>
    <message>
        <source>Erstellt</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>Geändert</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>Letzter Zugriff</source>
        <translation>Last accessed</translation>
    </message>
    <message>
        <source>Besitzer</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>%1 (Gruppe %2)</source>
        <translation>%1 (group %2)</translation>
    </message>
    <message>
        <source>Berechtigungen</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Registry</name>
    <message>
        <source>Zugriff verweigert</source>
        <translation>Access denied</translation>
    </message>
    <message>
        <source>Auf dem Datenträger ist kein Platz mehr frei</source>
        <translation>There is no space left on the disk</translation>
    </message>
    <message>
        <source>Der Speicherplatz des Benutzers ist erschöpft</source>
        <translation>The user&apos;s disk quota is used up</translation>
    </message>
    <message>
        <source>Das Dateisystem ist schreibgeschützt</source>
        <translation>The file system is read-only</translation>
    </message>
    <message>
        <source>Ein Teil des Pfades ist kein Ordner</source>
        <translation>Part of the path is not a folder</translation>
    </message>
    <message>
        <source>Ein Ordner auf dem Pfad fehlt</source>
        <translation>A folder on the path is missing</translation>
    </message>
    <message>
        <source>An der Stelle der Datei steht ein Ordner</source>
        <translation>A folder is in the file&apos;s place</translation>
    </message>
    <message>
        <source>An der Stelle des Ordners steht eine Datei</source>
        <translation>A file is in the folder&apos;s place</translation>
    </message>
    <message>
        <source>Der Pfad ist zu lang</source>
        <translation>The path is too long</translation>
    </message>
    <message>
        <source>Die Datei wäre zu groß</source>
        <translation>The file would be too large</translation>
    </message>
    <message>
        <source>Ein Ein-/Ausgabefehler ist aufgetreten</source>
        <translation>An input/output error occurred</translation>
    </message>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Systemfehler %1</source>
        <translation>System error %1</translation>
    </message>
    <message>
        <source>Die Datei endet mitten in der Zeile; sie ist wohl abgeschnitten.</source>
        <translation>The file ends in the middle of a line; it has probably been cut off.</translation>
    </message>
    <message>
        <source>Unbekanntes Zeichen nach \ in der Zeichenkette.</source>
        <translation>Unknown character after \ in the string.</translation>
    </message>
    <message>
        <source>Die Zeichenkette ist nicht abgeschlossen.</source>
        <translation>The string has no closing quote.</translation>
    </message>
    <message>
        <source>Nach dem Namen fehlt &quot;=&quot;.</source>
        <translation>&quot;=&quot; is missing after the name.</translation>
    </message>
    <message>
        <source>Nach der Zeichenkette steht noch etwas.</source>
        <translation>Something follows the string.</translation>
    </message>
    <message>
        <source>Ungültiger DWORD-Wert (erwartet: 1 bis 8 Hex-Ziffern).</source>
        <translation>Invalid DWORD value (expected: 1 to 8 hex digits).</translation>
    </message>
    <message>
        <source>Unbekannte Art von Wert.</source>
        <translation>Unknown kind of value.</translation>
    </message>
    <message>
        <source>Die Hex-Liste wird nach dem Ende der Datei fortgesetzt.</source>
        <translation>The hex list continues past the end of the file.</translation>
    </message>
    <message>
        <source>Die Hex-Liste wird in der nächsten Zeile nicht fortgesetzt.</source>
        <translation>The hex list does not continue on the next line.</translation>
    </message>
    <message>
        <source>Ungültige Art in hex(...).</source>
        <translation>Invalid kind in hex(...).</translation>
    </message>
    <message>
        <source>Nach &quot;hex&quot; fehlt &quot;:&quot;.</source>
        <translation>&quot;:&quot; is missing after &quot;hex&quot;.</translation>
    </message>
    <message>
        <source>Ungültige Hex-Bytes (je Byte zwei Hex-Ziffern, durch Kommas getrennt).</source>
        <translation>Invalid hex bytes (two hex digits per byte, separated by commas).</translation>
    </message>
    <message>
        <source>Das Löschen von Schlüsseln ([-...]) wird hier nicht unterstützt.</source>
        <translation>Deleting keys ([-...]) is not supported here.</translation>
    </message>
    <message>
        <source>Die schließende Klammer &quot;]&quot; fehlt.</source>
        <translation>The closing bracket &quot;]&quot; is missing.</translation>
    </message>
    <message>
        <source>Der Schlüssel liegt nicht unter %1.</source>
        <translation>The key is not under %1.</translation>
    </message>
    <message>
        <source>Der Pfad enthält einen leeren Schlüsselnamen.</source>
        <translation>The path contains an empty key name.</translation>
    </message>
    <message>
        <source>Ungültiger Name für einen Wert: &apos;%1&apos;.</source>
        <translation>Invalid name for a value: &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Ungültiger Datentyp für &apos;%1&apos;.</source>
        <translation>Invalid data type for &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Die Datei ist größer als 16 MB und kann damit keine Einstellungen von Tavinor enthalten.</source>
        <translation>The file is larger than 16 MB, so it cannot hold settings of Tavinor.</translation>
    </message>
    <message>
        <source>Die Datei kann nicht gelesen werden: %1.</source>
        <translation>The file cannot be read: %1.</translation>
    </message>
    <message>
        <source>Der Ordner &quot;%1&quot; kann nicht angelegt werden: %2.</source>
        <translation>The folder &quot;%1&quot; cannot be created: %2.</translation>
    </message>
    <message>
        <source>Die Einstellungen wären größer als 16 MB und werden nicht gespeichert, weil Tavinor eine so große Datei nicht wieder lesen würde.</source>
        <translation>The settings would be larger than 16 MB and are not saved, because Tavinor would not read such a large file again.</translation>
    </message>
    <message>
        <source>Die Einstellungen können nicht in &quot;%1&quot; gespeichert werden: %2.</source>
        <translation>The settings cannot be saved to &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>Zeile %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>Die Datei ist keine Textdatei (ungültiges UTF-8, UTF-16 oder ein Nullzeichen).</source>
        <translation>The file is not a text file (invalid UTF-8, UTF-16 or a null character).</translation>
    </message>
    <message>
        <source>Die Datei beginnt nicht mit &quot;%1&quot;.</source>
        <translation>The file does not begin with &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Ein Wagenrücklauf (CR) steht mitten in der Zeile.</source>
        <translation>A carriage return (CR) is in the middle of the line.</translation>
    </message>
    <message>
        <source>Die Zeile %1 darüber, die den Schlüssel nennt, kann nicht gelesen werden.</source>
        <translation>Line %1 above, which names the key, cannot be read.</translation>
    </message>
    <message>
        <source>Wert vor dem ersten Schlüssel.</source>
        <translation>Value before the first key.</translation>
    </message>
    <message>
        <source>Die Zeile ist weder Schlüssel, Wert noch Kommentar.</source>
        <translation>The line is neither a key, a value nor a comment.</translation>
    </message>
</context>
<context>
    <name>SearchFilterPage</name>
    <message>
        <source>Byte</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>überspringen</source>
        <translation>are skipped</translation>
    </message>
    <message>
        <source>Dateien kleiner als</source>
        <translation>Files smaller than</translation>
    </message>
    <message>
        <source>Dateien größer als</source>
        <translation>Files larger than</translation>
    </message>
    <message>
        <source>Leere Dateien überspringen</source>
        <translation>Skip empty files</translation>
    </message>
    <message>
        <source>Versteckte Dateien und Verzeichnisse überspringen</source>
        <translation>Skip hidden files and folders</translation>
    </message>
    <message>
        <source>Verzeichnisse ausschließen:</source>
        <translation>Exclude folders:</translation>
    </message>
    <message>
        <source>Name...</source>
        <translation>Name...</translation>
    </message>
    <message>
        <source>Hinzufügen...</source>
        <translation>Add...</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Dateien ausschließen:</source>
        <translation>Exclude files:</translation>
    </message>
    <message>
        <source>Frühere Ergebnisse nutzen (nur Geändertes neu vergleichen)</source>
        <translation>Use earlier results (compare only what has changed)</translation>
    </message>
    <message>
        <source>Gespeicherte Suchdaten löschen</source>
        <translation>Delete saved search data</translation>
    </message>
    <message>
        <source>Die gespeicherten Suchdaten wurden gelöscht.</source>
        <translation>The saved search data has been deleted.</translation>
    </message>
    <message>
        <source>Die gespeicherten Suchdaten &quot;%1&quot; konnten nicht gelöscht werden.</source>
        <translation>The saved search data &quot;%1&quot; could not be deleted.</translation>
    </message>
    <message>
        <source>Verzeichnis ausschließen</source>
        <translation>Exclude folder</translation>
    </message>
    <message>
        <source>Verzeichnisse ausschließen</source>
        <translation>Exclude folders</translation>
    </message>
    <message>
        <source>Name der Verzeichnisse, die überall übersprungen werden (zum Beispiel .git):</source>
        <translation>Name of the folders to skip everywhere (for example .git):</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Dateien unter %1 %2</source>
        <translation>files under %1 %2</translation>
    </message>
    <message>
        <source>Dateien über %1 %2</source>
        <translation>files over %1 %2</translation>
    </message>
    <message>
        <source>leere Dateien</source>
        <translation>empty files</translation>
    </message>
    <message>
        <source>versteckte Dateien und Verzeichnisse</source>
        <translation>hidden files and folders</translation>
    </message>
    <message>
        <source>1 Verzeichnis</source>
        <translation>1 folder</translation>
    </message>
    <message>
        <source>%1 Verzeichnisse</source>
        <translation>%1 folders</translation>
    </message>
    <message>
        <source>die ersten %1 Dateimuster (die übrigen %2 zählen nicht)</source>
        <translation>the first %1 file patterns (%2 more not counted)</translation>
    </message>
    <message>
        <source>1 Dateimuster</source>
        <translation>1 file pattern</translation>
    </message>
    <message>
        <source>%1 Dateimuster</source>
        <translation>%1 file patterns</translation>
    </message>
    <message>
        <source>Übersprungen werden: </source>
        <translation>Skipped: </translation>
    </message>
    <message>
        <source>Gleiche Verzeichnisse zusammenfassen</source>
        <translation>Group identical folders</translation>
    </message>
    <message>
        <source>Ein Name darf keinen Schrägstrich &quot;/&quot; enthalten. Ein einzelnes Verzeichnis schließen Sie mit &quot;Hinzufügen...&quot; aus.</source>
        <translation>A name cannot contain a slash &quot;/&quot;. To leave out a single folder, use &quot;Add...&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist kein Verzeichnisname, sondern steht für ein Verzeichnis selbst.</source>
        <translation>&quot;%1&quot; is no folder name: it stands for a folder itself.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; wurde nicht hinzugefügt.</source>
        <translation>&quot;%1&quot; was not added.</translation>
    </message>
    <message>
        <source>Keine Dateigröße bleibt übrig: %1 und Dateien über %2 %3 werden übersprungen, also jede Datei.</source>
        <translation>No file size is left: %1 and files over %2 %3 are skipped, that is every file.</translation>
    </message>
    <message>
        <source>Leere Dateien</source>
        <translation>Empty files</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Erstellt</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>Geändert</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>Verzeichnis</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>  Duplikate</source>
        <translation>  duplicates</translation>
    </message>
    <message>
        <source>Suchen...</source>
        <translation>Search...</translation>
    </message>
    <message>
        <source>Ergebnisse speichern...</source>
        <translation>Save results...</translation>
    </message>
    <message>
        <source>Ergebnisse öffnen...</source>
        <translation>Open results...</translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Eigenschaften      </source>
        <translation>Properties         </translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Durch harte Verknüpfungen ersetzen</source>
        <translation>Replace with hard links</translation>
    </message>
    <message>
        <source>Speicher gemeinsam nutzen (Reflink)</source>
        <translation>Share storage (reflink)</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Optionen</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Exportieren...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>Einklappen</source>
        <translation>Collapse all</translation>
    </message>
    <message>
        <source>Ausklappen</source>
        <translation>Expand all</translation>
    </message>
    <message>
        <source>Zusammenfassung</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>Tavinor-Homepage</source>
        <translation>Tavinor website</translation>
    </message>
    <message>
        <source>Über Tavinor...</source>
        <translation>About Tavinor...</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Eigenschaften</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Ordner öffnen             </source>
        <translation>Open folder               </translation>
    </message>
    <message>
        <source>Gruppe setzen</source>
        <translation>Mark group</translation>
    </message>
    <message>
        <source>Gruppe aufheben    </source>
        <translation>Unmark group       </translation>
    </message>
    <message>
        <source>Alle aufheben</source>
        <translation>Unmark all</translation>
    </message>
    <message>
        <source>Alle, außer 1.Element</source>
        <translation>All but the first</translation>
    </message>
    <message>
        <source>Alle in diesem Verzeichnis</source>
        <translation>All in this folder</translation>
    </message>
    <message>
        <source>Alle, außer in diesem Verzeichnis</source>
        <translation>All but those in this folder</translation>
    </message>
    <message>
        <source>Alle, außer dem neuesten</source>
        <translation>All but the newest</translation>
    </message>
    <message>
        <source>Alle, außer dem ältesten</source>
        <translation>All but the oldest</translation>
    </message>
    <message>
        <source>Verzeichnis schützen</source>
        <translation>Protect folder</translation>
    </message>
    <message>
        <source>Schutz aufheben</source>
        <translation>Remove protection</translation>
    </message>
    <message>
        <source>Ergebnisse</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Markieren</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Die Tavinor-Homepage konnte nicht geöffnet werden, weil kein Webbrowser zur Verfügung steht. Die Adresse lautet:<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>The Tavinor website could not be opened because no web browser is available. The address is:<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht gefunden werden.</source>
        <translation>The file &quot;%1&quot; could not be found.</translation>
    </message>
    <message>
        <source>in den Papierkorb verschoben</source>
        <translation>moved to the trash</translation>
    </message>
    <message>
        <source>gelöscht</source>
        <translation>deleted</translation>
    </message>
    <message>
        <source>verschiebt alle mit einem Häkchen versehenen Dateien in den Papierkorb</source>
        <translation>moves all files that have a tick to the trash</translation>
    </message>
    <message>
        <source>löscht alle mit einem Häkchen versehenden Dateien</source>
        <translation>deletes all files that have a tick</translation>
    </message>
    <message>
        <source>womöglich dieselbe Datei, auf anderem Weg gesehen (durch ein Overlay oder eine Netzwerk- oder FUSE-Freigabe dieses Rechners)</source>
        <translation>possibly the same file, seen by another path (through an overlay or a network or FUSE share of this computer)</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; liegt im geschützten Verzeichnis &quot;%2&quot; und wird nicht %3.</source>
        <translation>The file &quot;%1&quot; is in the protected folder &quot;%2&quot; and will not be %3.</translation>
    </message>
    <message>
        <source>Soll die Datei &quot;%1&quot; wirklich %2 werden?</source>
        <translation>Are you sure you want the file &quot;%1&quot; to be %2?</translation>
    </message>
    <message>
        <source>Die übrigen Kopien wurden seit der Suche verändert oder fehlen.</source>
        <translation>The other copies have changed since the search or are missing.</translation>
    </message>
    <message>
        <source>Die übrigen Dateien der Gruppe sind </source>
        <translation>The other files of the group are </translation>
    </message>
    <message>
        <source>Von der Datei &quot;%1&quot; bliebe keine unveränderte Kopie übrig: %2<byte value="xd"/>
Soll die Datei trotzdem %3 werden?</source>
        <translation>No unchanged copy of the file &quot;%1&quot; would remain: %2<byte value="xd"/>
Do you want the file to be %3 anyway?</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht %2 werden.</source>
        <translation>The file &quot;%1&quot; could not be %2.</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht %2 werden: %3.</source>
        <translation>The file &quot;%1&quot; could not be %2: %3.</translation>
    </message>
    <message>
        <source>Diese Funktion %1.   <byte value="xd"/>
Sollen alle markierten Dateien %2 werden?</source>
        <translation>This command %1.   <byte value="xd"/>
Do you want all marked files to be %2?</translation>
    </message>
    <message>
        <source>die übrigen Kopien wurden seit der Suche verändert, fehlen oder sind </source>
        <translation>the other copies have changed since the search, are missing or are </translation>
    </message>
    <message>
        <source>die übrigen Kopien wurden seit der Suche verändert oder fehlen</source>
        <translation>the other copies have changed since the search or are missing</translation>
    </message>
    <message>
        <source>Bei %1 Gruppe(n) sind alle Dateien markiert, oder %2. Damit würde von diesen Dateien keine einzige unveränderte Kopie übrig bleiben.<byte value="xd"/>
Sollen die markierten Dateien dieser Gruppen trotzdem %3 werden?</source>
        <translation>In %1 group(s) all files are marked, or %2. Not a single unchanged copy of these files would remain.<byte value="xd"/>
Do you want the marked files of these groups to be %3 anyway?</translation>
    </message>
    <message>
        <source>Diese Funktion ersetzt alle mit einem Häkchen versehenen Dateien durch harte Verknüpfungen zu einer unveränderten Kopie.   <byte value="xd"/>
Sollen alle markierten Dateien ersetzt werden?</source>
        <translation>This command replaces all files that have a tick with hard links to an unchanged copy.   <byte value="xd"/>
Do you want to replace all marked files?</translation>
    </message>
    <message>
        <source>Folgende Dateien konnten nicht durch harte Verknüpfungen ersetzt werden:</source>
        <translation>The following files could not be replaced with hard links:</translation>
    </message>
    <message>
        <source>Die markierten Dateien bleiben erhalten, teilen aber ihren Speicher mit einer unveränderten Kopie. Das können nur manche Dateisysteme, etwa Btrfs und XFS.   <byte value="xd"/>
Sollen alle markierten Dateien ihren Speicher teilen?</source>
        <translation>The marked files are kept but share their storage with an unchanged copy. Only some file systems can do this, such as Btrfs and XFS.   <byte value="xd"/>
Do you want all marked files to share their storage?</translation>
    </message>
    <message>
        <source>Folgende Dateien konnten ihren Speicher nicht mit einer Kopie teilen:</source>
        <translation>The following files could not share their storage with a copy:</translation>
    </message>
    <message>
        <source>Soll der Schutz des Verzeichnisses &quot;%1&quot; aufgehoben werden?<byte value="xd"/>
Die Dateien darin und in allen Verzeichnissen darunter können dann wieder markiert und gelöscht werden.</source>
        <translation>Do you want to remove the protection of the folder &quot;%1&quot;?<byte value="xd"/>
The files in it and in all folders below it can then be marked and deleted again.</translation>
    </message>
    <message>
        <source>Ergebnisse speichern</source>
        <translation>Save results</translation>
    </message>
    <message>
        <source>Ergebnisse öffnen</source>
        <translation>Open results</translation>
    </message>
    <message>
        <source>Die Datei „%1“ ist kein gespeichertes Tavinor-Ergebnis.</source>
        <translation>The file “%1” is not a saved Tavinor result.</translation>
    </message>
    <message>
        <source>Die Datei „%1“ wurde von einer anderen Version von Tavinor gespeichert.</source>
        <translation>The file “%1” was saved by a different version of Tavinor.</translation>
    </message>
    <message>
        <source>Die Datei „%1“ ist beschädigt und kann nicht geöffnet werden.</source>
        <translation>The file “%1” is damaged and cannot be opened.</translation>
    </message>
    <message>
        <source>Die Datei „%1“ wurde nicht von Ihnen mit Tavinor gespeichert oder seither verändert. Ihre Gruppen gelten nicht als Kopien; suchen Sie die Dateien erneut.</source>
        <translation>The file “%1” was not saved by you with Tavinor, or has changed since. Its groups do not count as copies; search the files again.</translation>
    </message>
    <message>
        <source>Die Datei „%1“ gibt es nicht.</source>
        <translation>The file “%1” does not exist.</translation>
    </message>
    <message>
        <source>Keine Leseberechtigung für die Datei „%1“.</source>
        <translation>No permission to read the file “%1”.</translation>
    </message>
    <message>
        <source>Die Datei „%1“ kann nicht gelesen werden.</source>
        <translation>The file “%1” cannot be read.</translation>
    </message>
    <message>
        <source>das Verzeichnis gibt es nicht</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>1 Datei hat sich seit dem Speichern verändert und wurde entfernt.</source>
        <translation>1 file has changed since the results were saved and was removed.</translation>
    </message>
    <message>
        <source>%1 Dateien haben sich seit dem Speichern verändert und wurden entfernt.</source>
        <translation>%1 files have changed since the results were saved and were removed.</translation>
    </message>
    <message>
        <source>Tavinor-Ergebnisse (*.tavinor)</source>
        <translation>Tavinor results (*.tavinor)</translation>
    </message>
    <message>
        <source>Die Ergebnisse konnten nicht in „%1“ gespeichert werden: %2.</source>
        <translation>The results could not be saved to “%1”: %2.</translation>
    </message>
    <message>
        <source>Prüfe Dateien...</source>
        <translation>Checking files...</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist bereits vorhanden.
Soll die Datei ersetzt werden?</source>
        <translation>&quot;%1&quot; already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>Markiert: %1, %2</source>
        <translation>Marked: %1, %2</translation>
    </message>
    <message>
        <source>Suche abgebrochen - Ergebnis unvollständig</source>
        <translation>Search stopped - result incomplete</translation>
    </message>
    <message>
        <source>Keine gleichen Dateien gefunden.</source>
        <translation>No identical files found.</translation>
    </message>
    <message>
        <source>%1 in den Papierkorb verschoben (%2)</source>
        <translation>%1 moved to the trash (%2)</translation>
    </message>
    <message>
        <source>%1 gelöscht, %2 frei</source>
        <translation>%1 deleted, %2 freed</translation>
    </message>
    <message>
        <source>Folgende Dateien konnten nicht %1 werden:</source>
        <translation>The following files could not be %1:</translation>
    </message>
    <message>
        <source>%1 durch Verknüpfungen ersetzt, %2 frei</source>
        <translation>%1 replaced with hard links, %2 freed</translation>
    </message>
    <message>
        <source>1 Datei teilt jetzt Speicher, %2 frei</source>
        <translation>1 file now shares storage, %2 freed</translation>
    </message>
    <message>
        <source>%1 teilen jetzt Speicher, %2 frei</source>
        <translation>%1 now share storage, %2 freed</translation>
    </message>
    <message>
        <source>Keine markierte Datei liegt auf einem Dateisystem, das Speicher zwischen Dateien teilen kann (etwa Btrfs oder XFS).</source>
        <translation>No marked file lies on a file system that can share storage between files (such as Btrfs or XFS).</translation>
    </message>
    <message>
        <source>  &amp;Datei  </source>
        <translation>  &amp;File  </translation>
    </message>
    <message>
        <source>  &amp;Ansicht  </source>
        <translation>  &amp;View  </translation>
    </message>
    <message>
        <source>  &amp;Hilfe  </source>
        <translation>  &amp;Help  </translation>
    </message>
</context>
<context>
    <name>TOptionsForm</name>
    <message>
        <source>Belegter Speicherplatz</source>
        <translation>Space used</translation>
    </message>
    <message>
        <source>Dauer</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Duplikate</source>
        <translation>Duplicates</translation>
    </message>
    <message>
        <source>Durchsuchte Dateien</source>
        <translation>Files searched</translation>
    </message>
    <message>
        <source>Erstellt am</source>
        <translation>Created on</translation>
    </message>
    <message>
        <source>Gefundene Dateien</source>
        <translation>Files found</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Optionen</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Farben:</source>
        <translation>Colors:</translation>
    </message>
    <message>
        <source>Dateien, bei denen der Zugriff verweigert wurde</source>
        <translation>Files to which access was denied</translation>
    </message>
    <message>
        <source>Dateien, die mehrfach vorhanden sind</source>
        <translation>Files that exist more than once</translation>
    </message>
    <message>
        <source>Gruppen, in denen Duplikate aufgelistet werden</source>
        <translation>Groups in which duplicates are listed</translation>
    </message>
    <message>
        <source>Einstellungen dauerhaft speichern</source>
        <translation>Save settings permanently</translation>
    </message>
    <message>
        <source>Dateien in den Papierkorb verschieben statt löschen</source>
        <translation>Move files to the trash instead of deleting them</translation>
    </message>
    <message>
        <source>Geschützte Verzeichnisse:</source>
        <translation>Protected folders:</translation>
    </message>
    <message>
        <source>Hinzufügen...</source>
        <translation>Add...</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Titel:</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>Tavinor: Suchergebnisse</source>
        <translation>Tavinor: Search results</translation>
    </message>
    <message>
        <source>Zusammenfassung:</source>
        <translation>Summary:</translation>
    </message>
    <message>
        <source>Alle auswählen</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Alle abwählen</source>
        <translation>Deselect all</translation>
    </message>
    <message>
        <source>Dateien auflisten, bei denen der Zugriff verweigert wurde</source>
        <translation>List files to which access was denied</translation>
    </message>
    <message>
        <source>W3C-Logo anzeigen</source>
        <translation>Show W3C logo</translation>
    </message>
    <message>
        <source>Suche</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Verzeichnis schützen</source>
        <translation>Protect folder</translation>
    </message>
</context>
<context>
    <name>TResultListView</name>
    <message>
        <source>Zugriff verweigert.</source>
        <translation>Access denied.</translation>
    </message>
    <message>
        <source>Dateien: </source>
        <translation>Files: </translation>
    </message>
    <message>
        <source>Name (Bytes): </source>
        <translation>Name (bytes): </translation>
    </message>
    <message>
        <source>Verzeichnis (Bytes): </source>
        <translation>Folder (bytes): </translation>
    </message>
    <message>
        <source>Geschützt: </source>
        <translation>Protected: </translation>
    </message>
    <message>
        <source>Harte Verknüpfung: belegt keinen zusätzlichen Speicherplatz</source>
        <translation>Hard link: takes up no additional space</translation>
    </message>
    <message>
        <source>Teilt seinen Speicher mit anderen Dateien</source>
        <translation>Shares its storage with other files</translation>
    </message>
    <message>
        <source>Manche Dateien dieser Gruppe sind womöglich dieselbe Datei, auf anderem Weg gesehen: Sie zählen nicht als Kopien.</source>
        <translation>Some files of this group may be the same file seen by another path: they do not count as copies.</translation>
    </message>
    <message>
        <source>Womöglich dieselbe Datei wie &quot;%1&quot;, durch ein Overlay gesehen: keine zweite Kopie</source>
        <translation>Possibly the same file as &quot;%1&quot;, seen through an overlay: not a second copy</translation>
    </message>
    <message>
        <source>Womöglich dieselbe Datei wie &quot;%1&quot;, über eine Netzwerk- oder FUSE-Freigabe gesehen: keine zweite Kopie</source>
        <translation>Possibly the same file as &quot;%1&quot;, seen through a network or FUSE share: not a second copy</translation>
    </message>
    <message>
        <source>%1 Dateien</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>Gleiche Verzeichnisse: </source>
        <translation>Identical folders: </translation>
    </message>
    <message>
        <source>Harte Verknüpfungen: %1 von %2 Dateien belegen keinen zusätzlichen Speicherplatz</source>
        <translation>Hard links: %1 of %2 files take no extra space</translation>
    </message>
    <message>
        <source>1 Datei</source>
        <translation>1 file</translation>
    </message>
    <message>
        <source>Manche Dateien dieser Verzeichnisse sind harte Verknüpfungen zueinander: Sie belegen keinen zusätzlichen Speicherplatz.</source>
        <translation>Some files of these folders are hard links to each other: they take no extra space.</translation>
    </message>
</context>
<context>
    <name>TScanObject</name>
    <message>
        <source>Suche Dateien...</source>
        <translation>Searching for files...</translation>
    </message>
    <message>
        <source> - Dateien gefunden...</source>
        <translation> - files found...</translation>
    </message>
    <message>
        <source>Warte auf Antwort von &quot;</source>
        <translation>Waiting for a reply from &quot;</translation>
    </message>
</context>
<context>
    <name>TSearchForm</name>
    <message>
        <source>Dateisystem</source>
        <translation>File system</translation>
    </message>
    <message>
        <source>Suchen...</source>
        <translation>Search...</translation>
    </message>
    <message>
        <source>Wählen Sie hier die Laufwerke oder Verzeichnisse aus, die Sie durchsuchen möchten und bestätigen Sie anschließend mit &apos;OK&apos;.</source>
        <translation>Choose the drives or folders you want to search here, then confirm with &apos;OK&apos;.</translation>
    </message>
    <message>
        <source>Laufwerke</source>
        <translation>Drives</translation>
    </message>
    <message>
        <source>Verzeichnisse</source>
        <translation>Folders</translation>
    </message>
    <message>
        <source>Bezeichnung</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Festplatten auswählen</source>
        <translation>Select hard disks</translation>
    </message>
    <message>
        <source>Alles auswählen</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Nichts auswählen</source>
        <translation>Select none</translation>
    </message>
    <message>
        <source>Filter aktiv: </source>
        <translation>Filter on: </translation>
    </message>
</context>
<context>
    <name>TStatusForm</name>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Verstrichene Zeit:</source>
        <translation>Elapsed time:</translation>
    </message>
    <message>
        <source>Vergleiche:</source>
        <translation>Comparing:</translation>
    </message>
    <message>
        <source>1.Datei:</source>
        <translation>File 1:</translation>
    </message>
    <message>
        <source>2.Datei:</source>
        <translation>File 2:</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Fortsetzen</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Status: %1%</source>
        <translation>Status: %1%</translation>
    </message>
</context>
<context>
    <name>TSumForm</name>
    <message>
        <source>Zusammenfassung</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Gefundene Dateien: </source>
        <translation>Files found: </translation>
    </message>
    <message>
        <source>Durchsuchte Dateien: </source>
        <translation>Files searched: </translation>
    </message>
    <message>
        <source>Duplikate: </source>
        <translation>Duplicates: </translation>
    </message>
    <message>
        <source>Belegter Speicherplatz: </source>
        <translation>Space used: </translation>
    </message>
    <message>
        <source>Dauer: </source>
        <translation>Duration: </translation>
    </message>
    <message>
        <source>Noch freizugeben: </source>
        <translation>Could still be freed: </translation>
    </message>
</context>
<context>
    <name>TVersionForm</name>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Findet doppelte Dateien für Linux-Desktops</source>
        <translation>Finds duplicate files on Linux desktops</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Tavinor sucht in den gewählten Ordnern nach Dateien mit gleichem Inhalt und zeigt sie nach Gruppen geordnet an. Während der Suche werden Dateien nur gelesen, nie verändert. Gelöscht wird ausschließlich, was Sie selbst ausgewählt und ausdrücklich bestätigt haben. Tavinor ist freie Software: Sie dürfen es unter den Bedingungen der GNU General Public License, Version 3 oder (nach Ihrer Wahl) jeder späteren Version, weitergeben und verändern. Das Programm wird ohne jede Gewährleistung bereitgestellt; prüfen Sie vor dem Löschen, welche Kopie Sie behalten möchten.</source>
        <translation>Tavinor searches the chosen folders for files with identical content and lists them in groups. During the search, files are only read, never changed. Nothing is deleted unless you have selected it yourself and explicitly confirmed it. Tavinor is free software: you may pass it on and change it under the terms of the GNU General Public License, version 3 or (at your option) any later version. The program comes without any warranty; before deleting, check which copy you want to keep.</translation>
    </message>
    <message>
        <source>Januar</source>
        <translation>January</translation>
    </message>
    <message>
        <source>Februar</source>
        <translation>February</translation>
    </message>
    <message>
        <source>März</source>
        <translation>March</translation>
    </message>
    <message>
        <source>April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>Mai</source>
        <translation>May</translation>
    </message>
    <message>
        <source>Juni</source>
        <translation>June</translation>
    </message>
    <message>
        <source>Juli</source>
        <translation>July</translation>
    </message>
    <message>
        <source>August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>Oktober</source>
        <translation>October</translation>
    </message>
    <message>
        <source>November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>Dezember</source>
        <translation>December</translation>
    </message>
    <message>
        <source>Stand: %1. %2 %3</source>
        <translation>Release date: %1 %2 %3</translation>
    </message>
</context>
</TS>
