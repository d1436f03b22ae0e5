// The page of each key kind in the key attributes window: the rows built
// from the engine key's fields and the write-back of the rows into it.
#pragma once

class CFilmKey;

namespace Zozur {

class CFilmKeyAttributesDlg;

// The engine's effect type of a key kind: sequence 1, particle 2, trace 3,
// flare 4, rain 5, blind 6; 0 for every other kind.
int FxTypeOfKind(int kind);
// The rows of the key's kind (none for kinds 20 and 21).
void BuildKeyPage(CFilmKeyAttributesDlg& dialog, CFilmKey& key);
// The rows into the key by its kind; a row the page needs and does not
// find skips what it holds.
void ApplyKeyPage(CFilmKeyAttributesDlg& dialog, CFilmKey& key);

}  // namespace Zozur
