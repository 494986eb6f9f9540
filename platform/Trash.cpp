// Moving files to the trash through GIO.
#include "platform/Trash.h"

#include <gio/gio.h>

bool MoveToTrash(const std::string& path, std::string* reason) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (moved)
    return true;
  if (reason) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))
      *reason = "kein Papierkorb auf diesem Datenträger";
    else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED))
      *reason = "Zugriff verweigert";
    else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
      *reason = "die Datei fehlt";
    else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE))
      *reason = "kein Platz mehr im Papierkorb";
    else
      *reason = "der Papierkorb nimmt die Datei nicht auf";
  }
  g_clear_error(&error);
  return false;
}
