#pragma once

// The Portuguese language text of the query windows, registered with the global language manager
// under the name "Portugues" as its default source. Registered once for the program: every window
// selects the same source.
int registerPortugueseLanguage();
// Registers it when needed and selects it, which re-localizes every registered localizer.
void selectPortugueseLanguage();
