// Settings persistence.
#include "settings/MySettings.h"

// None of the three reads or changes the forms or the store.
void LoadSettings(TForms&) {}
void StoreSettings(TForms&) {}
void DeleteSettings(TForms&) {}
