#pragma once

// Gives the SECS/GEM log window, before the forms are made, what its link reaches of the
// variant program: the settings object and the main window's cycle figures. The PLC link, the
// error window, the lot-start form and the other windows the link reports through come with
// their own windows; until then those hooks stay unbound and the link does without them.
void BindSecsGem();
