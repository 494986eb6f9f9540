// Copies the settings between the windows' controls and the per-user store.
#pragma once

struct TForms;

void LoadSettings(TForms& forms);
void StoreSettings(TForms& forms);
void DeleteSettings(TForms& forms);
